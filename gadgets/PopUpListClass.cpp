// PopUpList: a choice among entries. It shows the current entry beside an
// arrow; a press opens a list of every entry's label with the current line
// under the pointer (or below the gadget), and the line released over
// becomes current: kPopUpListSetEntry fires with the entry, then
// kPopUpListSetIndex with its index, once per choice. In a box Tab can give
// it the focus (kButtonSetFocused, a dotted ring round it): Space then makes
// the next entry current, the first after the last.
#include "gadgets/focus_ring.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_input_event.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_widgets.h"
#include "objects/object_services.h"
#include "objects/qz_class_kit.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "platform/windows.h"

namespace {

// Per-instance state, reached from the object by Qz__Self and from the pop-up callbacks through
// the user word that Qz__SetUp registers with them.
struct Qz_PopUpListObject {
  Qz_Object header;
  Qz_Object* popUp = nullptr;    // the arrow button that opens the list
  Qz_Object* entries = nullptr;  // one entry shown at a time
  Qz_Object* list = nullptr;     // the lines shown in the pop-up window
  // Only the low byte is ever stored (kPopUpListSetFlags masks with 0xFF); Qz__Opening tests
  // kPopUpListOpensBelow in it to choose where the list appears.
  uint32_t flags = 1;
  // True while no lines from an opening are waiting to be disposed: Qz__Opening clears it and
  // Qz__Closed sets it again, so a second close signal for the same opening does nothing.
  bool listBuilt = true;
  // Set only when a release lands on one of this list's own lines; Qz__Closed fires the choice
  // notifications only when it is set, so closing without a choice stays silent.
  bool lineChosen = false;
  bool focused = false;
};

Qz_PopUpListObject* Qz__Self(Qz_Object* o) { return qz::kit::self<Qz_PopUpListObject>(o); }
Qz_PopUpListObject* Qz__FromUser(QzWord user) { return reinterpret_cast<Qz_PopUpListObject*>(user); }

// The current entry is whichever page the entries group shows, so the index always comes from that
// group and is not stored here.
int32_t Qz__CurrentIndex(Qz_PopUpListObject* l) { return int32_t(Qz_DoMethod(l->entries, kGroupGetPageIndex)); }

// Notifies the entry first and then its index, both read from the entries group at the time of the
// call.
void Qz__FireChoice(Qz_PopUpListObject* l) {
  const int32_t index = Qz__CurrentIndex(l);
  Qz_Object* entry = reinterpret_cast<Qz_Object*>(Qz_DoMethod(l->entries, kGroupMemberAt, uint32_t(index)));
  Qz_DoNotify(&l->header, kPopUpListSetEntry, entry);
  Qz_DoNotify(&l->header, kPopUpListSetIndex, uint32_t(index));
}

// Choosing the shown index again returns at once without a redraw or a notification. An index with
// no member, for example 7 among 3 entries, leaves the choice alone and returns the current index.
// Only a real change relays out, redraws and notifies.
QzWord Qz__SetIndex(Qz_PopUpListObject* l, int32_t index) {
  if (index == Qz__CurrentIndex(l)) return uint32_t(index);
  auto* entry = reinterpret_cast<Qz_Object*>(Qz_DoMethod(l->entries, kGroupMemberAt, uint32_t(index)));
  if (!entry) return uint32_t(Qz__CurrentIndex(l));
  Qz_DoMethod(l->entries, kGroupShowPage, uint32_t(index));
  Qz_RelayoutAndRedrawObject(&l->header);
  Qz__FireChoice(l);
  return uint32_t(index);
}

// Each line is removed from the list group before it is disposed, and the loop ends when the group
// has no first member left.
void Qz__DisposeLines(Qz_PopUpListObject* l) {
  while (auto* line = reinterpret_cast<Qz_Object*>(Qz_DoMethod(l->list, kGroupFirst))) {
    Qz_DoMethod(l->list, kGroupRemove, line);
    Qz_DisposeObject(line);
  }
}

// Opening: one line per entry, the current one to come under the pointer.
void Qz__Opening(QzWord user, Qz_Object*, uint32_t, const QzWord* value) {
  Qz_PopUpListObject* l = Qz__FromUser(user);
  // value[0] points to the slot through which the pop-up is handed the group of lines to show.
  auto** slot = reinterpret_cast<Qz_Object**>(value[0]);
  // Lines left from an earlier opening are discarded before new ones are built.
  Qz__DisposeLines(l);
  const int32_t current = Qz__CurrentIndex(l);
  Qz_Object* currentLine = nullptr;
  uint32_t index = 0;
  for (auto* e = reinterpret_cast<Qz_Object*>(Qz_DoMethod(l->entries, kGroupFirst)); e;
       e = reinterpret_cast<Qz_Object*>(Qz_DoMethod(l->entries, kGroupNext, e)), ++index) {
    const auto* label = reinterpret_cast<const char*>(Qz_DoMethod(e, kRootGetLabel));
    // Each line keeps its entry's position as user data, which Qz__LineChosen uses to find the
    // entry again. A null label becomes an empty string.
    Qz_Object* line = Qz_CreateObject("Text", kRootSetLabel, label ? label : "", kTextSetMode, kTextModeOpaque,
                                      kRootSetUserData, index);
    // A line that fails to be created is skipped, but index still advances, so the user data of
    // later lines still matches their entries' positions.
    if (!line) continue;
    Qz_DoMethod(l->list, kGroupAddTail, line);
    if (int32_t(index) == current) currentLine = line;
  }
  // With kPopUpListOpensBelow a fixed placement is used. Otherwise the list is placed by the
  // current entry's line, or by the first line when no line matched.
  if (l->flags & kPopUpListOpensBelow) Qz_DoMethod(l->popUp, kPopUpSetPlacement, 8);
  else Qz_DoMethod(l->popUp, kPopUpSetPlacement, currentLine ? reinterpret_cast<QzWord>(currentLine) : Qz_DoMethod(l->list, kGroupFirst));
  l->lineChosen = false;
  l->listBuilt = false;
  // The slot is filled only when at least one line exists, so a list with no entries leaves it
  // untouched.
  if (slot && Qz_DoMethod(l->list, kGroupFirst)) *slot = l->list;
}

// The released line must be a member of this list's group. A match only shows the entry; relayout
// and notification wait for Qz__Closed, so each choice is announced once.
void Qz__LineChosen(QzWord user, Qz_Object*, uint32_t, const QzWord* value) {
  Qz_PopUpListObject* l = Qz__FromUser(user);
  auto* line = reinterpret_cast<Qz_Object*>(value[0]);
  bool ours = false;
  for (auto* m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(l->list, kGroupFirst)); m && !ours;
       m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(l->list, kGroupNext, m)))
    ours = m == line;
  if (!line || !ours) return;
  auto* entry = reinterpret_cast<Qz_Object*>(
      Qz_DoMethod(l->entries, kGroupMemberAt, uint32_t(Qz_DoMethod(line, kRootGetUserData))));
  if (!entry) return;
  Qz_DoMethod(l->entries, kGroupShowPageObject, entry);
  l->lineChosen = true;
}

void Qz__Closed(QzWord user, Qz_Object*, uint32_t, const QzWord*) {
  Qz_PopUpListObject* l = Qz__FromUser(user);
  // Lines are disposed before the relayout, and the notifications come after it, so listeners see
  // the new entry already in place.
  if (l->listBuilt) return;  // once per opening
  l->listBuilt = true;
  Qz__DisposeLines(l);
  Qz_RelayoutAndRedrawObject(&l->header);
  if (l->lineChosen) Qz__FireChoice(l);
  l->lineChosen = false;
}

// The ring goes round the entry shown, as in a button's face.
QzWord Qz__Draw(Qz_PopUpListObject* l, const QzWord* args) {
  // The inherited drawing comes first, so the ring lies over the drawn face and is not painted
  // over.
  const QzWord drawn = qz::kit::inherited(&l->header, kRootDraw, args);
  if (l->focused) {
    const Qz_LayoutBox& face = Qz_RootInstance(l->entries)->box;
    // The ring follows the box of the entries group, not the whole gadget, so the arrow stays
    // outside it.
    qz::gadgets::drawFocusRing(&l->header, face, qz::gadgets::faceRingInset(face));
  }
  return drawn;
}

// Repeated calls with the same state do not redraw.
void Qz__SetFocused(Qz_PopUpListObject* l, bool focused) {
  if (l->focused == focused) return;
  l->focused = focused;
  qz::gadgets::redrawOverBackground(&l->header);
}

// Steps cyclically. With 3 entries and 2 current, (2 + 1) % 3 = 0 and the first becomes current.
// An empty or disabled gadget keeps its choice, and the result is 1 either way.
QzWord Qz__ChooseNext(Qz_PopUpListObject* l) {
  const int32_t count = int32_t(Qz_DoMethod(l->entries, kGroupCount));
  if (count > 0 && !Qz_DoMethod(&l->header, kRootDisableCount)) Qz__SetIndex(l, (Qz__CurrentIndex(l) + 1) % count);
  return 1;
}

QzWord Qz__Input(Qz_PopUpListObject* l, const QzWord* args) {
  const auto* e = reinterpret_cast<const Qz_InputEvent*>(args[0]);
  Qz_Object* self = &l->header;
  // A key event returns 1 only when it is Space and the gadget has the focus; every other key
  // returns 2.
  if (e && e->cls == IDCMP_VANILLAKEY) return e->code == ' ' && l->focused ? Qz__ChooseNext(l) : 2;
  // Any press, inside or outside the gadget, drops the focus ring.
  if (e && e->cls == IDCMP_MOUSEBUTTONS && e->code == SELECTDOWN) Qz__SetFocused(l, false);
  // A press over an enabled gadget selects the arrow button, which opens the list. A release
  // anywhere deselects it.
  if (e && e->cls == IDCMP_MOUSEBUTTONS && e->code == SELECTDOWN && Qz_IsCoordOverObject(self, e->mouseX, e->mouseY) &&
      !Qz_DoMethod(self, kRootDisableCount))
    Qz_DoMethod(l->popUp, kRootSelect);
  else if (e && e->cls == IDCMP_MOUSEBUTTONS && e->code == SELECTUP)
    Qz_DoMethod(l->popUp, kRootDeselect);
  return 2;
}

bool Qz__IsListMethod(uint32_t id) { return (id >> 16) == 0x47; }

QzWord Qz__PopUpListDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  Qz_PopUpListObject* l = Qz__Self(object);
  // Adding entries is forwarded and the shown page is then restored, so the current entry stays
  // the same. When nothing was shown before, page 0 is shown.
  if (id == kGroupAddHead || id == kGroupAddTail || id == kGroupInsertMember) {
    // A new entry does not change which one is current (the first, at first).
    const QzWord current = Qz_DoMethod(l->entries, kGroupGetPageObject);
    const QzWord r = Qz_DoMethodA(l->entries, id, args);
    if (current) Qz_DoMethod(l->entries, kGroupShowPageObject, current);
    else Qz_DoMethod(l->entries, kGroupShowPage, 0);
    return r;
  }
  // Every other method in this id range is passed straight to the entries group, and its result is
  // returned unchanged.
  if (Qz__IsListMethod(id)) return Qz_DoMethodA(l->entries, id, args);
  switch (id) {
    case kPopUpListSetIndex: return Qz__SetIndex(l, int32_t(args[0]));
    case kPopUpListGetIndex: return uint32_t(Qz__CurrentIndex(l));
    case kPopUpListGetEntry: return Qz_DoMethod(l->entries, kGroupGetPageObject);
    case kPopUpListSetEntry: {
      const QzWord index = Qz_DoMethod(l->entries, kGroupIndexOf, args[0]);
      return Qz__SetIndex(l, int32_t(index));
    }
    // Bits above the low byte are dropped.
    case kPopUpListSetFlags: l->flags = args[0] & 0xFF; return 0;
    case kRootHandleIDCMP: return Qz__Input(l, args);
    case kRootDraw: return Qz__Draw(l, args);
    case kButtonSetFocused: Qz__SetFocused(l, args[0] != 0); return 0;
    case kButtonGetFocused: return l->focused ? 1 : 0;
    case kRootSelect:  // opens and closes the list, as a pop-up does
    case kRootDeselect: return Qz_DoMethodA(l->popUp, id, args);
    default: return qz::kit::inherited(object, id, args);
  }
}

// The superclass instance is a row with no spacing. Qz__SetUp adds the arrow button and then the
// entries group to it, so the arrow comes first.
Qz_Object* Qz__MakeRow(Qz_Object*) { return Qz_CreateObject("Group", kGroupSetMode, 2, kGroupSetSpacing, 0); }

bool Qz__SetUp(Qz_Object* object) {
  Qz_PopUpListObject* l = Qz__Self(object);
  Qz_Object* row = object->super;
  Qz_Object* arrow = Qz_CreateObject("VectorImage", kVectorImageSetKind, kVectorImageRightArrow, kFixWidth, 10,
                                     kFixHeight, 10);
  // The PopUp is created holding the arrow, so the failure path below disposes the arrow
  // separately only when no PopUp exists.
  l->popUp = Qz_CreateObject("PopUp", kGroupAddTail, arrow);
  l->entries = Qz_CreateObject("Group", kGroupSetMode, 4, kGroupSetFrame, 2);
  l->list = Qz_CreateObject("Group", kGroupSetMode, 1, kGroupSetSpacing, 1, kGroupSetInnerSpacing, 4,
                            kGroupSetFrame, 1);
  if (!arrow || !l->popUp || !l->entries || !l->list) {
    if (!l->popUp) Qz_DisposeObject(arrow);
    Qz_DisposeObject(l->popUp);
    Qz_DisposeObject(l->entries);
    Qz_DisposeObject(l->list);
    return false;
  }
  // Only the pop-up and the entries group join the row. The list group is kept apart to be handed
  // to the pop-up at each opening, and Qz__TearDown disposes it.
  Qz_DoMethod(row, kGroupAddTail, l->popUp);
  Qz_DoMethod(row, kGroupAddTail, l->entries);
  const QzWord user = reinterpret_cast<QzWord>(l);
  // The three callbacks mark the open, release and close stages of one use of the list, and each
  // gets this instance through the user word.
  Qz_AddCallBackNotify(l->popUp, kPopUpOpening, kNotifyAnyValue, Qz__Opening, user);
  Qz_AddCallBackNotify(l->popUp, kPopUpChosen, kNotifyAnyValue, Qz__LineChosen, user);
  Qz_AddCallBackNotify(l->popUp, kPopUpClosed, kNotifyAnyValue, Qz__Closed, user);
  return true;
}

void Qz__TearDown(Qz_Object* object) {
  Qz_PopUpListObject* l = Qz__Self(object);
  // Deselecting first closes a list that may still be open before its lines and group are
  // disposed.
  Qz_DoMethod(l->popUp, kRootDeselect);
  Qz__DisposeLines(l);
  Qz_DisposeObject(l->list);
  l->list = nullptr;
}

// PopUpList declares PopUp as its superclass name, but its instance is built by Qz__MakeRow and
// set up and torn down by the functions above.
const qz::kit::ClassDecl kPopUpList = {
    .name = "PopUpList", .superName = "PopUp", .classId = kPopUpListClassId,
    .instance = qz::kit::instanceOf<Qz_PopUpListObject>(), .handler = Qz__PopUpListDispatch,
    .makeSuper = Qz__MakeRow, .setUp = Qz__SetUp, .tearDown = Qz__TearDown,
    .notice = "Choice among entries in a pop-up list"};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitPopUpListClass(Qz_GlobalData*) { return qz::kit::addClass(kPopUpList); }
QZ_EXPORT void Qz_CleanupPopUpListClass(void) { qz::kit::removeClass(kPopUpList); }
QZ_EXTERN_C_END
