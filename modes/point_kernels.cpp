// The point modes' kernels' scalar reference (the vector form, which hands
// its last bytes to it: point_kernels_hwy.cpp).
#include "modes/point_kernels.h"

namespace qz::modes {
namespace {

void Qz__InvertFromScalar(const uint8_t* src, uint8_t* dst, int32_t count, int32_t threshold) {
  // With threshold 128, 200 becomes 55 and 100 stays 100; threshold 0 inverts every byte.
  for (int32_t i = 0; i < count; ++i) dst[i] = uint8_t(src[i] >= threshold ? 255 - src[i] : src[i]);
}

void Qz__TwoLevelsScalar(const uint8_t* src, uint8_t* dst, int32_t count, int32_t level, uint8_t low,
                         uint8_t high) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i] >= level ? high : low;
}

void Qz__SumTwoLevelsScalar(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t level,
                            uint8_t low, uint8_t high) {
  for (int32_t i = 0; i < count; ++i) {
    // The three bytes are added as int, so their sum of up to 765 does not wrap; for level 100, 99
    // + 100 + 100 = 299 is below 300 and gives low.
    const uint8_t v = src[0][i] + src[1][i] + src[2][i] < 3 * level ? low : high;
    dst[0][i] = dst[1][i] = dst[2][i] = v;
  }
}

// The entries must follow the order of the PointKernels fields.
const PointKernels kScalar = {Qz__InvertFromScalar, Qz__TwoLevelsScalar, Qz__SumTwoLevelsScalar, "scalar"};

}  // namespace

const PointKernels& scalarPointKernels() { return kScalar; }

}  // namespace qz::modes
