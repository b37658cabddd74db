// Return and Escape in a box or requester, declared once for each: Return
// presses its default button (or the button Tab has focused), Escape its
// cancel button. A box whose only way out is its close box or a single
// button closes at Escape as at its close box.
#pragma once

#include "host/qz_export.h"
#include "objects/qz_object.h"

namespace qz::gadgets {

// Either button may be null: no default, or Escape as the close box. False
// when the Escape key of a box without a cancel button could not be made.
QZ_EXPORT bool setAnswerButtons(Qz_Object* window, Qz_Object* defaultButton, Qz_Object* cancelButton);

}  // namespace qz::gadgets
