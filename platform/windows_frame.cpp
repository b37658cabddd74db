// The frames this layer draws round bordered windows (4-pixel edge, 18-pixel
// caption with the title and a close box) and the composition of the desktop:
// the main window's face, then every window's backing store in stacking
// order, then the screen's exclusive-or overlay; and what a host back end
// reads of the desktop (its size, the pointer, whether the ports are empty).
#include <algorithm>
#include <cstring>

#include "host/host_input.h"
#include "platform/menu_bar_internal.h"
#include "platform/windows_internal.h"

namespace qz::win {
namespace {

// The close box is 14 pixels square. With the 4-pixel edge and 18-pixel caption, it sits at y0 = 4
// + (18 - 14) / 2 = 6, which centres it in the caption.
constexpr int kCloseBoxSize = 14;
constexpr int kEdgeGrip = 16;  // how far along an edge a corner grip reaches
constexpr uint32_t kOuterEdge = 0x404040;
constexpr uint32_t kActiveCaption = 0x0A246A;
constexpr uint32_t kInactiveCaption = 0x808080;
constexpr uint32_t kActiveTitle = 0xFFFFFF;
constexpr uint32_t kInactiveTitle = 0xD4D0C8;

// The face colour is the screen's first pen. The fixed colour reference is used when the window
// has no screen or the screen has no pens.
uint32_t faceRgb(const Window* w) {
  return raster::rgbFromColorRef(w->WScreen && w->WScreen->Pens ? w->WScreen->Pens[0] : 0x00C8D0D4);
}

// Clipping to the buffer first means callers may pass rectangles that lie partly outside it. Only
// the clipped part is filled and recorded as dirty.
void fillRect(PixelBuffer& b, IntRect r, uint32_t rgb) {
  r = r.intersect(b.bounds());
  b.fillArea(r, rgb);
  b.addDirty(r);
}

// Paints four 1-pixel strips along the inside of r; each corner pixel is painted twice.
void frameRect(PixelBuffer& b, const IntRect& r, uint32_t rgb) {
  fillRect(b, {r.x0, r.y0, r.x1, r.y0 + 1}, rgb);
  fillRect(b, {r.x0, r.y1 - 1, r.x1, r.y1}, rgb);
  fillRect(b, {r.x0, r.y0, r.x0 + 1, r.y1}, rgb);
  fillRect(b, {r.x1 - 1, r.y0, r.x1, r.y1}, rgb);
}

// Gives window-local coordinates, which are also store coordinates because the store spans the
// whole window. The box ends 2 pixels short of the right edge's inner side.
IntRect closeBoxRect(const Window* w) {
  const int x1 = w->Width - kFrameWidth - 2, y0 = kFrameWidth + (kCaptionHeight - kCloseBoxSize) / 2;
  return {x1 - kCloseBoxSize, y0, x1, y0 + kCloseBoxSize};
}

// When pressed, the box frame turns black and the cross shifts one pixel down and right.
void drawCloseBox(Window* w, PixelBuffer& b, bool pressed) {
  const IntRect r = closeBoxRect(w);
  fillRect(b, r, faceRgb(w));
  frameRect(b, r, pressed ? 0x000000 : kOuterEdge);
  // A cross of two diagonals, inset by 3 pixels.
  const int off = pressed ? 1 : 0;
  // Here i runs from 3 to 10, giving 8 pixels per diagonal; xr mirrors x about the box's vertical
  // centre.
  for (int i = 3; i < kCloseBoxSize - 3; ++i) {
    const int x = r.x0 + i + off, y = r.y0 + i + off, xr = r.x1 - 1 - i + off;
    if (b.bounds().contains(x, y)) b.at(x, y) = 0x000000;
    if (b.bounds().contains(xr, y)) b.at(xr, y) = 0x000000;
  }
}

}  // namespace

// Draws only into the window's own backing store. The dirty areas it records there reach the
// screen when composeDesktop takes them.
void drawFrame(Window* w) {
  if (!w || (w->Flags & WFLG_BORDERLESS)) return;
  WindowHost* host = hostOf(w);
  if (!host || !host->store) return;
  PixelBuffer& b = *host->store;
  const Desk& d = desk();
  const bool active = d.active == w;
  const IntRect all = b.bounds();
  const int W = all.width(), H = all.height();
  const uint32_t face = faceRgb(w);
  // The edge: one dark line outside, face colour within.
  fillRect(b, {0, 0, W, kFrameWidth}, face);
  fillRect(b, {0, H - kFrameWidth, W, H}, face);
  fillRect(b, {0, 0, kFrameWidth, H}, face);
  fillRect(b, {W - kFrameWidth, 0, W, H}, face);
  // The dark outline comes after the face fills so that it lies on top of them.
  frameRect(b, all, kOuterEdge);
  const IntRect caption{kFrameWidth, kFrameWidth, W - kFrameWidth, kFrameWidth + kCaptionHeight};
  fillRect(b, caption, active ? kActiveCaption : kInactiveCaption);

  const IntRect box = closeBoxRect(w);
  RastPort rp{};
  Qz_AttachRastPort(&rp, &b);
  // The clip keeps the title 4 pixels in from the caption's left and 3 pixels short of the close
  // box.
  Qz_SetClipRect(&rp, caption.x0 + 4, caption.y0, box.x0 - 3, caption.y1 - 1);
  SetDrMd(&rp, JAM1);
  SetAPen(&rp, kDirectColourFlag | raster::colorRefFromRgb(active ? kActiveTitle : kInactiveTitle));
  // The title is centred vertically. A font taller than the caption gives a negative offset, which
  // max pins to the caption top.
  const int textTop = caption.y0 + std::max(0, (kCaptionHeight - static_cast<int>(rp.TxHeight)) / 2);
  Move(&rp, caption.x0 + 4, textTop);
  if (w->Title && *w->Title) Text(&rp, w->Title, static_cast<int32_t>(std::strlen(w->Title)));
  // The box looks pressed only during this window's own close-box drag, while the pointer is still
  // inside it.
  drawCloseBox(w, b, d.drag == FrameDrag::CloseBox && d.dragWindow == w && d.closeBoxPressed);
  host->captionActive = active;
}

// Takes desktop coordinates. Example: with lx = 10 and ly = 2 the point is on the top edge, and lx
// < 16 adds the left grip, so edges = 1 | 4 = 5, a top-left corner. At lx = 10 and ly = 100 only
// the left bit 1 is set.
FramePart framePart(const Window* w, int x, int y, int* edges) {
  *edges = 0;
  if (w->Flags & WFLG_BORDERLESS) return FramePart::Client;
  const int lx = x - w->LeftEdge, ly = y - w->TopEdge, W = w->Width, H = w->Height;
  const bool onLeft = lx < kFrameWidth, onRight = lx >= W - kFrameWidth;
  const bool onTop = ly < kFrameWidth, onBottom = ly >= H - kFrameWidth;
  if (onLeft || onRight || onTop || onBottom) {
    int e = 0;
    if (onLeft || ((onTop || onBottom) && lx < kEdgeGrip)) e |= 1;
    if (onRight || ((onTop || onBottom) && lx >= W - kEdgeGrip)) e |= 2;
    if (onTop || ((onLeft || onRight) && ly < kEdgeGrip)) e |= 4;
    if (onBottom || ((onLeft || onRight) && ly >= H - kEdgeGrip)) e |= 8;
    *edges = e;
    return FramePart::Edge;
  }
  // The caption band runs down to BorderTop, so any strip between the edge and the client area
  // counts as caption.
  if (ly < w->BorderTop) return closeBoxRect(w).contains(lx, ly) ? FramePart::CloseBox : FramePart::Caption;
  return FramePart::Client;
}

}  // namespace qz::win

namespace qz::host {

using namespace qz::win;

// Clearing composedOnce makes the next composeDesktop redraw the whole output.
void invalidateDesktop() {
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  desk().composedOnce = false;
  markMenuStripDirty();
}

// Returns false, leaving both outputs untouched, when there is no screen.
bool desktopScreenSize(int* width, int* height) {
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  if (!desk().screen) return false;
  *width = desk().screen->Width;
  *height = desk().screen->Height;
  return true;
}

void lastPointerPosition(int* x, int* y) {
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  *x = desk().pointerX;
  *y = desk().pointerY;
}

bool windowPortsEmpty() {
  Desk& d = desk();
  std::lock_guard<std::recursive_mutex> lock(d.lock);
  Forbid();
  bool empty = true;
  for (Window* w : d.stack)
    if (w->UserPort && w->UserPort->mp_MsgList.lh_Head->ln_Succ) empty = false;
  Permit();
  return empty;
}

// The area is the union of the desk's dirty area, each store's dirty area shifted by its window's
// position, and the overlay's. The first compose after an invalidation takes the whole output
// instead. Returns an empty rectangle when nothing needs redrawing.
raster::IntRect composeDesktop(raster::PixelBuffer& out) {
  Desk& d = desk();
  std::lock_guard<std::recursive_mutex> lock(d.lock);
  IntRect area = d.dirty;
  d.dirty = {};
  for (Window* w : d.stack) {
    const IntRect changed = hostOf(w)->store->takeDirty();
    if (!changed.empty())
      area = area.unite({changed.x0 + w->LeftEdge, changed.y0 + w->TopEdge, changed.x1 + w->LeftEdge,
                         changed.y1 + w->TopEdge});
  }
  if (d.overlay) area = area.unite(d.overlay->takeDirty());
  if (!d.composedOnce) {
    area = out.bounds();
    d.composedOnce = true;
  }
  area = area.intersect(out.bounds());
  if (area.empty()) return {};

  const uint32_t face = raster::rgbFromColorRef(d.screen && d.screen->Pens ? d.screen->Pens[0] : 0x00C8D0D4);
  // The background is filled first so that parts no window covers show the face colour.
  out.fillArea(area, face);
  // Windows are copied bottom to top, so higher windows overwrite lower ones.
  for (Window* w : d.stack) {
    const PixelBuffer& store = *hostOf(w)->store;
    const IntRect box{w->LeftEdge, w->TopEdge, w->LeftEdge + store.width(), w->TopEdge + store.height()};
    const IntRect r = box.intersect(area);
    for (int y = r.y0; y < r.y1; ++y)
      std::copy_n(store.row(y - box.y0) + (r.x0 - box.x0), r.width(), out.row(y) + r.x0);
    composeEdits(w, out, area);
  }
  if (d.drag == FrameDrag::Size) {
    // The size the frame will take, as an inverted outline.
    const IntRect o{d.dragBox.x0 - 1, d.dragBox.y0 - 1, d.dragBox.x1 + 1, d.dragBox.y1 + 1};
    auto invert = [&](IntRect r) {
      r = r.intersect(area);
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) out.at(x, y) ^= 0xFFFFFF;
    };
    invert({o.x0, o.y0, o.x1, o.y0 + 2});
    invert({o.x0, o.y1 - 2, o.x1, o.y1});
    invert({o.x0, o.y0 + 2, o.x0 + 2, o.y1 - 2});
    invert({o.x1 - 2, o.y0 + 2, o.x1, o.y1 - 2});
  }
  // The overlay is combined by exclusive-or, so its zero pixels leave the picture unchanged.
  if (d.overlay) {
    const IntRect r = area.intersect(d.overlay->bounds());
    for (int y = r.y0; y < r.y1; ++y) {
      const uint32_t* src = d.overlay->row(y) + r.x0;
      uint32_t* dst = out.row(y) + r.x0;
      for (int x = 0; x < r.width(); ++x) dst[x] ^= src[x];
    }
  }
  // The menus are drawn last, above every window and the overlay.
  composeMenus(out, area);
  out.addDirty(area);
  return area;
}

}  // namespace qz::host
