// The HSV row kernels' scalar forms, pixel by pixel through the editor's
// conversion (the vector form: row_kernels_hwy.cpp).
#include "modes/hsv_rows.h"

#include "modes/point_tonal.h"
#include "platform/hsv.h"

namespace qz::modes {

// Complements each channel, then turns the hue by 180 degrees with gain 0 through
// tonal::shiftHueSaturation, so a column's bytes come from the same conversion the other kernels
// use; columns from..count-1, none when from >= count.
void invertBrightnessTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count) {
  for (int32_t i = from; i < count; ++i) {
    uint8_t out[3];
    tonal::shiftHueSaturation(255 - src[0][i], 255 - src[1][i], 255 - src[2][i], 180, 0, out);
    dst[0][i] = out[0], dst[1][i] = out[1], dst[2][i] = out[2];
  }
}

void swapSVTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count) {
  for (int32_t i = from; i < count; ++i) {
    const Hsv hsv = rgbToHsv(src[0][i], src[1][i], src[2][i]);
    uint8_t out[3];
    // Braced in the order h, v, s: the pixel's value becomes the saturation and its saturation the
    // value.
    hsvToRgb({hsv.h, hsv.v, hsv.s}, out);
    dst[0][i] = out[0], dst[1][i] = out[1], dst[2][i] = out[2];
  }
}

// The hue shift and gain go through to tonal::shiftHueSaturation unchanged for each column, so
// their ranges are the ones the header gives.
void shiftHueSaturationTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count,
                            int32_t hueShift, int32_t gain) {
  for (int32_t i = from; i < count; ++i) {
    uint8_t out[3];
    tonal::shiftHueSaturation(src[0][i], src[1][i], src[2][i], hueShift, gain, out);
    dst[0][i] = out[0], dst[1][i] = out[1], dst[2][i] = out[2];
  }
}

namespace {

// The whole-row scalar kernels are the tails started at column 0.
void Qz__InvertBrightness(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
  invertBrightnessTail(src, dst, 0, count);
}
void Qz__SwapSV(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) { swapSVTail(src, dst, 0, count); }

void Qz__ShiftHueSaturation(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t hueShift,
                            int32_t gain) {
  shiftHueSaturationTail(src, dst, 0, count, hueShift, gain);
}

// Brace order follows the fields of HsvRowKernels: invertBrightness, swapSV, shiftHueSaturation,
// then the name.
const HsvRowKernels kScalar{Qz__InvertBrightness, Qz__SwapSV, Qz__ShiftHueSaturation, "scalar"};

}  // namespace

// A reference to a namespace-scope constant, so it stays valid for the life of the program.
const HsvRowKernels& scalarHsvRowKernels() { return kScalar; }

}  // namespace qz::modes
