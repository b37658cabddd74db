// What the Group class's two files share: the instance record and its
// member nodes, the object-tree lock member walks take, and the measuring,
// placing and drawing the class's dispatcher calls (in group_drawing.cpp).
// Only the Group class includes it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gadgets/group_layout.h"
#include "gadgets/qz_group.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "objects/qz_semaphore.h"
#include "platform/graphics.h"

namespace qz::gui::group {

struct GroupNode {
  Node node;
  Qz_Object* member;
  Qz_LayoutBox* box;
  GroupNode* self;
};

struct GroupObject {
  GroupObject() { NewList(&members); }

  Qz_Object header;
  List members;
  GroupNode* currentPage;
  Qz_LayoutBox* box;
  Region* clip;
  uint32_t options;
  int16_t count;
  int16_t minWidth, minHeight, nominalWidth, nominalHeight;
  int16_t innerSpacing, spacing;
  uint8_t frameType, selectedFrameType, highlightedFrameType;
  uint8_t fixedWidth, fixedHeight;
  uint8_t alignment = qz::gui::kAlignCentre;
  uint8_t drawn;
  uint8_t mode;
  uint8_t acceptsDrops;
  uint8_t highlighted, scrollGuard, selected;
  int8_t layoutEnable = 1;
  int32_t scrollX, scrollY;
  int32_t nominalSetWidth, nominalSetHeight;
};

inline GroupObject* asGroup(Qz_Object* o) { return reinterpret_cast<GroupObject*>(o); }
inline Qz_Object* outer(Qz_Object* o) { return Qz_GetTopMostObject(o); }

inline Qz_Semaphore* treeLock() { return Qz_GetGlobalData()->objectTreeSemaphore; }

class TreeLock {
 public:
  TreeLock() : held_(Qz_ObtainSemaphore(treeLock()) != 0) {}
  ~TreeLock() { release(); }
  void release() {
    if (held_) Qz_ReleaseSemaphore(treeLock());
    held_ = false;
  }
  bool held() const { return held_; }

 private:
  bool held_;
};

inline Qz_LayoutBox* boxOf(Qz_Object* o) { return reinterpret_cast<Qz_LayoutBox*>(Qz_DoMethod(o, kRootGetLayoutBox)); }
inline Qz_DrawInfo* drawInfoOf(Qz_Object* o) { return reinterpret_cast<Qz_DrawInfo*>(Qz_DoMethod(o, kRootGetDrawInfo)); }
inline bool isHidden(Qz_Object* member) { return Qz_DoMethod(member, kRootHideCount) != 0; }
inline bool isPages(const GroupObject* g) { return (g->mode & qz::gui::kGroupModePages) != 0; }

// The members at this moment.
inline std::vector<Qz_Object*> snapshot(GroupObject* g) {
  std::vector<Qz_Object*> out;
  TreeLock lock;
  for (Node* n = g->members.lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ) {
    out.push_back(reinterpret_cast<GroupNode*>(n)->member);
  }
  return out;
}

// Members a walk of the group reaches: the current page only in page mode.
inline std::vector<Qz_Object*> walked(GroupObject* g) {
  if (!isPages(g)) return snapshot(g);
  TreeLock lock;
  if (g->currentPage == nullptr) return {};
  return {g->currentPage->member};
}

inline int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -0x7FFF, 0x7FFF)); }

// Sizes the group from its members' measures.
QzWord measure(Qz_Object* self);
// Places the members inside the given box.
QzWord place(Qz_Object* self, int32_t left, int32_t top, int32_t width, int32_t height);
QzWord draw(Qz_Object* self);
void relayout(Qz_Object* self);
QzWord scrollTo(Qz_Object* self, int32_t x, int32_t y);

}  // namespace qz::gui::group
