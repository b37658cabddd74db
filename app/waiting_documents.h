// Documents named before the tool bar and the panel column are on the
// screen wait for them. A document's window takes its place beside the
// column and below the tool bar from their edges as it opens; the three
// open on threads of their own, and a document that went first took the
// box of a column not yet open (narrower than its panels make it) for its
// place, and the column, opening after it, covered it whole.
#pragma once

#include <string>

#include "host/qz_export.h"

struct Qz_Object;

namespace qz::app {

// The tool bar and the column of the main window just built (either may be
// null): documents wait until each has handled its opening.
QZ_EXPORT void waitForDeskWindows(Qz_Object* toolBar, Qz_Object* column);
// The main window goes: nothing is waited for, and documents still waiting are dropped.
QZ_EXPORT void forgetDeskWindows();
// Queues the opening of a document on the application image, at once or
// when the tool bar and the column are open; false when it cannot be queued.
QZ_EXPORT bool openDocumentLater(const std::string& absolutePath);

}  // namespace qz::app
