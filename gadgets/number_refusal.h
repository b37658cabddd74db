// Number fields whose typed text cannot be read: the box that tells the
// user so, naming the field by the label shown with it, and the check a box
// or requester makes of its fields before it takes its answer.
#pragma once

#include <string>

#include "host/qz_export.h"
#include "objects/qz_object.h"

namespace qz::gadgets {

// The label the user sees for a field: the nearest text before it in its
// row or column (or before the row it sits in, and so on outwards), or the
// caption of the frame around it; else its tool tip, else the title of its
// window. Blanks and a closing colon are left off; "" when there is none.
QZ_EXPORT std::string fieldLabel(Qz_Object* field);

// Tells the user, in a message box naming the field, that it cannot take
// `text`; returns once the box is answered.
QZ_EXPORT void tellNumberRefused(Qz_Object* field, const char* text);

// True when every number field under root (on its hidden pages too) reads
// its text; else the first that does not is told of as above and false
// comes back.
QZ_EXPORT bool numbersReadOrTell(Qz_Object* root);

}  // namespace qz::gadgets
