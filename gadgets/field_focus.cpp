#include "gadgets/field_focus.h"

#include <vector>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "objects/object_services.h"
#include "objects/qz_draw_info.h"
#include "objects/qz_root.h"

namespace qz::gadgets {
namespace {

// A control smaller than this is no face to show a focus on (a box's
// Escape button takes no room).
constexpr int16_t kSmallestFocusedControl = 6;

// Where Tab stops: a text field; a control that takes the focus as a button
// does (kButtonSetFocused: a button, a check box, a pop-up, a pop-up list);
// or one row of a radio column.
struct Stop {
  enum Kind { kField, kControl, kRadioRow } kind;
  Qz_Object* object;
  uint32_t row = 0;
};

bool isField(Qz_Object* o) { return Qz_GetObjectClassID(o) == kStringEditClassId; }
bool isButton(Qz_Object* o) { return Qz_GetObjectClassID(o) == kButtonClassId; }

bool isControl(Qz_Object* o) {
  switch (Qz_GetObjectClassID(o)) {
    case kButtonClassId:
    case kCheckBoxClassId:
    case kPopUpClassId:
    case kCycleClassId:
    case kPopUpListClassId: return true;
    default: return false;
  }
}

// Gadgets built on a button (menus, tool lists, pictures' pop-ups) and the
// compact slider, whose pop-up holds its slider, hold no stops of their own.
bool holdsNoStops(Qz_Object* o) {
  if (Qz_GetObjectClassID(o) == kCompactSliderClassId) return true;
  for (Qz_Object* part = o; part; part = part->super)
    if (part->objectClass && part->objectClass->classId == kButtonClassId) return true;
  return false;
}

Qz_Object* firstMember(Qz_Object* o) { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupFirst)); }
Qz_Object* nextMember(Qz_Object* o, Qz_Object* m) {
  return reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupNext, m));
}

bool shown(Qz_Object* o) {
  const Qz_RootObject* root = Qz_RootInstance(o);
  return !root || !(root->box.flags & kQzBoxHidden);
}

bool bigEnough(Qz_Object* o) {
  const Qz_RootObject* root = Qz_RootInstance(o);
  return root && root->box.width >= kSmallestFocusedControl && root->box.height >= kSmallestFocusedControl;
}

// The stops shown under o, in tree order: its text fields, and its other
// controls too when withControls; a hidden group (a page not shown) hides
// its members.
void collect(Qz_Object* o, std::vector<Stop>& out, bool withControls, int depth) {
  if (!o || depth > 32 || !shown(o)) return;
  if (isField(o)) {
    out.push_back({Stop::kField, o});
    return;
  }
  if (isControl(o)) {
    if (withControls && bigEnough(o)) out.push_back({Stop::kControl, o});
    return;
  }
  if (Qz_GetObjectClassID(o) == kMutualExcludeClassId) {
    uint32_t row = 0;
    for (Qz_Object* m = firstMember(o); m && withControls; m = nextMember(o, m), ++row)
      if (shown(m)) out.push_back({Stop::kRadioRow, o, row});
    return;
  }
  if (holdsNoStops(o)) return;
  for (Qz_Object* m = firstMember(o); m; m = nextMember(o, m)) collect(m, out, withControls, depth + 1);
}

bool holdsFocus(const Stop& s) {
  switch (s.kind) {
    case Stop::kField: return Qz_DoMethod(s.object, kStringEditGetEditing) != 0;
    case Stop::kControl: return Qz_DoMethod(s.object, kButtonGetFocused) != 0;
    case Stop::kRadioRow: return uint32_t(Qz_DoMethod(s.object, kMutualExcludeGetFocused)) == s.row;
  }
  return false;
}

void dropFocus(const Stop& s) {
  switch (s.kind) {
    case Stop::kField: Qz_DoMethod(s.object, kStringEditEndEditing); return;
    case Stop::kControl: Qz_DoMethod(s.object, kButtonSetFocused, 0); return;
    case Stop::kRadioRow: Qz_DoMethod(s.object, kMutualExcludeSetFocused, kMutualExcludeNoRow); return;
  }
}

// False for a stop that cannot take it (a disabled one).
bool takeFocus(const Stop& s) {
  if (s.kind == Stop::kField) return Qz_DoMethod(s.object, kStringEditBeginEditing) != 0;
  if (Qz_DoMethod(s.object, kRootDisableCount) != 0) return false;
  if (s.kind == Stop::kControl) Qz_DoMethod(s.object, kButtonSetFocused, 1);
  else Qz_DoMethod(s.object, kMutualExcludeSetFocused, s.row);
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

bool focusNextField(Qz_Object* root, bool backward) {
  const bool box = inBox(root);
  std::vector<Stop> stops;
  collect(root, stops, box, 0);
  if (stops.empty()) return false;
  const size_t count = stops.size();
  // A box's Tab with nothing focused starts at the first stop, Shift+Tab at the last.
  size_t from = backward ? 0 : count - 1;
  bool held = false;
  for (size_t i = 0; i < count && !held; ++i) {
    if (!holdsFocus(stops[i])) continue;
    from = i;
    held = true;
  }
  if (!held && !box) return false;
  if (held) dropFocus(stops[from]);
  // Disabled stops are passed over; back at the start, the stop keeps the focus.
  for (size_t step = 1; step <= count; ++step)
    if (takeFocus(stops[(backward ? from + count - step : from + step) % count])) return true;
  return held;
}

Qz_Object* focusedButton(Qz_Object* root) {
  std::vector<Stop> stops;
  collect(root, stops, true, 0);
  for (const Stop& s : stops)
    if (s.kind == Stop::kControl && isButton(s.object) && holdsFocus(s)) return s.object;
  return nullptr;
}

void endFieldEditing(Qz_Object* root) {
  std::vector<Stop> stops;
  collect(root, stops, false, 0);
  for (const Stop& s : stops)
    if (holdsFocus(s)) dropFocus(s);
}

}  // namespace qz::gadgets
