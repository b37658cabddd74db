// The row kernels' entry points for one instruction set: whole vectors
// through the lane templates, the row's last pixels through the scalar
// forms. Included after hsv_lanes.h and combine_lanes.h, under the same
// target pragma, with L the lane operations of that set; `name` names the
// set in the kernel tables.
#pragma once

#include <cstdint>

#include "modes/hsv_rows.h"
#include "modes/row_combine.h"

namespace qz::modes {
namespace {

template <class L>
struct RowKernelEntries {
  using Hsv = HsvLanes<L>;
  using Combine = CombineLanes<L>;

  static void invertBrightness(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
    invertBrightnessTail(src, dst, Hsv::template rows<Hsv::invertBrightness>(src, dst, count), count);
  }
  static void swapSV(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
    swapSVTail(src, dst, Hsv::template rows<Hsv::swapSV>(src, dst, count), count);
  }
  static void shiftHueSaturation(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count,
                                 int32_t hueShift, int32_t gain) {
    // The lanes hold the turned hue and the scaled saturation only over these ranges.
    const bool inRange = hueShift >= -359 && hueShift <= 359 && gain >= -255 && gain <= 255;
    const int32_t done = inRange ? Hsv::shiftRows(src, dst, count, hueShift, gain) : 0;
    shiftHueSaturationTail(src, dst, done, count, hueShift, gain);
  }
  static void darkest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
    darkestTail(rows, n, Combine::darkest(rows, n, count, out), count, out);
  }
  static void lightest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
    lightestTail(rows, n, Combine::lightest(rows, n, count, out), count, out);
  }
  static void mean(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
    meanTail(rows, n, Combine::mean(rows, n, count, out), count, out);
  }

  template <RubOp Op>
  static void rub(const uint8_t* s, const uint8_t* b, int32_t count, uint8_t* out) {
    rubRowTail(Op, s, b, Combine::template rub<Op>(s, b, count, out), count, out);
  }

  static constexpr HsvRowKernels hsv(const char* name) {
    return {invertBrightness, swapSV, shiftHueSaturation, name};
  }
  static constexpr CombineKernels combine(const char* name) {
    return {darkest,
            lightest,
            mean,
            {rub<RubOp::Add>, rub<RubOp::Subtract>, rub<RubOp::Multiply>, rub<RubOp::Darken>, rub<RubOp::Lighten>,
             rub<RubOp::Difference>, rub<RubOp::Or>, rub<RubOp::XOr>},
            name};
  }
};

}  // namespace
}  // namespace qz::modes
