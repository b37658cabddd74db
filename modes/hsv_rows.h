// Whole rows through the editor's HSV conversion (platform/hsv.h): the
// brightness inversion that keeps the hue, the exchange of saturation and
// value, and a turn of the hue with a change of saturation. One scalar
// form, pixel by pixel through the conversion itself, and a vector form
// (row_kernels_hwy.cpp) that gives the same bytes for every colour on every
// vector unit it is built for.
#pragma once

#include <cstdint>

#include "host/qz_export.h"

namespace qz::modes {

// dst[c][i] from src[0..2][i] (red, green, blue) for i = 0 .. count - 1.
using HsvRowKernel = void (*)(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count);

// The same with the hue turned by hueShift degrees (-359..359) and the
// saturation scaled by (128 + gain) / 128 (gain -255..255), as
// tonal::shiftHueSaturation has it.
using HueSaturationKernel = void (*)(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count,
                                     int32_t hueShift, int32_t gain);

struct HsvRowKernels {
  HsvRowKernel invertBrightness, swapSV;
  HueSaturationKernel shiftHueSaturation;
  const char* name;
};

QZ_EXPORT const HsvRowKernels& scalarHsvRowKernels();
// The vector form for the best vector unit the processor has (the one
// Highway's dispatch picks now).
QZ_EXPORT const HsvRowKernels& hsvRowKernels();

// The scalar forms from column `from` on.
void invertBrightnessTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count);
void swapSVTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count);
void shiftHueSaturationTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count,
                            int32_t hueShift, int32_t gain);

}  // namespace qz::modes
