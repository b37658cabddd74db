// Whole rows through the editor's HSV conversion (platform/hsv.h): the
// brightness inversion that keeps the hue, the exchange of saturation and
// value, and a turn of the hue with a change of saturation. One scalar
// form, pixel by pixel through the conversion itself, and SSE2 and AVX2
// forms that give the same bytes for every colour; the widest the processor
// has is chosen once.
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
// The vector forms, or null where the processor lacks them.
QZ_EXPORT const HsvRowKernels* sse2HsvRowKernels();
QZ_EXPORT const HsvRowKernels* avx2HsvRowKernels();
// The widest form the processor has.
QZ_EXPORT const HsvRowKernels& hsvRowKernels();

// The scalar forms from column `from` on: the vector forms' last pixels.
void invertBrightnessTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count);
void swapSVTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count);
void shiftHueSaturationTail(const uint8_t* const src[3], uint8_t* const dst[3], int32_t from, int32_t count,
                            int32_t hueShift, int32_t gain);

}  // namespace qz::modes
