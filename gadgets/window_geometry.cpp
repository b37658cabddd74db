/*
 * Works out where and how large a window opens, in two steps taken in order: openingBox picks the
 * size (asked, default, remembered or minimum) within the content's limits, then placeOnScreen
 * moves and trims that box against the screen, borders and neighbour windows. grownToContent
 * refits a window that is already open. documentWindowCorner, documentRoom and fittingZoomPercent
 * chain to place a document window and choose its zoom. PositionMemory keeps one record per key
 * under a mutex, and recall feeds the next openingBox.
 */
#include "gadgets/window_geometry.h"

#include <algorithm>

#include "gadgets/qz_window.h"
#include "platform/windows.h"

namespace qz::gui {

namespace {

// Room kept free around a document window that is fitted to the screen.
constexpr int32_t kScreenMargin = 15;
// A panel or main window further than this from the screen's corner is not
// a neighbour the document window is placed beside.
constexpr int32_t kNeighbourReach = 300;
// A pop-up that would cross the screen's right edge stays this far inside it.
constexpr int32_t kPopUpEdgeGap = 8;

bool centred(int32_t coordinate) { return static_cast<uint32_t>(coordinate) == kWindowCentred; }

// When the maximum is below the minimum, 0 included, the upper bound becomes the minimum, so the
// size comes out as exactly the minimum.
int32_t withinLimits(int32_t size, int32_t minimum, int32_t maximum) {
  return std::clamp<int32_t>(size, minimum, std::max(minimum, maximum));
}

// Along one axis, for a window kept whole: running off the far edge, it
// moves back onto the screen; larger than the screen, it is cut to it.
void keepWhole(int32_t& start, int32_t& size, int32_t room) {
  // With room 760, start 700 and size 200 move back to start 560 at full size. Size 900 puts start
  // at 0, and the next line cuts size to 760; size never drops below 1.
  if (start + size > room) start = std::max(0, room - size);
  size = std::min(size, std::max(1, room - start));
}

}  // namespace

WindowBox openingBox(const OpeningRequest& request, const SizeLimits& limits,
                     const std::optional<WindowBox>& remembered) {
  // Each dimension takes the request's value, else the default, else the content's minimum, and 0
  // counts as not given.
  WindowBox box{request.x, request.y,
                request.width != 0 ? request.width
                : request.defaultWidth != 0 ? request.defaultWidth
                                            : limits.minWidth,
                request.height != 0 ? request.height
                : request.defaultHeight != 0 ? request.defaultHeight
                                             : limits.minHeight};
  // A remembered box with both sizes nonzero replaces the whole box, corner included.
  if (remembered && remembered->width != 0 && remembered->height != 0) box = *remembered;
  box.width = withinLimits(box.width, limits.minWidth, limits.maxWidth);
  box.height = withinLimits(box.height, limits.minHeight, limits.maxHeight);
  // A size still at or below 0 after clamping means nothing can open, and the zero box tells the
  // caller so.
  if (box.width <= 0 || box.height <= 0) return {box.left, box.top, 0, 0};
  // Here y is the bottom edge, so the top moves up by the final height.
  if (request.bottomAnchored) box.top -= box.height;
  return box;
}

WindowBox placeOnScreen(WindowBox box, const OpeningRequest& request, const SizeLimits& limits,
                        const Surroundings& around) {
  const int32_t bw = around.borderWidth, bh = around.borderHeight;
  const int32_t sw = around.screenWidth, sh = around.screenHeight;
  if (around.centreOn) {
    box.left -= around.centreOn->first;
    box.top -= around.centreOn->second;
  }
  // A centred axis ignores corner and offset: screen 1024, width 400 and borders 8 give (1024 -
  // 400 - 8) / 2 = 308.
  box.left = centred(request.x) ? (sw - box.width - bw) / 2 : box.left + request.xOffset;
  box.top = centred(request.y) ? (sh - box.height - bh) / 2 : box.top + request.yOffset;
  // A neighbour overrides whatever this axis got above.
  if (around.rightOf) box.left = around.rightOf->left + around.rightOf->width;
  if (around.below) box.top = around.below->top + around.below->height;
  // A pop-up keeps its size and moves to stay whole on the screen: shrunk,
  // the line or knob meant to come under the pointer would be cut off.
  if (request.popUp) {
    if (box.top + box.height + bh > sh) box.top = sh - box.height - bh;
    box.top = std::max(0, box.top);
    box.left = std::max(0, box.left);
  }
  // Shrinking stops at the content's minimum, so a large minimum can still leave the box past the
  // edge.
  if (box.top + box.height + bh > sh) box.height = std::max<int32_t>(limits.minHeight, sh - box.top - bh);
  if (box.top < 0) {
    box.height = std::max<int32_t>(limits.minHeight, box.height + box.top);
    box.top = 0;
  }
  // The pop-up moves left to end kPopUpEdgeGap inside the edge; only if that takes its left below
  // 0 do the lines after it trim the width.
  if (request.popUp && box.left + box.width + bw > sw) box.left = sw - box.width - bw - kPopUpEdgeGap;
  if (box.left + box.width + bw > sw) box.width = std::max<int32_t>(limits.minWidth, sw - box.left - bw);
  if (box.left < 0) {
    box.width = std::max<int32_t>(limits.minWidth, box.width + box.left);
    box.left = 0;
  }
  // Only here does the minimum give way: what still overhangs moves back, and a box wider or
  // taller than the screen is cut.
  if (request.keptWhole) {
    keepWhole(box.top, box.height, sh - bh);
    keepWhole(box.left, box.width, sw - bw);
  }
  return box;
}

std::optional<WindowBox> grownToContent(const WindowBox& inner, const SizeLimits& limits,
                                        const Surroundings& around) {
  const int32_t bw = around.borderWidth, bh = around.borderHeight;
  WindowBox grown = inner;
  bool grew = false;
  if (limits.minWidth > grown.width) {
    // Only a dimension under the minimum grows, and never past the screen less the borders.
    grown.width = std::min<int32_t>(limits.minWidth, around.screenWidth - bw);
    grew = true;
  }
  if (limits.minHeight > grown.height) {
    grown.height = std::min<int32_t>(limits.minHeight, around.screenHeight - bh);
    grew = true;
  }
  if (!grew) return std::nullopt;
  grown.left = std::max(0, std::min<int32_t>(inner.left, around.screenWidth - grown.width - bw));
  grown.top = std::max(0, std::min<int32_t>(inner.top, around.screenHeight - grown.height - bh));
  return grown;
}

std::pair<int32_t, int32_t> documentWindowCorner(const WindowBox& panel, const WindowBox& main) {
  int32_t left = panel.left + panel.width;
  // A panel at left 0 with width 200 gives left 200. A panel starting past 300, ending past 300 or
  // ending before 0 gives left 0, as all-zero boxes do.
  if (panel.left > kNeighbourReach || left > kNeighbourReach || left < 0) left = 0;
  int32_t top = main.top + main.height;
  if (top > kNeighbourReach || top < 0) top = 0;
  return {left, top};
}

std::pair<int32_t, int32_t> documentRoom(int32_t screenWidth, int32_t screenHeight,
                                         std::pair<int32_t, int32_t> corner, int32_t statusHeight) {
  const auto [left, top] = corner;
  // The corner's offset is left out when it lies past the middle of the screen; the room is never
  // below 1.
  const int32_t freeW = std::max<int32_t>(
      1, screenWidth - 2 * kFrameWidth - (left > screenWidth / 2 ? 0 : left) - kScreenMargin);
  const int32_t freeH = std::max<int32_t>(1, screenHeight - 2 * kFrameWidth - kCaptionHeight -
                                                 (top > screenHeight / 2 ? 0 : top) - kScreenMargin -
                                                 statusHeight);
  return {freeW, freeH};
}

int32_t fittingZoomPercent(int32_t pictureWidth, int32_t pictureHeight, int32_t screenWidth,
                           int32_t screenHeight, std::pair<int32_t, int32_t> corner, int32_t statusHeight,
                           bool stepped, int32_t frame) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return 100;
  auto [freeW, freeH] = documentRoom(screenWidth, screenHeight, corner, statusHeight);
  freeW = std::max<int32_t>(1, freeW - frame);
  freeH = std::max<int32_t>(1, freeH - frame);
  const int64_t iw = pictureWidth, ih = pictureHeight;
  int64_t w = std::min<int64_t>(freeW, iw), h = std::min<int64_t>(freeH, ih);
  // The largest size of the picture's proportions inside the free room.
  if (w * ih <= h * iw)
    h = std::max<int64_t>(1, w * ih / iw);
  else
    w = std::max<int64_t>(1, h * iw / ih);
  // For a 2000 x 1000 picture in 800 x 600 of room, 800 * 1000 <= 600 * 2000, so h becomes 400 and
  // percent is 40, stepped down to 25.
  int32_t percent = std::clamp(int32_t(w * 100 / iw), 1, 100);
  if (stepped && percent > 25) percent = percent / 25 * 25;
  return percent;
}

// Takes no lock itself, since each caller already holds lock_.
const PositionMemory::Record* PositionMemory::find(uint32_t key) const {
  for (const Record& r : records_) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

uint32_t PositionMemory::enrol(uint32_t key) {
  std::lock_guard<std::mutex> guard(lock_);
  // A new key gets an all-zero record, which recall treats as nothing kept.
  if (find(key) != nullptr) return 1;
  records_.push_back({key, 0, 0, 0, 0});
  return key;
}

std::optional<WindowBox> PositionMemory::recall(uint32_t key) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Record* r = find(key);
  if (r == nullptr || r->width == 0 || r->height == 0) return std::nullopt;
  return WindowBox{r->left, r->top, r->width, r->height};
}

void PositionMemory::keep(uint32_t key, const WindowBox& box) {
  std::lock_guard<std::mutex> guard(lock_);
  auto* r = const_cast<Record*>(find(key));
  if (r == nullptr) return;
  r->left = static_cast<int16_t>(box.left);
  r->top = static_cast<int16_t>(box.top);
  r->width = static_cast<int16_t>(box.width);
  r->height = static_cast<int16_t>(box.height);
}

void PositionMemory::forgetAll() {
  std::lock_guard<std::mutex> guard(lock_);
  // Keys are forgotten too, so keep stores nothing until a key is enrolled again.
  records_.clear();
}

}  // namespace qz::gui
