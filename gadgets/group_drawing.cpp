// Group layout and drawing: measuring and placing the members through the
// layout arithmetic, drawing the frame and the members under the group's
// clip, laying out again after a change, and scrolling.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gadgets/group_layout.h"
#include "gadgets/group_object.h"
#include "gadgets/qz_window.h"
#include "objects/draw/qz_draw.h"
#include "objects/qz_notify.h"
#include "platform/graphics.h"
#include "platform/windows.h"

namespace qz::gui::group {
namespace {

GroupParams paramsOf(GroupObject* g, Qz_DrawInfo* info) {
  GroupParams p;
  p.mode = g->mode;
  p.alignment = g->alignment;
  p.options = g->options;
  p.spacing = g->spacing;
  p.innerSpacing = g->innerSpacing;
  p.frameType = g->frameType;
  p.frameWidth = info->frameWidth;
  p.frameHeight = info->frameHeight;
  p.fontHeight = info->fontHeight;
  const char* label = reinterpret_cast<const char*>(Qz_DoMethod(g->header.super, kRootGetLabel));
  if (label != nullptr && label[0] != '\0') {
    p.hasLabel = true;
    p.labelWidth = info->rastPort != nullptr
                       ? TextLength(info->rastPort, label, static_cast<int32_t>(std::strlen(label)))
                       : 0;
  }
  p.fixedWidth = g->fixedWidth != 0;
  p.fixedHeight = g->fixedHeight != 0;
  p.scrollX = g->scrollX;
  p.scrollY = g->scrollY;
  return p;
}

LayoutMember memberOf(Qz_Object* m, Qz_LayoutBox* box) {
  LayoutMember lm;
  lm.hidden = isHidden(m);
  if (box != nullptr) {
    lm.sizes = {box->width, box->height, box->minWidth, box->minHeight, box->maxWidth, box->maxHeight};
    lm.fillsFrame = (box->flags & kQzBoxFillsFrame) != 0;
  }
  Qz_RootObject* root = Qz_RootInstance(m);
  lm.weight = root != nullptr ? root->weight : 0;
  return lm;
}

}  // namespace

// ---- measuring, placing, drawing -----------------------------------------

QzWord measure(Qz_Object* self) {
  GroupObject* g = asGroup(self);
  Qz_DrawInfo* info = drawInfoOf(self);
  if (info == nullptr || g->box == nullptr) return 0;
  std::vector<Qz_Object*> members = snapshot(g);
  std::vector<LayoutMember> sizes;
  GroupParams p = paramsOf(g, info);
  if (isPages(g)) {
    // Each page is measured as it would be shown, then put back as it was.
    Qz_Object* current = g->currentPage != nullptr ? g->currentPage->member : nullptr;
    const bool pageSized = (g->mode & qz::gui::kGroupModePageSized) == qz::gui::kGroupModePageSized;
    for (std::size_t i = 0; i < members.size(); ++i) {
      Qz_Object* m = members[i];
      if (m == current) p.currentPage = static_cast<int32_t>(i);
      if (pageSized && m != current) {
        sizes.push_back(memberOf(m, boxOf(m)));
        continue;
      }
      const QzWord own = Qz_DoMethod(m, kRootGetDrawInfo);
      const bool wasHidden = m != current;
      if (wasHidden) Qz_DoMethod(m, kRootShow);
      Qz_DoMethod(m, kRootSetDrawInfo, reinterpret_cast<QzWord>(info));
      Qz_DoMethod(m, kRootMeasure);
      Qz_DoMethod(m, kRootSetDrawInfo, own);
      if (wasHidden) Qz_DoMethod(m, kRootHide);
      sizes.push_back(memberOf(m, boxOf(m)));
      sizes.back().hidden = false;
    }
  } else {
    for (Qz_Object* m : members) {
      if (!isHidden(m)) Qz_DoMethod(m, kRootMeasure);
      sizes.push_back(memberOf(m, boxOf(m)));
    }
  }
  const LayoutSizes s = qz::gui::measureGroup(p, sizes);
  Qz_LayoutBox* b = g->box;
  // An image view's redraw thread reads the boxes round its picture under
  // the window's draw lock.
  Qz_DrawInfo* locked = Qz_LockDrawInfo(self);
  b->minWidth = to16(s.minWidth);
  b->minHeight = to16(s.minHeight);
  b->maxWidth = to16(s.maxWidth);
  b->maxHeight = to16(s.maxHeight);
  b->width = to16(s.nominalWidth);
  b->height = to16(s.nominalHeight);
  if (locked) Qz_UnlockDrawInfo(self);
  g->minWidth = b->minWidth;
  g->minHeight = b->minHeight;
  g->nominalWidth = to16(std::max(s.nominalWidth, g->nominalSetWidth));
  g->nominalHeight = to16(std::max(s.nominalHeight, g->nominalSetHeight));
  return 1;
}

namespace {

void setClip(Qz_Object* self, const LayoutRect* rect) {
  GroupObject* g = asGroup(self);
  if (rect == nullptr) {
    if (g->box->clipRegion != nullptr) Qz_DoMethod(self->super, kRootSetClipRegion, 0);
    return;
  }
  if (g->clip == nullptr) g->clip = NewRegion();
  if (g->clip == nullptr) return;
  ClearRegion(g->clip);
  Rectangle r{to16(rect->x), to16(rect->y), to16(rect->x + rect->width - 1), to16(rect->y + rect->height - 1)};
  OrRectRegion(g->clip, &r);
  Qz_DoMethod(self->super, kRootSetClipRegion, g->clip);
}

}  // namespace

QzWord place(Qz_Object* self, int32_t left, int32_t top, int32_t width, int32_t height) {
  GroupObject* g = asGroup(self);
  Qz_DrawInfo* info = drawInfoOf(self);
  if (info == nullptr || g->box == nullptr) return 0;
  std::vector<Qz_Object*> members = snapshot(g);
  std::vector<LayoutMember> sizes;
  GroupParams p = paramsOf(g, info);
  for (std::size_t i = 0; i < members.size(); ++i) {
    sizes.push_back(memberOf(members[i], boxOf(members[i])));
    if (g->currentPage != nullptr && members[i] == g->currentPage->member) p.currentPage = static_cast<int32_t>(i);
  }
  Qz_LayoutBox* b = g->box;
  const LayoutSizes own{g->nominalWidth, g->nominalHeight, b->minWidth, b->minHeight, b->maxWidth, b->maxHeight};
  const qz::gui::PlaceResult r = qz::gui::placeGroup(p, sizes, own, LayoutRect{left, top, width, height});
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!r.placed[i]) continue;
    const LayoutRect& m = r.members[i];
    Qz_DoMethod(members[i], kRootPlace, m.x, m.y, m.width, m.height);
  }
  const int16_t oldWidth = b->width, oldHeight = b->height;
  b->left = to16(r.box.x);
  b->top = to16(r.box.y);
  b->width = to16(r.box.width);
  b->height = to16(r.box.height);
  if (!isPages(g)) setClip(self, r.clipped ? &r.clip : nullptr);
  // Scrolled contents tell what part of them is shown, for the scroll bars.
  if ((g->mode & qz::gui::kGroupModeScrolled) != 0) {
    Qz_Object* o = outer(self);
    if (b->width != oldWidth) Qz_DoNotify(o, kGroupScrolledNotifyX, static_cast<uint32_t>(b->width));
    if (b->height != oldHeight) Qz_DoNotify(o, kGroupScrolledNotifyY, static_cast<uint32_t>(b->height));
  }
  return 1;
}

QzWord draw(Qz_Object* self) {
  GroupObject* g = asGroup(self);
  Qz_LayoutBox* b = g->box;
  if (b == nullptr) return 0;
  Qz_DrawInfo* info = drawInfoOf(self);
  if (Qz_ObtainSemaphore(treeLock()) == 0) {
    if (info != nullptr) std::atomic_ref<int32_t>(info->pendingRedraws).fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  Qz_ReleaseSemaphore(treeLock());
  g->drawn = 1;
  uint32_t type = g->frameType;
  if (g->selected != 0) {
    type = g->selectedFrameType;
  } else if (g->highlighted != 0) {
    type = g->highlightedFrameType;
  }
  if (type != 0) {
    if (Qz_DrawInfo* locked = Qz_LockDrawInfo(self)) {
      if ((type & 0x80) == 0) Qz_EraseObjectBackground(outer(self), locked);
      if (type != 6 && type != 7) {
        const char* label = reinterpret_cast<const char*>(Qz_DoMethod(self->super, kRootGetLabel));
        Qz_DrawFrame(outer(self), locked, b->left, b->top, b->width, b->height,
                     label != nullptr && label[0] != '\0' ? label : nullptr, 0, type);
      }
      Qz_UnlockDrawInfo(self);
    }
  }
  if ((g->mode & qz::gui::kGroupModeScrolled) != 0 && g->scrollGuard == 0) {
    g->scrollGuard = 1;
    Qz_Object* o = outer(self);
    Qz_DoNotify(o, kGroupScrolledNotifyX, static_cast<uint32_t>(b->width));
    Qz_DoNotify(o, kGroupScrolledNotifyY, static_cast<uint32_t>(b->height));
    Qz_DoNotify(o, kGroupSetNominalWidth, static_cast<uint32_t>(g->nominalWidth));
    Qz_DoNotify(o, kGroupSetNominalHeight, static_cast<uint32_t>(g->nominalHeight));
  }
  const Region* clip = isPages(g) ? nullptr : b->clipRegion;
  // Members that do not fit are drawn under the group's clip.
  const bool clipped = clip != nullptr && Qz_LockDrawInfo(self) != nullptr;
  for (Qz_Object* m : walked(g)) {
    if (clip != nullptr) {
      Qz_LayoutBox* mb = boxOf(m);
      if (mb == nullptr || mb->top > clip->bounds.MaxY || mb->top + mb->height - 1 < clip->bounds.MinY) continue;
    }
    Qz_DoMethod(m, kRootDraw);
  }
  if (clipped) Qz_UnlockDrawInfo(self);
  return 1;
}

namespace {

// Places an object again in the box it had and draws it there on a clean
// background: members that moved or went leave nothing behind.
void placeAndDrawAgain(Qz_Object* object, const Qz_LayoutBox& was) {
  Qz_DoMethod(object, kRootPlace, was.left, was.top, std::max<int32_t>(was.width, 0), std::max<int32_t>(was.height, 0));
  Qz_RedrawOverClearedBackground(object);
}

}  // namespace

// After the group's content changed: lays it out again and walks up the
// parents while their minimum size changes; the last one placed is drawn.
// The climb ends at the window's own tree, which the window lays out in its
// whole area (growing when the content outgrew it): the screen a window
// belongs to is no container of its gadgets.
void relayout(Qz_Object* self) {
  GroupObject* g = asGroup(self);
  if (g->layoutEnable <= 0 || g->box == nullptr) return;
  Qz_DrawInfo* info = drawInfoOf(self);
  if (info == nullptr || info->window == nullptr) return;
  Qz_LayoutBox* windowRoot = info->windowObject != nullptr ? boxOf(info->windowObject) : nullptr;
  Qz_Object* current = outer(self);
  for (;;) {
    Qz_LayoutBox* b = boxOf(current);
    if (b == nullptr) return;
    if (b == windowRoot) {
      Qz_DoMethod(info->windowObject, kWindowRelayout);
      return;
    }
    const int16_t oldW = b->minWidth, oldH = b->minHeight;
    const Qz_LayoutBox was = *b;
    Qz_DoMethod(current, kRootMeasure);
    Qz_Object* parent = b->parent;
    const bool changed = b->minWidth != oldW || b->minHeight != oldH || (b->minWidth == 1 && b->minHeight == 1);
    if (!changed || parent == nullptr) {
      placeAndDrawAgain(current, was);
      return;
    }
    current = parent;
  }
}

// ---- scrolling -------------------------------------------------------------

namespace {

// After a scroll by dx, dy: the pixels still shown move with the contents
// and only the strip they uncover is drawn, under a clip of that strip.
// A diagonal scroll, or one by the viewport or more, draws everything.
void drawUncovered(Qz_Object* self, int32_t dx, int32_t dy) {
  GroupObject* g = asGroup(self);
  const Region* view = g->box->clipRegion;
  if (view == nullptr || (dx != 0 && dy != 0)) {
    draw(self);
    return;
  }
  const Rectangle v = view->bounds;
  const int32_t width = v.MaxX - v.MinX + 1, height = v.MaxY - v.MinY + 1;
  if (std::abs(dx) >= width || std::abs(dy) >= height) {
    draw(self);
    return;
  }
  Rectangle strip = v;
  if (dy > 0) strip.MinY = to16(v.MaxY - dy + 1);
  if (dy < 0) strip.MaxY = to16(v.MinY - dy - 1);
  if (dx > 0) strip.MinX = to16(v.MaxX - dx + 1);
  if (dx < 0) strip.MaxX = to16(v.MinX - dx - 1);
  Region* uncovered = NewRegion();
  if (uncovered == nullptr) {
    draw(self);
    return;
  }
  ClearRegion(uncovered);
  OrRectRegion(uncovered, &strip);
  if (Qz_DrawInfo* info = Qz_LockDrawInfo(self)) {
    Qz_ScrollRastPort(info->rastPort, dx, dy, v.MinX, v.MinY, v.MaxX, v.MaxY);
    Qz_UnlockDrawInfo(self);
  }
  Qz_DoMethod(self->super, kRootSetClipRegion, uncovered);
  draw(self);
  Qz_DoMethod(self->super, kRootSetClipRegion, g->clip);
  DisposeRegion(uncovered);
}

}  // namespace

QzWord scrollTo(Qz_Object* self, int32_t x, int32_t y) {
  GroupObject* g = asGroup(self);
  const int32_t dx = x - g->scrollX, dy = y - g->scrollY;
  g->scrollX = x;
  g->scrollY = y;
  Qz_Object* o = outer(self);
  // The position, so scroll bars follow a scroll asked of the contents directly.
  if (dx != 0) Qz_DoNotify(o, kGroupSetScrollX, static_cast<uint32_t>(x));
  if (dy != 0) Qz_DoNotify(o, kGroupSetScrollY, static_cast<uint32_t>(y));
  if ((dx != 0 || dy != 0) && g->layoutEnable > 0 && g->box != nullptr && drawInfoOf(self) != nullptr &&
      drawInfoOf(self)->window != nullptr) {
    place(self, g->box->left, g->box->top, g->box->width, g->box->height);
    drawUncovered(self, dx, dy);
  }
  return 1;
}

}  // namespace qz::gui::group
