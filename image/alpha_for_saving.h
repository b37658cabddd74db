// What a save hands the image-file library for a picture with an alpha:
// its shown alpha as the buffer's mask, and colours freed from the clear
// colours under them, so that a format that keeps an alpha writes the
// picture as it shows and a picture saved unchanged keeps its pixels.
#pragma once

#include "image/qz_image.h"
#include "qzio/qzio.h"

namespace qz {

class AlphaForSaving {
 public:
  AlphaForSaving() = default;
  AlphaForSaving(const AlphaForSaving&) = delete;
  AlphaForSaving& operator=(const AlphaForSaving&) = delete;
  ~AlphaForSaving() { release(); }

  // Points the 24-bit buffer at the picture's own colours and its alpha;
  // leaves it as it is for a picture without an alpha. False without memory
  // (the buffer is left as it was).
  bool attach(const Qz_Image* image, QZIO_ImageBuffer* buffer);
  // Puts the buffer back as it was and frees what attach made.
  void detach();

 private:
  void release();

  QZIO_ImageBuffer* buffer_ = nullptr;
  QZIO_ImageBuffer saved_{};
  QZIO_ImageBuffer* mask_ = nullptr;
  Qz_Plane colours_[3] = {};
};

}  // namespace qz
