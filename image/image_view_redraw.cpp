// The redraw of an ImageView: the picture drawn, zoomed, into the view's
// window (or its own rast port) through one shared buffer, and the redraw
// thread that draws what the document's change notices marked.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "image/image_shell.h"
#include "image/image_view_internal.h"
#include "image/view_drawing.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/graphics.h"

namespace qz::view {
namespace {

std::atomic<Qz_ViewOverlayDrawer> gOverlayDrawer{nullptr};

int32_t scaleDown(int64_t c, int64_t num, int64_t den) { return den ? int32_t(c * num / den) : 0; }
// c * num / den rounded up, for c >= 0.
int32_t scaleUp(int64_t c, int64_t num, int64_t den) { return den ? int32_t((c * num + den - 1) / den) : 0; }

// Calls shade(c, image column) for view columns from..to of a zoomed row,
// column c showing image column c * iw / zw exactly: a fixed-point step
// drifts a column off the cell edges that pointer positions and overlays
// are placed by.
template <typename Shade>
void forZoomedColumns(int32_t from, int32_t to, int32_t iw, int32_t zw, Shade shade) {
  const int64_t start = int64_t(from) * iw;
  int64_t source = start / zw, rest = start % zw;
  const int32_t whole = iw / zw, part = iw % zw;  // image columns a view column moves
  for (int32_t c = from; c <= to; ++c) {
    shade(c, source);
    source += whole;
    rest += part;
    if (rest >= zw) {
      rest -= zw;
      ++source;
    }
  }
}

// View columns from..to of a zoomed row as B, G, R.
void zoomedRow(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out, int32_t from, int32_t to,
               int32_t iw, int32_t zw) {
  forZoomedColumns(from, to, iw, zw, [&](int32_t, int64_t source) {
    out[0] = b[source];
    out[1] = g[source];
    out[2] = r[source];
    out += 3;
  });
}

// The checkerboard clear pixels show through, so that they never pass for
// paint: cells of kCheckerCell view pixels, light and lighter grey.
constexpr int32_t kCheckerCell = 8;
constexpr int32_t kCheckerLight = 0xFF, kCheckerDark = 0xC6;

// A row of a picture with an alpha, as B, G, R over the checkerboard. The
// composite holds the layers over the picture's own (clear) colours; what
// of those colours is still clear gives way to the checkerboard, so paint
// on a clear part shows as it would on the checkerboard itself.
void clearShownRow(const Qz_Image* image, int32_t iy, int32_t wy, uint8_t* out, int32_t from, int32_t to,
                   int32_t iw, int32_t zw) {
  const uint8_t* shown = image->shownAlpha[iy];
  const uint8_t* composite[3] = {image->b[iy], image->g[iy], image->r[iy]};
  const uint8_t* background[3] = {image->undoB[iy], image->undoG[iy], image->undoR[iy]};
  const bool oddRow = (wy / kCheckerCell) & 1;
  forZoomedColumns(from, to, iw, zw, [&](int32_t c, int64_t source) {
    const int32_t clear = 255 - shown[source];
    const int32_t check = ((c / kCheckerCell) & 1) != oddRow ? kCheckerDark : kCheckerLight;
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t shift = clear * (check - background[ch][source]);
      const int32_t v = composite[ch][source] + (shift + (shift < 0 ? -127 : 127)) / 255;
      out[ch] = uint8_t(std::clamp(v, 0, 255));
    }
    out += 3;
  });
}

void drawRect(Qz_ImageView* view, const DrawTarget& to, uint8_t* buffer, size_t bytesPerRow, int32_t bufferRows,
              int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Qz_Image* image = view->image;
  RastPort* rp = to.rp;
  if (!rp || !rp->Target) return;
  const int32_t iw = image->width, ih = image->height;
  const int32_t zw = view->zoomWidth, zh = view->zoomHeight;
  if (iw <= 0 || ih <= 0 || zw <= 0 || zh <= 0) return;
  const int32_t left = to.left, top = to.top;
  int32_t wx0 = scaleDown(x0, zw, iw) + left;
  // The last view column showing a column of the rectangle: view column c
  // shows image column c * iw / zw, so zoomed out (or by a fraction) the
  // rounded-down end would leave changed columns unseen.
  int32_t wx1 = std::max(wx0, scaleUp(int64_t(x1) + 1, zw, iw) + left - 1);
  int32_t wy0 = scaleDown(y0, zh, ih) + top;
  int32_t wy1 = std::max(wy0, scaleUp(int64_t(y1) + 1, zh, ih) + top - 1);
  wx0 = std::max({wx0, left + view->visibleX, left, 0, to.clipX0});
  wy0 = std::max({wy0, top + view->visibleY, top, 0, to.clipY0});
  wx1 = std::min({wx1, left + view->visibleX + view->visibleWidth - 1, left + to.width - 1, to.clipX1});
  wy1 = std::min({wy1, top + view->visibleY + view->visibleHeight - 1, top + to.height - 1, to.clipY1});
  if (wx1 < wx0 || wy1 < wy0) return;
  // Rectangles wider than the buffer are drawn in pieces; bands fill its rows.
  const int32_t columns = int32_t(bytesPerRow / 3), bandRows = bufferRows - 1;
  for (int32_t cx0 = wx0; cx0 <= wx1; cx0 += columns) {
    const int32_t cx1 = std::min(wx1, cx0 + columns - 1);
    const int32_t count = cx1 - cx0 + 1;
    for (int32_t band = wy0; band <= wy1; band += bandRows + 1) {
      const int32_t bandEnd = std::min(wy1, band + bandRows);
      for (int32_t wy = band; wy <= bandEnd; ++wy) {
        const int32_t iy = std::min(scaleDown(wy - top, ih, zh), ih - 1);
        uint8_t* out = buffer + size_t(wy - band) * bytesPerRow;
        if (image->depth == 24 && image->shownAlpha && image->undoR && image->undoG && image->undoB) {
          clearShownRow(image, iy, wy - top, out, cx0 - left, cx1 - left, iw, zw);
        } else if (image->depth == 24) {
          if (zw == iw)
            Qz_MakeRGBLine(image->r[iy] + (cx0 - left), image->g[iy] + (cx0 - left),
                           image->b[iy] + (cx0 - left), out, count);
          else
            zoomedRow(image->r[iy], image->g[iy], image->b[iy], out, cx0 - left, cx1 - left, iw, zw);
        } else {
          zoomedRow(image->grey[iy], image->grey[iy], image->grey[iy], out, cx0 - left, cx1 - left, iw, zw);
        }
      }
      WritePixelArray(buffer, 0, 0, int32_t(bytesPerRow), rp, cx0, band, count,
                      bandEnd - band + 1, kPixelFormatBGR24);
    }
  }
}

}  // namespace

DrawTarget shownPart(RastPort* rp, const Qz_LayoutBox* box) {
  DrawTarget to{rp, box->left, box->top, box->width, box->height};
  to.clipX0 = box->left, to.clipY0 = box->top;
  to.clipX1 = box->left + box->width - 1, to.clipY1 = box->top + box->height - 1;
  for (Qz_Object* up = box->parent; up != nullptr;) {
    const auto* b = reinterpret_cast<const Qz_LayoutBox*>(Qz_DoMethod(up, kRootGetLayoutBox));
    if (!b) break;
    if (b->width > 0 && b->height > 0) {
      to.clipX0 = std::max<int32_t>(to.clipX0, b->left);
      to.clipY0 = std::max<int32_t>(to.clipY0, b->top);
      to.clipX1 = std::min<int32_t>(to.clipX1, b->left + b->width - 1);
      to.clipY1 = std::min<int32_t>(to.clipY1, b->top + b->height - 1);
    }
    up = b->parent;
  }
  return to;
}

void redrawView(Qz_Object* object, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!isImageView(object)) return;
  Qz_ImageView* view = asView(object);
  Qz_Image* image = view->image;
  if (!image || image->displayCount.load() < 1 ||
      image->state.load() != kQzImageAllocated)
    return;
  if (!Qz_LockImageA(image, kQzLockComposite, nullptr)) return;
  const uint64_t drawing = qz::beginViewDrawing(image);
  Qz_ImageBase* base = Qz_GetImageBase();
  // Shown in a window: drawn into its backing store under the window's draw
  // lock (nothing is drawn while the window is closed). The lock comes before
  // the compositor semaphore, in the order the window thread takes them when
  // its refresh draws the view: the other way round, a refresh waiting here
  // and this redraw waiting for the refresh's lock would wait for good.
  const bool inWindow = view->window || view->thumbnail;
  Qz_DrawInfo* info = inWindow ? Qz_LockDrawInfo(object) : nullptr;
  if (!inWindow || info) {
    // Compositing writes the pixels under the same shared image lock; its
    // semaphore keeps a redraw from reading a row while it is written.
    ObtainSemaphore(&image->compositorSemaphore);
    Qz__LockRedrawBuffer(info);
    const size_t bytesPerRow = size_t(base->redrawBufferWidth) * 3;
    const int32_t rows = base->redrawBufferHeight;
    if (auto* buffer = static_cast<uint8_t*>(base->redrawBuffer)) {
      if (info) {
        const auto* box =
            reinterpret_cast<const Qz_LayoutBox*>(Qz_DoMethod(object, kRootGetLayoutBox));
        // The brush outline is taken off and put back over the new pixels,
        // so erasing it later gives back the picture, not stale inverted pixels.
        if (view->outline.shown) drawOutline(info->rastPort, view->outline);
        drawRect(view, shownPart(info->rastPort, box), buffer, bytesPerRow, rows, x0, y0, x1, y1);
        if (Qz_ViewOverlayDrawer overlay = gOverlayDrawer.load())
          overlay(image, info->rastPort, box->left, box->top, box->width, box->height);
        if (view->outline.shown) drawOutline(info->rastPort, view->outline);
      } else {
        drawRect(view, {&view->rastPort, view->left, view->top, view->zoomWidth, view->zoomHeight},
                 buffer, bytesPerRow, rows, x0, y0, x1, y1);
      }
    }
    Qz__UnlockRedrawBuffer(info);
    ReleaseSemaphore(&image->compositorSemaphore);
  }
  if (info) Qz_UnlockDrawInfo(object);
  view->dirtyFlag.store(0);
  qz::endViewDrawing(image, drawing);
  Qz_UnlockImageA(image, kQzLockComposite, nullptr);
}

void wakeRedrawThread(Qz_ImageView* view) {
  // Read under the exclusion the ending redraw thread clears it under, so the
  // port cannot be deleted between the read and the signal.
  Forbid();
  MsgPort* port = view->port.load(std::memory_order_acquire);
  if (port && port->mp_SigTask) Signal(port->mp_SigTask, 1u << port->mp_SigBit);
  Permit();
}

void drawMarked(Qz_ImageView* view) {
  {
    std::lock_guard<std::mutex> hold(view->idleMutex);
    view->drawing = true;
  }
  for (;;) {
    std::vector<qz::DirtyRect> rects = view->dirty.take();
    if (rects.empty()) break;
    for (const qz::DirtyRect& r : rects) Qz_RedrawImageView(&view->object, r.x0, r.y0, r.x1, r.y1);
  }
  std::lock_guard<std::mutex> hold(view->idleMutex);
  view->drawing = false;
  view->idle.notify_all();
}

void redrawThreadEntry(QzWord argument) {
  auto* view = reinterpret_cast<Qz_ImageView*>(argument);
  MsgPort* port = CreateMsgPort();
  if (!port) return;
  view->port.store(port, std::memory_order_release);
  const uint32_t portMask = 1u << port->mp_SigBit;
  for (;;) {
    const uint32_t got = Wait(portMask | SIGBREAKF_CTRL_C);
    if (got & SIGBREAKF_CTRL_C) break;
    // The picture's size is read only under its lock (a resize may be under
    // way): the redraw takes the lock and draws nothing of a picture not allocated.
    if (view->image) drawMarked(view);
  }
  Forbid();
  view->port.store(nullptr, std::memory_order_release);
  Permit();
  DeleteMsgPort(port);
}

namespace {

// Has what is marked drawn: by the redraw thread, or here when the view has none.
void drawMarkedSoon(Qz_ImageView* view) {
  view->dirtyFlag.store(1);
  if (view->port.load(std::memory_order_acquire))
    wakeRedrawThread(view);
  else
    drawMarked(view);
}

}  // namespace

void redrawSoon(Qz_ImageView* view, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (view->dirty.mark(x0, y0, x1, y1)) drawMarkedSoon(view);
}

void requestFullRedraw(Qz_ImageView* view) {
  if (!view->image) return;
  view->dirty.markAll();
  drawMarkedSoon(view);
}

}  // namespace qz::view

QZ_EXTERN_C_BEGIN
QZ_EXPORT void Qz__SetViewOverlayDrawer(Qz_ViewOverlayDrawer draw) { qz::view::gOverlayDrawer.store(draw); }
QZ_EXTERN_C_END
