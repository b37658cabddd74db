/*
 * Copies each RGBX row's fourth byte into the buffer's grey mask before passing the row on, and
 * puts that alpha back into rows fetched later. The mask is allocated at the first stored RGBX
 * row; if that fails, the picture goes on without alpha. finish drops the mask when every value is
 * 255.
 */
#include "qzio/alpha_mask_rows.h"

#include "qzio/qzio_internal.h"

namespace qz::codec {

uint8_t* AlphaMaskRows::maskRow(uint32_t y) {
  // Once allocation has failed, later rows skip the mask instead of retrying.
  if (!buffer_ || refused_ || y >= buffer_->height) return nullptr;
  if (!buffer_->mask) {
    buffer_->mask = qzio::AllocBufferQuiet(buffer_->width, buffer_->height, 8, 0, kQzioFormatGrey);
    refused_ = !buffer_->mask || !buffer_->mask->grey;
    if (refused_) return nullptr;
  }
  QZIO_ImageBuffer* mask = buffer_->mask;
  // The 64-bit product keeps large rows from overflowing the offset.
  return mask->grey + uint64_t(y) * mask->bytesPerRow;
}

bool AlphaMaskRows::store(uint32_t y, uint32_t layout, const uint8_t* row) {
  if (layout == kLayoutRGBX && buffer_ && buffer_->width > 0) {
    if (uint8_t* alpha = maskRow(y)) {
      // Byte 3 of each pixel: pixel 2's alpha is row[11].
      for (uint32_t x = 0; x < buffer_->width; ++x) alpha[x] = row[4 * x + 3];
    }
  }
  return rows_.store(y, layout, row);
}

bool AlphaMaskRows::fetch(uint32_t y, uint32_t layout, uint8_t* row) {
  if (!rows_.fetch(y, layout, row)) return false;
  // A pass to merge with the rows before it gets their alpha back too.
  if (layout == kLayoutRGBX && buffer_ && buffer_->mask && !refused_ && y < buffer_->height) {
    const uint8_t* alpha = buffer_->mask->grey + uint64_t(y) * buffer_->mask->bytesPerRow;
    for (uint32_t x = 0; x < buffer_->width; ++x) row[4 * x + 3] = alpha[x];
  }
  return true;
}

void AlphaMaskRows::finish() {
  QZIO_ImageBuffer* mask = buffer_ ? buffer_->mask : nullptr;
  if (!mask) return;
  // The first value below 255 keeps the mask.
  for (uint32_t y = 0; y < mask->height; ++y) {
    const uint8_t* alpha = mask->grey + uint64_t(y) * mask->bytesPerRow;
    for (uint32_t x = 0; x < mask->width; ++x)
      if (alpha[x] != 255) return;
  }
  QZIO_FreeBuffer(mask);
  buffer_->mask = nullptr;
}

}  // namespace qz::codec
