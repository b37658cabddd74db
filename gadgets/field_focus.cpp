#include "gadgets/field_focus.h"

#include <vector>

#include "gadgets/qz_group.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "objects/object_services.h"
#include "objects/qz_draw_info.h"
#include "objects/qz_root.h"

namespace qz::gadgets {
namespace {

// A button smaller than this is no face to show a focus on (a box's
// Escape button takes no room).
constexpr int16_t kSmallestFocusedButton = 6;

bool isField(Qz_Object* o) { return Qz_GetObjectClassID(o) == kStringEditClassId; }
bool isButton(Qz_Object* o) { return Qz_GetObjectClassID(o) == kButtonClassId; }

// The text fields shown under o, in tree order, and its buttons too when
// withButtons; a hidden group (a page not shown) hides its members.
void collect(Qz_Object* o, std::vector<Qz_Object*>& out, bool withButtons, int depth) {
  if (!o || depth > 32) return;
  Qz_RootObject* root = Qz_RootInstance(o);
  if (root && (root->box.flags & kQzBoxHidden)) return;
  if (isField(o)) {
    out.push_back(o);
    return;
  }
  if (isButton(o)) {
    if (withButtons && root->box.width >= kSmallestFocusedButton && root->box.height >= kSmallestFocusedButton)
      out.push_back(o);
    return;
  }
  for (auto* m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupFirst)); m;
       m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupNext, m)))
    collect(m, out, withButtons, depth + 1);
}

bool holdsFocus(Qz_Object* o) {
  return isField(o) ? Qz_DoMethod(o, kStringEditGetEditing) != 0 : Qz_DoMethod(o, kButtonGetFocused) != 0;
}

void dropFocus(Qz_Object* o) {
  if (isField(o)) Qz_DoMethod(o, kStringEditEndEditing);
  else Qz_DoMethod(o, kButtonSetFocused, 0);
}

// False for a member that cannot take it (a disabled one).
bool takeFocus(Qz_Object* o) {
  if (isField(o)) return Qz_DoMethod(o, kStringEditBeginEditing) != 0;
  if (Qz_DoMethod(o, kRootDisableCount) != 0) return false;
  Qz_DoMethod(o, kButtonSetFocused, 1);
  return true;
}

bool inBox(Qz_Object* root) {
  Qz_Object* window = shownWindowOf(root);
  return window && (Qz_DoMethod(window, kWindowGetKind) & kWindowKindFreeStanding) != 0;
}

}  // namespace

Qz_Object* shownWindowOf(Qz_Object* o) {
  Qz_DrawInfo* info = o ? Qz_LockDrawInfoForInspection(o) : nullptr;
  if (!info) return nullptr;
  Qz_Object* window = info->window ? info->windowObject : nullptr;
  Qz_UnlockDrawInfoForInspection(o);
  return window;
}

bool focusNextField(Qz_Object* root) {
  const bool box = inBox(root);
  std::vector<Qz_Object*> members;
  collect(root, members, box, 0);
  if (members.empty()) return false;
  size_t from = members.size() - 1;  // a box's Tab with nothing focused starts at the first
  bool held = false;
  for (size_t i = 0; i < members.size() && !held; ++i) {
    if (!holdsFocus(members[i])) continue;
    from = i;
    held = true;
  }
  if (!held && !box) return false;
  if (held) dropFocus(members[from]);
  // Disabled members are passed over; back at the start, the member keeps the focus.
  for (size_t step = 1; step <= members.size(); ++step)
    if (takeFocus(members[(from + step) % members.size()])) return true;
  return held;
}

Qz_Object* focusedButton(Qz_Object* root) {
  std::vector<Qz_Object*> members;
  collect(root, members, true, 0);
  for (Qz_Object* o : members)
    if (isButton(o) && holdsFocus(o)) return o;
  return nullptr;
}

void endFieldEditing(Qz_Object* root) {
  std::vector<Qz_Object*> members;
  collect(root, members, false, 0);
  for (Qz_Object* o : members)
    if (holdsFocus(o)) Qz_DoMethod(o, kStringEditEndEditing);
}

}  // namespace qz::gadgets
