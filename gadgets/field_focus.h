// Tab in a window: the typing moves on from the text field being edited to
// the next one shown, in the order the fields stand in the window's tree,
// the first after the last.
#pragma once

#include "host/qz_export.h"
#include "objects/qz_object.h"

namespace qz::gadgets {

// True when a field of the tree under root was being edited and the focus moved on.
QZ_EXPORT bool focusNextField(Qz_Object* root);

}  // namespace qz::gadgets
