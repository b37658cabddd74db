// A document's interruptible pass: the re-render's strips, during which the
// document's interruptible flag is set. A step that changes the document
// under its read lock (a layer fixed into it) waits until the pass has
// ended, however long that takes on a busy machine: a pass still compositing
// would read planes the step is rewriting.
#pragma once

#include <cstdint>

#include "image/qz_image.h"

namespace qz {

// Set and clear the document's interruptible flag around a pass run on this thread.
QZ_EXPORT void beginInterruptiblePass(Qz_Image* document);
QZ_EXPORT void endInterruptiblePass(Qz_Image* document);

// Returns once the document's interruptible flag is clear; at once on the
// thread running the pass, which would otherwise wait for itself. Hold no
// lock of the document while calling it: the pass takes them per strip.
QZ_EXPORT void awaitInterruptiblePass(Qz_Image* document);

// How many callers wait in awaitInterruptiblePass now.
QZ_EXPORT int32_t waitsForInterruptiblePass();

}  // namespace qz
