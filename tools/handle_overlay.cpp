/*
 * Keeps, for each document, a copy of the handles of the action being edited and paints them over
 * the document's view. The show and hide calls change that copy under one mutex and ask for a full
 * redraw only when it changed. drawHandles is set as the view's overlay drawer during static
 * initialisation; it copies the entry under the same lock and draws from the copy. Points are
 * stored in picture pixels and turned into window pixels only when drawn.
 */
#include "tools/handle_overlay.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "actions/action_internal.h"
#include "image/image_shell.h"
#include "objects/object_services.h"
#include "platform/graphics.h"
#include "tools/point_action_edit.h"

namespace qz::tools {
namespace {

constexpr uint32_t kOutlinePen = kDirectColourFlag | 0x000000;
constexpr uint32_t kHandlePen = kDirectColourFlag | 0xFFFFFF;
constexpr uint32_t kLeftOutPen = kDirectColourFlag | 0x0000E0;  // red, as a COLORREF

// Compared as a whole, so showing the same handles again causes no redraw.
struct Overlay {
  std::vector<HandlePoint> points;  // picture pixels
  bool fourCorner = false;
  bool leftOut = false;  // a text box holding more than it shows
  bool operator==(const Overlay&) const = default;
};

std::mutex gOverlayMutex;
std::map<const Qz_Image*, Overlay> gOverlays;

// A null action gives no points, which removes the entry. Points are shifted by the layer's
// placement unless the action has kActionRestorePoint: a point (3, 4) on a layer placed at (10, 5)
// is stored as (13, 9).
Overlay Qz__OverlayOf(Qz_Object* action, std::span<const HandlePoint> points) {
  Overlay o;
  if (!action) return o;
  const uint32_t flags = uint32_t(Qz_DoMethod(action, kActionGetFlags));
  o.points.assign(points.begin(), points.end());
  o.fourCorner = (flags & kActionBoxHandles) != 0;
  o.leftOut = Qz_GetObjectClassID(action) == kTextActionClassId && Qz_DoMethod(action, kTextActionGetLeftOut) != 0;
  Qz_Image* layer = qz::undo::layerOf(action);
  if (!(flags & kActionRestorePoint) && layer)
    for (HandlePoint& p : o.points) p.x += layer->placement.layerX, p.y += layer->placement.layerY;
  return o;
}

struct WindowBox {
  int32_t left, top, right, bottom;
};

// Clipped to the view's box. A square at least three pixels each way gets a one-pixel frame in the
// outline pen with the handle pen inside, so a 15-pixel handle has a 13-pixel inner square.
void Qz__Square(RastPort* rp, const WindowBox& clip, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  x0 = std::max(x0, clip.left), y0 = std::max(y0, clip.top);
  x1 = std::min(x1, clip.right), y1 = std::min(y1, clip.bottom);
  if (x0 > x1 || y0 > y1) return;
  SetAPen(rp, kOutlinePen);
  RectFill(rp, x0, y0, x1, y1);
  if (x1 - x0 >= 2 && y1 - y0 >= 2) {
    SetAPen(rp, kHandlePen);
    RectFill(rp, x0 + 1, y0 + 1, x1 - 1, y1 - 1);
  }
}

void Qz__Line(RastPort* rp, const WindowBox& clip, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              uint32_t pen = kOutlinePen) {
  // A vertical or horizontal line wholly outside the box is skipped; otherwise its ends are
  // clamped into the box.
  if (x0 == x1 && (x0 < clip.left || x0 > clip.right)) return;
  if (y0 == y1 && (y0 < clip.top || y0 > clip.bottom)) return;
  DrawLine(rp, std::clamp(x0, clip.left, clip.right), std::clamp(y0, clip.top, clip.bottom),
           std::clamp(x1, clip.left, clip.right), std::clamp(y1, clip.top, clip.bottom), pen);
}

// A box that clips its text: its frame in red, and a red square with a plus
// beyond its bottom-right handle, where the text would go on.
void Qz__LeftOutMark(RastPort* rp, const WindowBox& clip, int32_t x0, int32_t y0, int32_t side) {
  const int32_t x1 = x0 + side - 1, y1 = y0 + side - 1;
  // The mark is drawn only when it fits wholly inside the box.
  if (x0 < clip.left || y0 < clip.top || x1 > clip.right || y1 > clip.bottom) return;
  SetAPen(rp, kLeftOutPen);
  RectFill(rp, x0, y0, x1, y1);
  SetAPen(rp, kHandlePen);
  const int32_t mx = x0 + side / 2, my = y0 + side / 2;
  RectFill(rp, x0 + 1, my, x1 - 1, my);
  RectFill(rp, mx, y0 + 1, mx, y1 - 1);
}

// Only a document still open is redrawn: the lock refuses one that has gone.
void Qz__RedrawIfOpen(Qz_Image* document) {
  if (!Qz_LockImageA(document, kQzLockRead, nullptr)) return;
  Qz_FullRedrawImage(document);
  Qz_UnlockImageA(document, kQzLockRead, nullptr);
}

}  // namespace

void showHandles(Qz_Image* document, Qz_Object* action) {
  showHandlePoints(document, action, action ? actionPoints(action) : std::vector<HandlePoint>{});
}

void showHandlePoints(Qz_Image* document, Qz_Object* action, std::span<const HandlePoint> points) {
  if (!document) return;
  Overlay o = Qz__OverlayOf(action, points);
  {
    std::lock_guard<std::mutex> hold(gOverlayMutex);
    auto found = gOverlays.find(document);
    if (o.points.empty()) {
      if (found == gOverlays.end()) return;
      gOverlays.erase(found);
    } else {
      // The same entry is already shown, so there is nothing to redraw.
      if (found != gOverlays.end() && found->second == o) return;
      gOverlays[document] = std::move(o);
    }
  }
  // The redraw comes after the lock is released, since drawHandles takes the same non-recursive
  // mutex.
  Qz_FullRedrawImage(document);
}

void refreshHandles(Qz_Image* document, Qz_Object* action) {
  if (!document || !action) return;
  {
    std::lock_guard<std::mutex> hold(gOverlayMutex);
    // Only a document already showing handles is refreshed; the lock is dropped before showHandles
    // takes it again.
    if (gOverlays.find(document) == gOverlays.end()) return;
  }
  showHandles(document, action);
}

void hideHandles(Qz_Image* document) {
  {
    std::lock_guard<std::mutex> hold(gOverlayMutex);
    // Nothing was shown for this document, so no redraw is asked for.
    if (gOverlays.erase(document) == 0) return;
  }
  Qz__RedrawIfOpen(document);
}

void hideAllHandles() {
  std::vector<Qz_Image*> shown;
  {
    std::lock_guard<std::mutex> hold(gOverlayMutex);
    // The documents are gathered and the map is cleared under the lock, then redrawn outside it.
    for (const auto& [document, overlay] : gOverlays) shown.push_back(const_cast<Qz_Image*>(document));
    gOverlays.clear();
  }
  for (Qz_Image* document : shown) Qz__RedrawIfOpen(document);
}

void drawHandles(Qz_Image* document, RastPort* rp, int32_t left, int32_t top, int32_t width, int32_t height) {
  Overlay o;
  {
    std::lock_guard<std::mutex> hold(gOverlayMutex);
    auto found = gOverlays.find(document);
    if (found == gOverlays.end()) return;
    // A copy, so the drawing below runs without holding the lock.
    o = found->second;
  }
  if (!rp || width <= 0 || height <= 0) return;
  // Inclusive bounds: a box at left 0 with width 100 clips to 0..99.
  const WindowBox clip{left, top, left + width - 1, top + height - 1};
  const uint32_t savedPen = rp->FgPen, savedMode = GetDrMd(rp);
  // JAM1 draws only the foreground pen; the saved pen and mode are restored at the end.
  SetDrMd(rp, JAM1);
  std::vector<HandlePoint> w;
  for (const HandlePoint& p : o.points) w.push_back({ImageToWindowX(document, p.x), ImageToWindowY(document, p.y)});
  const int32_t s = 2 * kHandleHalfSize + 1;
  // With fewer than four points, each point gets its own centred square instead.
  if (o.fourCorner && w.size() >= 4) {
    const uint32_t framePen = o.leftOut ? kLeftOutPen : kOutlinePen;
    for (size_t i = 0; i < 4; ++i)
      Qz__Line(rp, clip, w[i].x, w[i].y, w[(i + 1) % 4].x, w[(i + 1) % 4].y, framePen);
    // The mark starts two pixels past the bottom-right handle, which covers w[2] to w[2] + s - 1.
    if (o.leftOut) Qz__LeftOutMark(rp, clip, w[2].x + s + 2, w[2].y + s + 2, s);
    // Corner handles outside their corners, edge handles outside the middle of each edge.
    const int32_t dx[4] = {-s, 0, 0, -s}, dy[4] = {-s, -s, 0, 0};
    // With s = 15 and the top-left corner at (100, 50), its handle covers 85..99 by 35..49 and
    // touches the corner diagonally.
    for (size_t i = 0; i < 4; ++i) Qz__Square(rp, clip, w[i].x + dx[i], w[i].y + dy[i], w[i].x + dx[i] + s - 1, w[i].y + dy[i] + s - 1);
    const int32_t half = s / 2;
    const int32_t mx0 = (w[0].x + w[1].x) / 2, mx2 = (w[2].x + w[3].x) / 2;
    const int32_t my1 = (w[1].y + w[2].y) / 2, my3 = (w[3].y + w[0].y) / 2;
    // Each edge handle is centred on the edge's midpoint (using integer halves) and lies one pixel
    // beyond the edge, s pixels deep.
    Qz__Square(rp, clip, mx0 - half, w[0].y - s, mx0 - half + s - 1, w[0].y - 1);
    Qz__Square(rp, clip, w[1].x + 1, my1 - half, w[1].x + s, my1 - half + s - 1);
    Qz__Square(rp, clip, mx2 - half, w[2].y + 1, mx2 - half + s - 1, w[2].y + s);
    Qz__Square(rp, clip, w[3].x - s, my3 - half, w[3].x - 1, my3 - half + s - 1);
  } else {
    for (const HandlePoint& p : w) Qz__Square(rp, clip, p.x - kHandleHalfSize, p.y - kHandleHalfSize, p.x + kHandleHalfSize, p.y + kHandleHalfSize);
  }
  SetABPenDrMd(rp, savedPen, rp->BgPen, savedMode);
}

namespace {

// The picture view, below the tools, draws the handles through this.
[[maybe_unused]] const bool kDrawerInstalled = (Qz__SetViewOverlayDrawer(drawHandles), true);

}  // namespace

}  // namespace qz::tools
