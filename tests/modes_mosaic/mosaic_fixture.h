// Pictures and layers the mosaic tests share.
#pragma once

#include "compositor/compositor_kit.h"

namespace mosaic {

// Colours that name their coordinates.
inline qztest::Rgb Coordinates(int32_t x, int32_t y) {
  return {uint8_t(10 * x + 3), uint8_t(17 * y + 1), uint8_t(x * y)};
}

using qztest::OpaqueLayer;

}  // namespace mosaic
