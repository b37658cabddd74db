#include "image/alpha_for_saving.h"

#include <cstdlib>

#include "image/picture_alpha.h"

namespace qz {

bool AlphaForSaving::attach(const Qz_Image* image, QZIO_ImageBuffer* buffer) {
  if (!image || !buffer || !image->shownAlpha || image->depth != 24 || !image->r || !image->undoR ||
      buffer->format != kQzioFormatRGBPlanes)
    return true;
  const int32_t width = image->width, height = image->height;
  for (Qz_Plane& plane : colours_) plane = Qz_AllocImageData(width, height, 8);
  mask_ = static_cast<QZIO_ImageBuffer*>(std::calloc(1, sizeof(QZIO_ImageBuffer)));
  if (!colours_[0] || !colours_[1] || !colours_[2] || !mask_) {
    release();
    return false;
  }
  // The composite is the layers over the picture's clear colours, weighed
  // by how much each pixel is covered: taking those colours back out leaves
  // the colour to write beside the alpha. An uncovered pixel keeps its own.
  const Qz_Plane composite[3] = {image->r, image->g, image->b};
  const Qz_Plane background[3] = {image->undoR, image->undoG, image->undoB};
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* alpha = image->shownAlpha[y];
    for (int c = 0; c < 3; ++c) {
      const uint8_t* shown = composite[c][y];
      const uint8_t* under = background[c][y];
      uint8_t* out = colours_[c][y];
      for (int32_t x = 0; x < width; ++x) out[x] = colourFreedFromClear(shown[x], under[x], alpha[x]);
    }
  }
  mask_->width = uint32_t(width);
  mask_->height = uint32_t(height);
  mask_->depth = 8;
  mask_->format = kQzioFormatGrey;
  mask_->bytesPerRow = uint32_t(Qz_PlaneRowBytes(width, 8));
  mask_->grey = image->shownAlpha[0];
  buffer_ = buffer;
  saved_ = *buffer;
  buffer->bytesPerRow = uint32_t(Qz_PlaneRowBytes(width, 8));
  buffer->red = colours_[0][0];
  buffer->green = colours_[1][0];
  buffer->blue = colours_[2][0];
  buffer->mask = mask_;
  return true;
}

void AlphaForSaving::detach() {
  if (buffer_) {
    buffer_->bytesPerRow = saved_.bytesPerRow;
    buffer_->red = saved_.red;
    buffer_->green = saved_.green;
    buffer_->blue = saved_.blue;
    buffer_->mask = saved_.mask;
    buffer_ = nullptr;
  }
  release();
}

void AlphaForSaving::release() {
  for (Qz_Plane& plane : colours_) {
    Qz_FreeImageData(plane);
    plane = nullptr;
  }
  std::free(mask_);  // its rows are the image's
  mask_ = nullptr;
}

}  // namespace qz
