// Tab in a window: the typing moves on from the text field being edited to
// the next one shown, in the order the fields stand in the window's tree,
// the first after the last; Shift+Tab goes back. In a box or requester (a
// free-standing window) Tab also stops at every other control that takes
// input: buttons, check boxes, pop-ups and each row of a radio column. A
// dotted ring shows the control reached, and Space works it (presses the
// button, switches the check box, chooses the pop-up's next line, marks
// the row); Return presses a button reached, and is otherwise the default
// button's.
#pragma once

#include "host/qz_export.h"
#include "objects/qz_object.h"

namespace qz::gadgets {

// True when a field was being edited or a control had the focus under
// root, or root is a box's, and the focus moved on (back with backward).
QZ_EXPORT bool focusNextField(Qz_Object* root, bool backward = false);

// The Window object whose tree shows o; null while o is in no open window.
QZ_EXPORT Qz_Object* shownWindowOf(Qz_Object* o);

// The button holding the focus under root; null when none does.
QZ_EXPORT Qz_Object* focusedButton(Qz_Object* root);

// Every field being edited under root takes the text typed into it and
// stops editing, as a click elsewhere ends it.
QZ_EXPORT void endFieldEditing(Qz_Object* root);

}  // namespace qz::gadgets
