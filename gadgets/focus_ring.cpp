/*
 * Draws a dotted focus ring inside an object's layout box, picks how far in it sits from the box's
 * size, and erases then redraws an object so that a ring which went leaves nothing behind.
 */
#include "gadgets/focus_ring.h"

#include "objects/draw/qz_draw.h"
#include "objects/object_services.h"
#include "objects/qz_draw_info.h"
#include "platform/graphics.h"

namespace qz::gadgets {

void drawFocusRing(Qz_Object* o, const Qz_LayoutBox& box, int32_t inset) {
  const int32_t left = box.left + inset, top = box.top + inset;
  const int32_t right = box.left + box.width - 1 - inset, bottom = box.top + box.height - 1 - inset;
  // The right and bottom edges are inclusive: a box at left 0, width 10, with inset 1 gives left 1
  // and right 8. A box with no room left inside the inset draws nothing.
  if (right <= left || bottom <= top) return;
  Qz_DrawInfo* info = Qz_LockDrawInfo(o);
  if (!info) return;
  RastPort* rp = info->rastPort;
  SetABPenDrMd(rp, 1, 0, JAM1);
  for (int32_t x = left; x <= right; x += 2) {
    WritePixel(rp, x, top);
    WritePixel(rp, x, bottom);
  }
  for (int32_t y = top; y <= bottom; y += 2) {
    WritePixel(rp, left, y);
    WritePixel(rp, right, y);
  }
  Qz_UnlockDrawInfo(o);
}

int32_t faceRingInset(const Qz_LayoutBox& box) {
  constexpr int32_t kRoomyWidth = 24, kRoomyHeight = 16;
  return box.width >= kRoomyWidth && box.height >= kRoomyHeight ? 3 : 1;
}

void redrawOverBackground(Qz_Object* o) {
  if (Qz_DrawInfo* info = Qz_LockDrawInfo(o)) {
    Qz_EraseObjectBackground(o, info);
    Qz_UnlockDrawInfo(o);
  }
  Qz_DoMethod(o, kRootDraw);
}

}  // namespace qz::gadgets
