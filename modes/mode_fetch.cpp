// Reading beyond the block: the spare fetch, the read check and the
// secondary picture's geometry.
#include "modes/mode_fetch.h"

#include <cstdio>
#include <cstdlib>

#include "image/compositor_internal.h"

namespace qz::modes {

// The message lists the columns x0..x1 before the rows y0..y1, unlike the parameter order; abort
// follows the print, so the function never returns.
void readOutside(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  std::fprintf(stderr, "mode read (%d, %d) outside what it fetched: %d..%d, %d..%d\n", x, y, x0, x1,
               y0, y1);
  std::abort();
}

// ---- SpareFetch ---------------------------------------------------------------

SpareFetch::SpareFetch(const Qz_ModeRenderMessage* message, FetchRect rect)
    : lock_(message ? message->spare : nullptr) {
  // A null message or a message without a spare lock leaves lock_ null and skips the fetch, so
  // ok() stays false and release does nothing.
  if (lock_) fetch(lock_->image, lock_->layer, rect);
}

SpareFetch::SpareFetch(Qz_Image* image, FetchRect rect) : lock_(&own_) { fetch(image, nullptr, rect); }

SpareFetch::SpareFetch(const SecondaryPicture& picture, FetchRect rect) : lock_(&own_) {
  // An unplaced picture fetches nothing; the own lock is then never filled.
  if (picture.placed()) fetch(picture.image(), picture.fetchLayer(), rect);
}

SpareFetch::SpareFetch(Qz_ImageLock* lock, Qz_Image* image, Qz_Image* layer, FetchRect rect)
    : lock_(lock) {
  if (lock_) fetch(image, layer, rect);
}

SpareFetch::~SpareFetch() { release(); }

void SpareFetch::fetch(Qz_Image* image, Qz_Image* layer, FetchRect rect) {
  if (!image || image->width <= 0 || image->height <= 0) return;
  // The lock's image and layer are kept so release can put them back: a lock passed in belongs to
  // the caller.
  savedImage_ = lock_->image;
  savedLayer_ = lock_->layer;
  // Set before any later return, so release frees the lock and restores its image and layer even
  // when the rectangle turns out empty or the fetch fails.
  held_ = true;
  // What the mode reads around its block, before its columns are kept in the image.
  qz::noteFetchReach(layer, rect.x0, rect.y0, rect.x1, rect.y1);
  // Only columns are limited: with width 100, columns -3..104 become 0..99, while rows -3..y1 stay
  // as asked.
  rect.x0 = std::max(rect.x0, 0);
  rect.x1 = std::min(rect.x1, image->width - 1);
  if (rect.empty()) return;
  lock_->image = image;
  lock_->layer = layer;
  lock_->x0 = rect.x0, lock_->y0 = rect.y0, lock_->x1 = rect.x1, lock_->y1 = rect.y1;
  if (!Qz_GetImageDataBelowLayer(lock_)) return;
  ok_ = true;
  view_ = viewOf(lock_);
}

void SpareFetch::release() {
  // Makes a second call, or the destructor after an explicit release, do nothing.
  if (!held_) return;
  held_ = false;
  ok_ = false;
  Qz_FreeImageLock(lock_);
  lock_->image = savedImage_;
  lock_->layer = savedLayer_;
  view_ = {};
}

// ---- SecondaryPicture -------------------------------------------------------------

SecondaryPicture::SecondaryPicture(const Qz_ImageLock* block, Fallback fallback) {
  if (!block || !block->layer) return;
  layer_ = block->layer;
  // The layer's second source wins; the data below is used only when there is none and the caller
  // asked for it.
  image_ = layer_->secondSource;
  if (!image_ && fallback == Fallback::DataBelow) {
    image_ = block->image;
    dataBelow_ = image_ != nullptr;
  }
  if (!image_) return;
  const Qz_Placement& p = layer_->placement;
  // Layer position plus the picture's place in the layer: layerX 10 and secondX 5 give offset 15.
  offsetX_ = int32_t(p.layerX) + p.secondX;
  offsetY_ = int32_t(p.layerY) + p.secondY;
  width_ = image_->width;
  height_ = image_->height;
  // The data below is the document's composite, there whenever a pass runs.
  const bool planes = dataBelow_ || (image_->r && image_->g && image_->b);
  usable_ = image_->depth == 24 && planes && width_ > 0 && height_ > 0;
  // Only a secondary image brings an alpha channel; the data below stays without one.
  if (!dataBelow_) alpha_ = image_->pictureAlpha;
  greyDataBelow_ = dataBelow_ && image_->depth == 8 && width_ > 0 && height_ > 0;
}

ColumnSpan SecondaryPicture::overlap(int32_t y, int32_t x0, int32_t x1) const {
  const int32_t py = y - offsetY_;
  if (!placed() || py < 0 || py >= height_) return {};
  // Intersect with the picture's columns: offset 15, width 50 covers 15..64, so x0..x1 = 0..30
  // gives 15..30.
  const ColumnSpan span{std::max(x0, offsetX_), std::min(x1, offsetX_ + width_ - 1)};
  return span.empty() ? ColumnSpan{} : span;
}

FetchRect SecondaryPicture::fetchRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                      Reach reach) const {
  if (!placed()) return {};
  // Shifted into picture coordinates and widened by reach on every side, then each edge limited to
  // the picture.
  FetchRect rect{x0 - offsetX_ - reach.x, y0 - offsetY_ - reach.y, x1 - offsetX_ + reach.x,
                 y1 - offsetY_ + reach.y};
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, width_ - 1);
  rect.y1 = std::min(rect.y1, height_ - 1);
  if (rect.empty()) return {};
  return rect;
}

}  // namespace qz::modes
