// Rows of a picture whose fourth byte is its alpha: passed on to the
// buffer's rows as they are (the colour planes get red, green and blue),
// with the alpha kept beside them in the buffer's grey mask.
#pragma once

#include <cstdint>

#include "qzio/codec_rows.h"
#include "qzio/qzio.h"

namespace qz::codec {

class AlphaMaskRows final : public PixelRows {
 public:
  // The mask goes to buffer->mask, made at the first row with an alpha byte.
  AlphaMaskRows(PixelRows& rows, QZIO_ImageBuffer* buffer) : rows_(rows), buffer_(buffer) {}
  bool store(uint32_t y, uint32_t layout, const uint8_t* row) override;
  bool fetch(uint32_t y, uint32_t layout, uint8_t* row) override;
  bool progress(uint32_t done, uint32_t total) override { return rows_.progress(done, total); }
  void setColourmap(const uint32_t* entries, uint32_t count) override { rows_.setColourmap(entries, count); }
  // Once the picture is read: a mask that is opaque everywhere says nothing
  // and goes.
  void finish();

 private:
  uint8_t* maskRow(uint32_t y);

  PixelRows& rows_;
  QZIO_ImageBuffer* buffer_;
  bool refused_ = false;  // no memory for the mask: the picture comes without it
};

}  // namespace qz::codec
