// Row kernels of the trivial point modes: a scalar reference that follows
// each mode's formula, and a vector form that gives the same bytes for every
// input and setting on every vector unit it is built for; pointKernels() is
// the one for the best unit the processor has.
#pragma once

#include <cstdint>

#include "host/qz_export.h"

namespace qz::modes {

struct PointKernels {
  // dst = src >= threshold ? 255 - src : src, threshold 0..255 (0 inverts all).
  void (*invertFrom)(const uint8_t* src, uint8_t* dst, int32_t count, int32_t threshold);
  // dst = src >= level ? high : low, level 0..256 (256 gives low everywhere).
  void (*twoLevels)(const uint8_t* src, uint8_t* dst, int32_t count, int32_t level, uint8_t low, uint8_t high);
  // All three channels low where r + g + b < 3 * level, else high; level 0..256.
  void (*sumTwoLevels)(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t level,
                       uint8_t low, uint8_t high);
  const char* name;
};

QZ_EXPORT const PointKernels& scalarPointKernels();
// The vector form Highway's dispatch picks now.
QZ_EXPORT const PointKernels& pointKernels();

}  // namespace qz::modes
