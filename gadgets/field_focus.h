// Tab in a window: the typing moves on from the text field being edited to
// the next one shown, in the order the fields stand in the window's tree,
// the first after the last. In a box or requester (a free-standing window)
// Tab also stops at its buttons, whose focus shows as a dotted ring; the
// focused button answers Return and Space.
#pragma once

#include "host/qz_export.h"
#include "objects/qz_object.h"

namespace qz::gadgets {

// True when a field was being edited or a button had the focus under root,
// or root is a box's, and the focus moved on.
QZ_EXPORT bool focusNextField(Qz_Object* root);

// The Window object whose tree shows o; null while o is in no open window.
QZ_EXPORT Qz_Object* shownWindowOf(Qz_Object* o);

// The button holding the focus under root; null when none does.
QZ_EXPORT Qz_Object* focusedButton(Qz_Object* root);

// Every field being edited under root takes the text typed into it and
// stops editing, as a click elsewhere ends it.
QZ_EXPORT void endFieldEditing(Qz_Object* root);

}  // namespace qz::gadgets
