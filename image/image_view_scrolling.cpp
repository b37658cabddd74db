// How an ImageView's picture sits in its window: the part shown, the
// window fitted to it after a zoom (and the zoom that fits the screen), and
// the scrolling of the picture in its viewport by bars and arrow keys.
#include <algorithm>
#include <tuple>
#include <utility>

#include "gadgets/group_layout.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_input_event.h"
#include "gadgets/qz_window.h"
#include "gadgets/window_geometry.h"
#include "image/image_view_internal.h"
#include "objects/async_methods.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/windows.h"

namespace qz::view {
namespace {

Qz_LayoutBox* boxOf_(Qz_Object* object) {
  return reinterpret_cast<Qz_LayoutBox*>(Qz_DoMethod(object, kRootGetLayoutBox));
}
Qz_LayoutBox* boxOf(Qz_ImageView* view) { return boxOf_(&view->object); }

// Rounds of fitting the window to its viewport after a zoom.
constexpr int32_t kFitTries = 4;

// Room the viewport takes round the picture without its bars (its frame,
// and below the picture a spacer and the emptied bar row), and with them.
constexpr int32_t kViewportFrameWidth = 4;
constexpr int32_t kViewportFrameHeight = 6;
constexpr int32_t kViewportReserve = 32;

// The part of the zoomed picture its window shows: all of it where the
// screen has room inside the viewport's frame, else what fits beside the
// bars; the rest scrolls into sight.
// The screen's room is taken by takeScreenRoom when the window is fitted to
// the screen, so the screen's lock is never taken under the window's.
std::pair<int32_t, int32_t> shownSize(Qz_ImageView* view) {
  int32_t w = view->zoomWidth, h = view->zoomHeight;
  if (!view->viewport || view->roomWidth <= 0) return {w, h};
  if (w <= view->roomWidth - kViewportFrameWidth && h <= view->roomHeight - kViewportFrameHeight) return {w, h};
  w = std::min(w, std::max(16, view->roomWidth - kViewportReserve));
  h = std::min(h, std::max(16, view->roomHeight - kViewportReserve));
  return {w, h};
}

void takeScreenRoom(Qz_ImageView* view) {
  Screen* screen = LockPubScreen(nullptr);
  if (!screen) return;
  int32_t width = 0, height = 0;
  Qz_GetScreenSize(screen, &width, &height);
  view->screenWidth = width;
  view->screenHeight = height;
  std::tie(view->roomWidth, view->roomHeight) =
      qz::gui::documentRoom(width, height, documentCorner(view), reservedStatusHeight(view));
}

// The zoom at which the whole image fits the screen beside the panels, at
// most 100 %.
int32_t fitPercent(Qz_ImageView* view) {
  Qz_Image* image = view->image;
  const int32_t imageWidth = image ? loadShared(image->width) : 0, imageHeight = image ? loadShared(image->height) : 0;
  if (imageWidth <= 0 || imageHeight <= 0) return 100;
  Screen* screen = LockPubScreen(nullptr);
  if (!screen) return 100;
  int32_t width = 0, height = 0;
  Qz_GetScreenSize(screen, &width, &height);
  return qz::gui::fittingZoomPercent(imageWidth, imageHeight, width, height, documentCorner(view),
                                     reservedStatusHeight(view), Qz_GetImageBase()->steppedZoom.load() != 0,
                                     std::max(kViewportFrameWidth, kViewportFrameHeight));
}

// The inner size the window is to take (a window's box is changed by its
// inner size), its frame kept on the screen when capped; the outer size it
// will have is kept, to tell when the change has landed.
struct InnerSize {
  int32_t width, height;
};
InnerSize cappedInnerSize(Qz_ImageView* view, const Window* w, InnerSize wanted, bool capped) {
  const int32_t bw = w->BorderLeft + w->BorderRight, bh = w->BorderTop + w->BorderBottom;
  if (capped && view->screenWidth > 0) {
    wanted.width = std::min<int32_t>(wanted.width, view->screenWidth - w->LeftEdge - bw);
    wanted.height = std::min<int32_t>(wanted.height, view->screenHeight - w->TopEdge - bh);
  }
  view->fitWidth = wanted.width + bw;
  view->fitHeight = wanted.height + bh;
  return wanted;
}

// The contents group the view scrolls in, when it has one.
Qz_Object* scrollArea(Qz_ImageView* view) {
  const Qz_LayoutBox* box = boxOf(view);
  Qz_Object* area = box ? box->parent : nullptr;
  return area && view->viewport && (Qz_DoMethod(area, kGroupGetMode) & qz::gui::kGroupModeScrolled) ? area : nullptr;
}

}  // namespace

// The layout box is the zoomed size; the minimum is the part shown, so the
// window grows to show the picture whole where the screen has room.
void measureView(Qz_ImageView* view) {
  Qz_LayoutBox* box = boxOf(view);
  if (!box) return;
  const int32_t w = std::clamp(view->zoomWidth, 1, 0x7FFF);
  const int32_t h = std::clamp(view->zoomHeight, 1, 0x7FFF);
  const auto [shownW, shownH] = shownSize(view);
  // The redraw thread reads the box under the window's draw lock.
  Qz_DrawInfo* locked = Qz_LockDrawInfo(&view->object);
  box->minWidth = int16_t(std::clamp(shownW, 1, w));
  box->minHeight = int16_t(std::clamp(shownH, 1, h));
  box->maxWidth = int16_t(w);
  box->maxHeight = int16_t(h);
  box->width = int16_t(w);
  box->height = int16_t(h);
  if (locked) Qz_UnlockDrawInfo(&view->object);
}

// Brings the window to the shown part of the picture (its inner size); the
// window grows from there to what its viewport and status line need.
void resizeWindow(Qz_ImageView* view) {
  if (!view->window) return;
  measureView(view);
  const auto [width, shownHeight] = shownSize(view);
  const int32_t height = shownHeight + statusHeight(view);
  view->fitTries = kFitTries;
  Window* w = Qz__PlatformWindowOf(view->window);
  if (!w) {
    Qz_DoMethod(view->window, kWindowSetW, width);
    Qz_DoMethod(view->window, kWindowSetH, height);
    return;
  }
  InnerSize wanted{width, height};
  if (view->viewport) {  // the viewport's frame round the picture; bars come later if needed
    wanted.width += kViewportFrameWidth;
    wanted.height += kViewportFrameHeight;
  }
  const InnerSize inner = cappedInnerSize(view, w, wanted, view->viewport != nullptr);
  Qz_DoMethod(view->window, kWindowChangeBox, w->LeftEdge, w->TopEdge, inner.width, inner.height);
}

// The viewport's frame and bars are known only once laid out: after a zoom
// the window is grown or shrunk by what its viewport lacks or has over the
// part to show. A few rounds at most (a bar coming or going changes the
// room again); a size the user gives the window later is left alone.
void fitWindowToViewport(Qz_ImageView* view) {
  if (view->fitTries <= 0 || !view->window || !scrollArea(view)) return;
  // What the viewport shows, not the contents: the contents go no wider
  // than the picture, while the viewport keeps the room a bar no longer
  // needed has left.
  const Qz_LayoutBox* contents = boxOf_(scrollArea(view));
  const Qz_LayoutBox* area = contents && contents->parent ? boxOf_(contents->parent) : contents;
  Window* w = Qz__PlatformWindowOf(view->window);
  if (!area || !w || area->width <= 0 || area->height <= 0) return;
  if (w->Width != view->fitWidth || w->Height != view->fitHeight) {
    // The last change has not landed (or the screen would not allow it).
    if (view->fitWidth != 0) --view->fitTries;
    view->fitWidth = view->fitHeight = 0;
    if (view->fitTries <= 0) return;
  }
  const auto [shownW, shownH] = shownSize(view);
  // A bar's row or column squeezed out of a window too short for it (a
  // picture one pixel high still needs the bar below it) is room lacking.
  const Qz_LayoutBox* port = boxOf_(view->viewport);
  const int32_t lackW = port ? std::max(0, port->minWidth - port->width) : 0;
  const int32_t lackH = port ? std::max(0, port->minHeight - port->height) : 0;
  const int32_t dw = shownW - area->width + lackW, dh = shownH - area->height + lackH;
  if (dw == 0 && dh == 0) {
    view->fitTries = 0;
    return;
  }
  --view->fitTries;
  const int32_t innerW = w->Width - w->BorderLeft - w->BorderRight, innerH = w->Height - w->BorderTop - w->BorderBottom;
  const InnerSize inner = cappedInnerSize(view, w, {innerW + dw, innerH + dh}, true);
  if (inner.width == innerW && inner.height == innerH) {
    view->fitTries = 0;
    return;
  }
  // After the drawing under way (this runs on the window's thread, whose
  // port the window has): the rest of it would land in the resized window
  // at the old layout's places, its frame included.
  Qz_DoAsyncMethod(view->window, kWindowChangeBox, w->LeftEdge, w->TopEdge, inner.width, inner.height);
}

QzWord fitToScreen(Qz_ImageView* view, bool apply) {
  const int32_t percent = fitPercent(view);
  if (view->window) takeScreenRoom(view);
  if (!apply || !view->image) return QzWord(uint32_t(percent));
  Qz_Image* image = view->image;
  setZoomedSize(view, std::max<int32_t>(1, int32_t(int64_t(loadShared(image->width)) * percent / 100)),
                std::max<int32_t>(1, int32_t(int64_t(loadShared(image->height)) * percent / 100)));
  resizeWindow(view);
  return QzWord(uint32_t(percent));
}

bool takeWindowLook(Qz_ImageView* view) {
  Qz_Image* image = view->image;
  if (!view->placeTaken || !view->window || !image || view->takenImageWidth <= 0 || view->takenImageHeight <= 0)
    return false;
  takeScreenRoom(view);
  // A file that holds a picture of another size now keeps the zoom.
  const auto zoomed = [](int32_t side, int32_t takenZoom, int32_t takenSide) {
    return std::max<int32_t>(1, int32_t(int64_t(side) * takenZoom / takenSide));
  };
  setZoomedSize(view, zoomed(loadShared(image->width), view->takenZoomWidth, view->takenImageWidth),
                zoomed(loadShared(image->height), view->takenZoomHeight, view->takenImageHeight));
  if (view->placeWidth <= 0 || view->placeHeight <= 0) {
    resizeWindow(view);
    return true;
  }
  measureView(view);
  Qz_DoMethod(view->window, kWindowSetW, view->placeWidth);
  Qz_DoMethod(view->window, kWindowSetH, view->placeHeight);
  // The size is the user's: the window is not fitted to its viewport.
  view->fitTries = 0;
  return true;
}

bool showsWholePicture(Qz_ImageView* view) {
  Qz_Object* area = view->window ? scrollArea(view) : nullptr;
  if (!area) return true;
  // Laid out on the window's thread, under its draw lock.
  Qz_DrawInfo* locked = Qz_LockDrawInfo(&view->object);
  const Qz_LayoutBox* contents = boxOf_(area);
  const Qz_LayoutBox* shown = contents && contents->parent ? boxOf_(contents->parent) : contents;
  const bool whole =
      !shown || (shown->width >= loadShared(view->zoomWidth) && shown->height >= loadShared(view->zoomHeight));
  if (locked) Qz_UnlockDrawInfo(&view->object);
  return whole;
}

// A draw under the viewport's clip after a scroll: only the uncovered strip
// (in window pixels) is marked, the rest was moved on the screen.
bool requestStripRedraw(Qz_ImageView* view) {
  Qz_Object* area = scrollArea(view);
  const Qz_LayoutBox* areaBox = area ? boxOf_(area) : nullptr;
  const Qz_LayoutBox* box = boxOf(view);
  Qz_Image* image = view->image;
  if (!areaBox || !areaBox->clipRegion || !box || !image || view->zoomWidth <= 0 || view->zoomHeight <= 0)
    return false;
  const Rectangle& strip = areaBox->clipRegion->bounds;
  const auto toImage = [](int32_t c, int32_t size, int32_t zoomed) {
    return int32_t(int64_t(c) * size / zoomed);
  };
  const int32_t x0 = std::max(0, toImage(strip.MinX - box->left, image->width, view->zoomWidth) - 1);
  const int32_t y0 = std::max(0, toImage(strip.MinY - box->top, image->height, view->zoomHeight) - 1);
  const int32_t x1 = std::min(image->width - 1, toImage(strip.MaxX - box->left, image->width, view->zoomWidth) + 1);
  const int32_t y1 = std::min(image->height - 1, toImage(strip.MaxY - box->top, image->height, view->zoomHeight) + 1);
  if (x1 < x0 || y1 < y0) return true;
  redrawSoon(view, x0, y0, x1, y1);
  return true;
}

bool pressOutsideShownPart(Qz_ImageView* view, const Qz_InputEvent* e) {
  if (!e || e->cls != IDCMP_MOUSEBUTTONS || !scrollArea(view)) return false;
  if (e->code != SELECTDOWN && e->code != MENUDOWN) return false;
  const Qz_LayoutBox* box = boxOf(view);
  if (!box) return false;
  const DrawTarget shown = shownPart(nullptr, box);
  return e->mouseX < shown.clipX0 || e->mouseX > shown.clipX1 || e->mouseY < shown.clipY0 || e->mouseY > shown.clipY1;
}

// Scrolls the picture in its viewport by a step of the arrow keys.
bool scrollByKey(Qz_ImageView* view, const Qz_InputEvent* e) {
  if (!e || e->cls != IDCMP_ARROWKEY) return false;
  int32_t dx = 0, dy = 0;
  switch (e->code) {
    case CURSORLEFT: dx = -1; break;
    case CURSORRIGHT: dx = 1; break;
    case CURSORUP: dy = -1; break;
    case CURSORDOWN: dy = 1; break;
    default: return false;
  }
  Qz_Object* area = scrollArea(view);
  const Qz_LayoutBox* areaBox = area ? boxOf_(area) : nullptr;
  const Qz_LayoutBox* box = boxOf(view);
  if (!areaBox || !box) return false;
  // A tenth of what is shown, so a step keeps most of the picture in sight.
  const int32_t stepX = std::max(1, areaBox->width / 10), stepY = std::max(1, areaBox->height / 10);
  const int32_t maxX = std::max(0, view->zoomWidth - areaBox->width);
  const int32_t maxY = std::max(0, view->zoomHeight - areaBox->height);
  const int32_t x = std::clamp(areaBox->left - box->left + dx * stepX, 0, maxX);
  const int32_t y = std::clamp(areaBox->top - box->top + dy * stepY, 0, maxY);
  // One axis at a time: the bars' echo of a two-axis scroll would move the
  // contents while their layout is held.
  if (dx != 0) Qz_DoMethod(view->viewport, kGroupSetScrollX, uint32_t(x));
  if (dy != 0) Qz_DoMethod(view->viewport, kGroupSetScrollY, uint32_t(y));
  return true;
}

}  // namespace qz::view
