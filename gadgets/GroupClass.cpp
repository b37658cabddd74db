// Group: a Root subclass holding an ordered member list. Member walks take
// a snapshot of the list under the object-tree semaphore and call each
// member with the semaphore released, so a member may call back into the
// group (or remove itself) without deadlock and a node is never freed
// while a walk is inside it.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gadgets/group_layout.h"
#include "gadgets/group_object.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_input_event.h"
#include "gadgets/qz_window.h"
#include "objects/qz_class_kit.h"
#include "objects/draw/qz_draw.h"
#include "objects/object_services.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "objects/qz_semaphore.h"
#include "platform/graphics.h"
#include "platform/windows.h"

namespace {

using namespace qz::gui::group;

const Qz_Method kGroupMethods[] = {
    {kGroupAddHead, "Qz_AddHead", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupAddTail, "Qz_AddTail", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupInsertMember, "Qz_InsertMember", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupRemove, "Qz_Remove", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupFirst, "Qz_GetFirstGroupObject", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupLast, "Qz_GetLastGroupObject", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupNext, "Qz_GetNextGroupObject", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupPrevious, "Qz_GetPrevGroupObject", kQzMethodAction, 0, nullptr, 0, nullptr, 0, 0},
    {kGroupSetFrame, "Qz_SetGroupFrame", kQzMethodAction, 0, "%ld", 0, nullptr, 0, 0},
    {0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0},
};

constexpr uint16_t kSelectDown = 0x68;

// Linear search of the member list for the node whose member pointer equals the word; it returns
// null when the object is not a member. Each caller in this file holds the tree lock around it.
GroupNode* nodeOf(GroupObject* g, QzWord member) {
  for (Node* n = g->members.lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ) {
    auto* node = reinterpret_cast<GroupNode*>(n);
    if (reinterpret_cast<QzWord>(node->member) == member) return node;
  }
  return nullptr;
}

// Calls each member in order with the same method and arguments and ignores the results. Callers
// pass a snapshot, so a member that changes the group during the call does not disturb the loop.
void forAll(const std::vector<Qz_Object*>& members, uint32_t id, const QzWord* args) {
  for (Qz_Object* m : members) Qz_DoMethodA(m, id, args);
}

// An empty list's tail predecessor points back at the list header itself.
bool isEmpty(List* list) { return list->lh_TailPred == reinterpret_cast<Node*>(list); }

// ---- member list ---------------------------------------------------------

QzWord insert(Qz_Object* self, QzWord memberWord, QzWord position) {
  // Adds a member at the head, at the tail or after a given member, and gives it the group as
  // parent. Returns 1 on success and 0 on a null object, an object with no layout box, an object
  // that already has a parent, a failed lock or a failed allocation.
  GroupObject* g = asGroup(self);
  auto* member = reinterpret_cast<Qz_Object*>(memberWord);
  if (member == nullptr) return 0;
  Qz_LayoutBox* box = boxOf(member);
  if (box == nullptr) return 0;
  Qz_Object* oldPage = nullptr;
  {
    TreeLock lock;
    if (!lock.held()) return 0;
    // An object already placed in a container stays where it is.
    if (box->parent != nullptr) return 0;
    auto* node = static_cast<GroupNode*>(std::calloc(1, sizeof(GroupNode)));
    if (node == nullptr) return 0;
    node->member = member;
    node->box = box;
    node->self = node;
    // Position 0 means the head and 0xFFFFFFFF means the tail. Any other value is read as the
    // member to insert after; a value naming no member passes a null predecessor to Insert.
    if (position == 0) {
      AddHead(&g->members, &node->node);
    } else if (position == 0xFFFFFFFF) {
      AddTail(&g->members, &node->node);
    } else {
      GroupNode* after = nodeOf(g, position);
      Insert(&g->members, &node->node, after != nullptr ? &after->node : nullptr);
    }
    ++g->count;
    // The parent link is what makes a second insert of the same object fail until removeMember
    // clears it.
    box->parent = outer(self);
    // In pages mode the newest member becomes the shown page. The previous page is only remembered
    // here and is hidden after the lock is released.
    if (isPages(g)) {
      if (g->currentPage != nullptr) oldPage = g->currentPage->member;
      g->currentPage = node;
    }
  }
  // A member joining a hidden group starts hidden too. Every call below runs outside the lock, so
  // the member may call back into the group.
  if (Qz_DoMethod(self, kRootHideCount) != 0) Qz_DoMethod(member, kRootForceHidden);
  if (oldPage != nullptr) Qz_DoMethod(oldPage, kRootHide);
  Qz_DoMethod(member, kRootSetDrawInfo, Qz_DoMethod(self, kRootGetDrawInfo));
  if (g->drawn != 0) relayout(self);
  return 1;
}

// Unlinks and frees the list node but does not dispose the member. Its parent link is cleared so
// it can be inserted again; the shown page is dropped if it was this member. Returns 0 when the
// object is not a member.
QzWord removeMember(Qz_Object* self, QzWord memberWord) {
  GroupObject* g = asGroup(self);
  TreeLock lock;
  if (!lock.held()) return 0;
  GroupNode* node = nodeOf(g, memberWord);
  if (node == nullptr) return 0;
  Remove(&node->node);
  --g->count;
  if (g->currentPage == node) g->currentPage = nullptr;
  if (node->box != nullptr) node->box->parent = nullptr;
  std::free(node);
  return 1;
}

// Turns a list node into its member word; the tail sentinel (no successor) gives 0, which is how
// the walks below report the end.
QzWord memberWord(Node* n) {
  return n->ln_Succ != nullptr ? reinterpret_cast<QzWord>(reinterpret_cast<GroupNode*>(n)->member) : 0;
}

// Finds a member's successor or predecessor. It returns 0 past either end or for a non-member. A
// predecessor with no predecessor of its own is the list header, so the first member has no
// previous one.
QzWord neighbour(GroupObject* g, QzWord member, bool next) {
  TreeLock lock;
  GroupNode* node = nodeOf(g, member);
  if (node == nullptr) return 0;
  if (next) return memberWord(node->node.ln_Succ);
  Node* pred = node->node.ln_Pred;
  return pred->ln_Pred == nullptr ? 0 : memberWord(pred);
}

// Zero-based position of a member. A non-member gets the member count. Example: with three
// members, an unknown object gives 3.
QzWord indexOf(GroupObject* g, QzWord member) {
  TreeLock lock;
  uint32_t index = 0;
  for (Node* n = g->members.lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ, ++index) {
    if (memberWord(n) == member) return index;
  }
  return index;
}

// Returns the member at an index, clamped to the last member. Example: with three members, index 7
// stops on the third, because the loop halts on the node whose successor is the tail sentinel. An
// empty list gives 0.
QzWord memberAt(GroupObject* g, QzWord indexWord) {
  TreeLock lock;
  if (isEmpty(&g->members)) return 0;
  const uint32_t index = static_cast<uint32_t>(indexWord);
  uint32_t i = 0;
  Node* n = g->members.lh_Head;
  for (; n->ln_Succ->ln_Succ != nullptr && i < index; n = n->ln_Succ, ++i) {
  }
  return memberWord(n);
}

// The member a drop at (x, y) goes before, or NULL for the end.
Qz_Object* dropPosition(GroupObject* g, int32_t x, int32_t y) {
  // The low three mode bits choose the axis: a horizontal group compares x with each member's
  // horizontal midpoint, any other mode compares y with the vertical midpoint.
  const bool row = (g->mode & 0x07) == qz::gui::kGroupModeHorizontal;
  for (Qz_Object* m : snapshot(g)) {
    Qz_LayoutBox* b = boxOf(m);
    if (b == nullptr) continue;
    // Example: a member at left 10 with width 40 has its midpoint at 30, so a drop at x = 25 goes
    // before it and one at x = 35 is tested against the next member.
    if (row ? b->left + b->width / 2 > x : b->top + b->height / 2 > y) return m;
  }
  return nullptr;
}

QzWord insertAtPoint(Qz_Object* self, QzWord member, int32_t x, int32_t y) {
  GroupObject* g = asGroup(self);
  Qz_Object* before = dropPosition(g, x, y);
  // With no member past the point the object goes at the tail.
  QzWord position = 0xFFFFFFFF;
  if (before != nullptr) {
    const QzWord prev = neighbour(g, reinterpret_cast<QzWord>(before), false);
    // Insertion is "after a member", so the drop target's predecessor is used. When the target is
    // first, its predecessor is 0, which insert reads as the head.
    position = prev != 0 ? prev : 0;
  }
  return insert(self, member, position);
}

// ---- pages ---------------------------------------------------------------

QzWord showPageNode(Qz_Object* self, GroupNode* node) {
  // Swaps the shown page. Returns 1 at once when the node is already shown. The old page loses its
  // draw info and is hidden, and the new one gets the group's draw info and is shown. All of this
  // runs outside the lock.
  GroupObject* g = asGroup(self);
  Qz_Object* oldPage = nullptr;
  {
    TreeLock lock;
    if (g->currentPage == node) return 1;
    if (g->currentPage != nullptr) oldPage = g->currentPage->member;
    g->currentPage = node;
  }
  if (oldPage != nullptr) {
    Qz_DoMethod(oldPage, kRootSetDrawInfo, 0);
    Qz_DoMethod(oldPage, kRootHide);
  }
  if (node != nullptr) {
    Qz_DoMethod(node->member, kRootSetDrawInfo, Qz_DoMethod(self, kRootGetDrawInfo));
    Qz_DoMethod(node->member, kRootShow);
  }
  // The group is laid out and redrawn only once it has a box and draw info; before that the page
  // change is just recorded.
  if (g->box != nullptr && drawInfoOf(self) != nullptr) {
    // Measuring sets the box to the group's own size; the page goes in the
    // room the group was given, so it lands where the old page was drawn.
    const Qz_LayoutBox given = *g->box;
    measure(self);
    place(self, given.left, given.top, std::max<int32_t>(given.width, 0), std::max<int32_t>(given.height, 0));
    draw(self);
  }
  return 1;
}

QzWord showPageIndex(Qz_Object* self, QzWord index) {
  GroupObject* g = asGroup(self);
  GroupNode* node = nullptr;
  {
    TreeLock lock;
    uint32_t i = 0;
    // The loop runs to the end of the list; an index past the last member leaves node null, and
    // the method returns 0.
    for (Node* n = g->members.lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ, ++i) {
      if (i == index) node = reinterpret_cast<GroupNode*>(n);
    }
  }
  if (node == nullptr) return 0;
  return showPageNode(self, node);
}

QzWord showPageObject(Qz_Object* self, QzWord member) {
  GroupObject* g = asGroup(self);
  GroupNode* node;
  {
    TreeLock lock;
    // Only the lookup is locked; showPageNode takes the lock again itself.
    node = nodeOf(g, member);
  }
  if (node == nullptr) return 0;
  showPageNode(self, node);
  return 1;
}

// ---- input and points ------------------------------------------------------

QzWord handleInput(Qz_Object* self, const QzWord* args) {
  GroupObject* g = asGroup(self);
  const auto* event = reinterpret_cast<const Qz_InputEvent*>(args[0]);
  // In scrolled mode a select-down outside the group is answered with 2 at once and is not offered
  // to any member.
  if ((g->mode & qz::gui::kGroupModeScrolled) != 0 && event != nullptr && event->cls == IDCMP_MOUSEBUTTONS &&
      event->code == kSelectDown && Qz_IsCoordOverObject(self, event->mouseX, event->mouseY) == 0) {
    return 2;
  }
  for (Qz_Object* m : walked(g)) {
    if (isHidden(m)) continue;
    // Hidden members are skipped. The first member that returns 1 ends the walk, and 1 goes back
    // to the caller; otherwise 2 is returned.
    if (Qz_DoMethodA(m, kRootHandleIDCMP, args) == 1) return 1;
  }
  return 2;
}

QzWord atPoint(Qz_Object* self, uint32_t id, const QzWord* args) {
  GroupObject* g = asGroup(self);
  const int32_t x = static_cast<int32_t>(args[0]), y = static_cast<int32_t>(args[1]);
  for (Qz_Object* m : walked(g)) {
    // Only the first member whose area holds the point gets the call, with the original arguments.
    // With no such member the superclass answers.
    if (Qz_IsCoordOverObject(m, x, y) != 0) return Qz_DoMethodA(m, id, args);
  }
  return Qz_DoMethodA(self->super, id, args);
}

QzWord toolTipAt(Qz_Object* self, const QzWord* args) {
  GroupObject* g = asGroup(self);
  const int32_t x = static_cast<int32_t>(args[0]), y = static_cast<int32_t>(args[1]);
  // Members are asked only when the point is inside the group. The first non-zero tip wins,
  // otherwise the superclass supplies one.
  if (Qz_IsCoordOverObject(self, x, y) != 0) {
    for (Qz_Object* m : walked(g)) {
      if (Qz_IsCoordOverObject(m, x, y) == 0) continue;
      if (QzWord tip = Qz_DoMethodA(m, kRootGetToolTipAt, args)) return tip;
    }
  }
  return Qz_DoMethodA(self->super, kRootGetToolTipAt, args);
}

QzWord dragOrDrop(Qz_Object* self, uint32_t id, const QzWord* args) {
  GroupObject* g = asGroup(self);
  // Members are offered the drag first, and any non-zero answer is passed back unchanged, so a
  // nested group that takes the drop wins over this one.
  for (Qz_Object* m : snapshot(g)) {
    if (QzWord r = Qz_DoMethodA(m, id, args)) return r;
  }
  // Here args[1] and args[2] are the pointer coordinates, and args[0] is passed on with them in
  // the notification.
  const int32_t x = static_cast<int32_t>(args[1]), y = static_cast<int32_t>(args[2]);
  if (g->acceptsDrops != 0 && Qz_IsCoordOverObject(self, x, y) != 0) {
    Qz_DoNotify(outer(self), id, args[0], args[1], args[2]);
    // The insertion marker: a line across the group where the drop goes.
    if (Qz_DrawInfo* info = Qz_LockDrawInfo(self)) {
      Qz_LayoutBox* b = g->box;
      Qz_Object* before = dropPosition(g, x, y);
      Qz_LayoutBox* bb = before != nullptr ? boxOf(before) : nullptr;
      const bool row = (g->mode & 0x07) == qz::gui::kGroupModeHorizontal;
      // Complement mode inverts the pixels, so drawing the same line a second time removes it.
      // Each drag-over toggles the marker; the mode is set back to JAM1 afterwards.
      SetDrMd(info->rastPort, COMPLEMENT);
      SetAPen(info->rastPort, 1);
      if (row) {
        const int32_t lx = bb != nullptr ? bb->left - 1 : b->left + b->width - 1;
        DrawLine(info->rastPort, lx, b->top, lx, b->top + b->height - 1, 1);
      } else {
        const int32_t ly = bb != nullptr ? bb->top - 1 : b->top + b->height - 1;
        DrawLine(info->rastPort, b->left, ly, b->left + b->width - 1, ly, 1);
      }
      SetDrMd(info->rastPort, JAM1);
      Qz_UnlockDrawInfo(self);
    }
    // The window hands a drop's answer to the dragged object as the group
    // that took it: without it every drop would look like one outside all windows.
    if (id == kGroupDrop) return reinterpret_cast<QzWord>(outer(self));
  }
  return 0;
}

QzWord findByName(Qz_Object* self, const QzWord* args) {
  // The superclass checks the group's own name before any member is searched. A member's hit is
  // mapped through outer before it is returned.
  if (QzWord hit = Qz_DoMethodA(self->super, kRootFindByName, args)) return hit;
  for (Qz_Object* m : snapshot(asGroup(self))) {
    if (QzWord hit = Qz_DoMethodA(m, kRootFindByName, args)) return reinterpret_cast<QzWord>(outer(reinterpret_cast<Qz_Object*>(hit)));
  }
  return 0;
}

QzWord setMode(GroupObject* g, QzWord value) {
  g->mode = static_cast<uint8_t>(value);
  // Switching to pages also sets frame type 6. Any other mode leaves the frame as it was.
  if (g->mode == qz::gui::kGroupModePages) g->frameType = 6;
  return 0;
}

QzWord groupDispatch(Qz_Object* self, uint32_t id, const QzWord* args) {
  GroupObject* g = asGroup(self);
  switch (id) {
    // A method's arguments arrive as words: args[0] is the member, and args[1], where used, is a
    // position or coordinate.
    case kGroupInsertMember: return insert(self, args[0], args[1]);
    case kGroupAddHead: return insert(self, args[0], 0);
    case kGroupAddTail: return insert(self, args[0], 0xFFFFFFFF);
    case kGroupInsertAtPoint:
      return insertAtPoint(self, args[0], static_cast<int32_t>(args[1]), static_cast<int32_t>(args[2]));
    case kGroupRemove: return removeMember(self, args[0]);
    case kGroupFirst: {
      TreeLock lock;
      // On an empty list the head is the tail sentinel, so memberWord gives 0.
      return memberWord(g->members.lh_Head);
    }
    case kGroupLast: {
      TreeLock lock;
      return isEmpty(&g->members) ? 0 : memberWord(g->members.lh_TailPred);
    }
    case kGroupNext: return neighbour(g, args[0], true);
    case kGroupPrevious: return neighbour(g, args[0], false);
    case kGroupIndexOf: return indexOf(g, args[0]);
    case kGroupMemberAt: return memberAt(g, args[0]);
    case kGroupCount: return static_cast<uint32_t>(g->count);

    case kGroupShowPage: return showPageIndex(self, args[0]);
    case kGroupShowPageObject: return showPageObject(self, args[0]);
    case kGroupGetPageIndex:
      return g->currentPage != nullptr ? indexOf(g, reinterpret_cast<QzWord>(g->currentPage->member)) : 0;
    case kGroupGetPageObject:
      return g->currentPage != nullptr ? reinterpret_cast<QzWord>(g->currentPage->member) : 0;

    // scrollTo receives the new value for one axis and the current value for the other, and the
    // stored value is returned. That value may differ from the request if scrollTo changes it.
    case kGroupSetScrollX: scrollTo(self, static_cast<int32_t>(args[0]), g->scrollY); return static_cast<uint32_t>(g->scrollX);
    case kGroupSetScrollY: scrollTo(self, g->scrollX, static_cast<int32_t>(args[0])); return static_cast<uint32_t>(g->scrollY);
    case kGroupGetScrollX: return static_cast<uint32_t>(g->scrollX);
    case kGroupSetScroll: return scrollTo(self, static_cast<int32_t>(args[0]), static_cast<int32_t>(args[1]));

    case kGroupSetNominalWidth:
      // A set width below the minimum is raised to it. Example: minWidth 50 and a request of 30
      // store 50.
      g->nominalSetWidth = std::max(static_cast<int32_t>(args[0]), static_cast<int32_t>(g->minWidth));
      return 0;
    case kGroupGetNominalWidth:
      // Reports the largest of the laid-out width, the measured nominal width and the set nominal
      // width. The box must already exist.
      return static_cast<uint32_t>(std::max<int32_t>(g->box->width, std::max<int32_t>(g->nominalWidth, g->nominalSetWidth)));
    case kGroupSetNominalHeight:
      g->nominalSetHeight = std::max(static_cast<int32_t>(args[0]), static_cast<int32_t>(g->minHeight));
      return 0;
    case kGroupGetNominalHeight:
      return static_cast<uint32_t>(std::max<int32_t>(g->box->height, std::max<int32_t>(g->nominalHeight, g->nominalSetHeight)));
    case kGroupGetBoxWidth: return static_cast<uint32_t>(static_cast<int32_t>(g->box->width));
    case kGroupGetBoxHeight: return static_cast<uint32_t>(static_cast<int32_t>(g->box->height));

    case kGroupHighlight: g->highlighted = 1; draw(self); return 0;
    case kGroupUnhighlight: g->highlighted = 0; draw(self); return 0;
    // Layout enabling is a counter: each disable lowers it and each enable raises it. A relayout
    // runs only when an enable brings it to 1 and args[0] is zero, so nested pairs lay out once at
    // the outermost enable.
    case kGroupDisableLayout: --g->layoutEnable; return static_cast<uint32_t>(static_cast<int32_t>(g->layoutEnable));
    case kGroupEnableLayout:
      ++g->layoutEnable;
      if (g->layoutEnable == 1 && args[0] == 0) relayout(self);
      return static_cast<uint32_t>(static_cast<int32_t>(g->layoutEnable));

    case kGroupSetOptions: g->options = static_cast<uint32_t>(args[0]); return 0;
    case kGroupGetOptions: return g->options;
    case kGroupSetInnerSpacing: g->innerSpacing = static_cast<int16_t>(args[0]); return 0;
    case kGroupGetInnerSpacing: return static_cast<uint32_t>(static_cast<int32_t>(g->innerSpacing));
    case kGroupSetSpacing: g->spacing = static_cast<int16_t>(args[0]); return 0;
    case kGroupGetSpacing: return static_cast<uint32_t>(static_cast<int32_t>(g->spacing));
    case kGroupSetFrame: g->frameType = static_cast<uint8_t>(args[0]); return 0;
    case kGroupSetSelectedFrame: g->selectedFrameType = static_cast<uint8_t>(args[0]); return 0;
    case kGroupSetHighlightedFrame: g->highlightedFrameType = static_cast<uint8_t>(args[0]); return 0;
    case kGroupSetFixedWidth: g->fixedWidth = static_cast<uint8_t>(args[0] != 0); return 0;
    case kGroupSetFixedHeight: g->fixedHeight = static_cast<uint8_t>(args[0] != 0); return 0;
    case kGroupSetAlignment: g->alignment = static_cast<uint8_t>(args[0]); return 0;
    case kGroupSetMode: return setMode(g, args[0]);
    case kGroupGetMode: return g->mode;
    case kGroupSetAcceptsDrops: g->acceptsDrops = static_cast<uint8_t>(args[0] != 0); return 0;
    case kGroupGetAcceptsDrops: return g->acceptsDrops;

    case kRootShow:
    case kRootHide:
    case kRootDeriveColours:
    case kRootSetLightColour:
    case kRootSetDarkColour:
    case kRootEnable:
    case kRootDisable:
    case kRootResetHiding:
    case kRootForceHidden:
    case 0x18005A:
    case kRootSetDrawInfo:
    case kRootSetClipRegion: {
      // These methods go to each member in a snapshot and then to the superclass.
      std::vector<Qz_Object*> members = snapshot(g);
      // Show and hide reach every page alike, so the hiding a page not shown
      // got with its group is undone with the group's; a page not shown stays
      // hidden by its own count. Only a reset leaves such pages as they are.
      if (isPages(g) && id == kRootResetHiding) {
        // For a reset in pages mode only the shown page is kept in the list. With no shown page,
        // no member is reset.
        std::erase_if(members, [g](Qz_Object* m) { return g->currentPage == nullptr || m != g->currentPage->member; });
      }
      forAll(members, id, args);
      return Qz_DoMethodA(self->super, id, args);
    }
    case kRootOpen:
    case kRootClose:
      // Open, close, select and deselect go to the walked members. Select and deselect also record
      // the group's own state and always return 1.
      forAll(walked(g), id, args);
      return 0;
    case kRootSelect:
    case kRootDeselect:
      g->selected = id == kRootSelect ? 1 : 0;
      forAll(walked(g), id, args);
      return 1;
    // Storing and restoring children is sent to each member as the per-object store or restore
    // method.
    case kRootStoreChildren: forAll(snapshot(g), kRootStoreObject, args); return 1;
    case kRootRestoreChildren: forAll(snapshot(g), kRootRestoreChild, args); return 1;
    case kRootFindByName: return findByName(self, args);
    // Exposes the shared tree semaphore, so callers can hold it across several calls; each lock
    // must be paired with an unlock.
    case kRootLockTree: return Qz_ObtainSemaphore(treeLock()) != 0 ? 1 : 0;
    case kRootUnlockTree: Qz_ReleaseSemaphore(treeLock()); return 1;
    case kRootObjectAtPoint:
    case kRootObjectAtPoint2: return atPoint(self, id, args);
    case kRootGetToolTipAt: return toolTipAt(self, args);
    case kRootHandleIDCMP: return handleInput(self, args);
    case kGroupDragOver:
    case kGroupDrop:
    case kGroupBeginDrag: return dragOrDrop(self, id, args);
    case kGroupMenuObject: forAll(snapshot(g), id, args); return 1;
    case kRootMeasure: return measure(self);
    case kRootPlace:
      return place(self, static_cast<int32_t>(args[0]), static_cast<int32_t>(args[1]), static_cast<int32_t>(args[2]),
                   static_cast<int32_t>(args[3]));
    case kRootDraw: return draw(self);
    default: return qz::kit::inherited(self, id, args);
  }
}

bool groupSetUp(Qz_Object* object) {
  // Keeps a pointer to the superclass's layout box. Layout, drawing and the nominal sizes in this
  // file read it.
  asGroup(object)->box = boxOf(object->super);
  return true;
}

// Members leave the list under the tree lock and are disposed outside it.
void groupTearDown(Qz_Object* object) {
  GroupObject* g = asGroup(object);
  // The lock is taken again for each member, so a member being disposed may call into the group
  // without deadlock. The loop ends when RemHead finds the list empty.
  for (;;) {
    Qz_Object* member = nullptr;
    {
      TreeLock lock;
      Node* n = RemHead(&g->members);
      if (n == nullptr) break;
      auto* node = reinterpret_cast<GroupNode*>(n);
      member = node->member;
      if (node->box != nullptr) node->box->parent = nullptr;
      std::free(node);
    }
    Qz_DisposeObject(member);
  }
  g->currentPage = nullptr;
  if (g->clip != nullptr) {
    // The box's clip region is cleared before the region is disposed, so the box is not left
    // pointing at a freed region.
    if (g->box != nullptr && g->box->clipRegion == g->clip) g->box->clipRegion = nullptr;
    DisposeRegion(g->clip);
    g->clip = nullptr;
  }
}

// Group instances are created with a root weight of 200.
const TagItem kGroupSuperTags[] = {{kRootSetWeight, 200}, {TAG_DONE, 0}};

const qz::kit::ClassDecl kGroupClass = {
    .name = "Group", .superName = "Root", .classId = kGroupClassId,
    .instance = qz::kit::instanceOf<GroupObject>(), .handler = groupDispatch, .methods = kGroupMethods,
    .superTags = kGroupSuperTags, .setUp = groupSetUp, .tearDown = groupTearDown,
    .notice = "Row, column or pages of member objects", .classValue = 200};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitGroupClass(Qz_GlobalData*) { return qz::kit::addClass(kGroupClass); }
QZ_EXPORT void Qz_CleanupGroupClass(void) { qz::kit::removeClass(kGroupClass); }
QZ_EXTERN_C_END
