// A picture's own alpha kept through the steps that replace its pixels
// wholesale: an undo copy carries it, putting the copy back brings it
// back, and a fill makes the picture opaque.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/qz_image.h"

QZ_EXTERN_C_BEGIN
// A copy of the image's picture alpha, or none (none also without memory).
QZ_EXPORT Qz_Plane Qz__CopyPictureAlpha(const Qz_Image* image);
// Gives the document the alpha of `from` (an image of its size), or none
// when `from` has none; what shows follows at the next compositing. False
// without memory for it (the document keeps what it had).
QZ_EXPORT int32_t Qz__TakePictureAlpha(Qz_Image* document, const Qz_Image* from);
// Every pixel of the document's picture opaque (its pixels were replaced).
QZ_EXPORT void Qz__MakePictureOpaque(Qz_Image* document);
QZ_EXTERN_C_END

namespace qz {

// A pixel's own colour, from what shows there (`shown`: the layers laid
// over the picture's colour `under`) and how opaque it shows (`alpha`):
// the layers blend over the colour under them as if it were opaque, so the
// share of it that is still clear is taken back out, rounding to nearest.
// An uncovered or unchanged pixel keeps its own colour.
inline uint8_t colourFreedFromClear(uint8_t shown, uint8_t under, uint8_t alpha) {
  const int32_t change = int32_t(shown) - int32_t(under);
  if (change == 0 || alpha == 0) return under;
  const int32_t v = under + (change * 255 + (change > 0 ? alpha / 2 : -(alpha / 2))) / alpha;
  return uint8_t(std::clamp(v, 0, 255));
}

}  // namespace qz
