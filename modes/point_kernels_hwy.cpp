// The vector form of the point modes' kernels (point_kernels.h), written
// once and built by Highway for every vector unit it knows; the best the
// processor has runs. A whole vector of bytes a step (an unsigned c >= t is
// max(c, t) == c), the channel sum in 16-bit lanes; the last bytes go
// through the same vectors on copies (row_lanes-inl.h).
#include <cstdint>
#include <cstring>

#include "modes/point_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modes/point_kernels_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "modes/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace qz::modes {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using DB = hn::ScalableTag<uint8_t>;
using VB = hn::Vec<DB>;

HWY_INLINE hn::Mask<DB> Qz__AtLeast(VB v, VB t) { return hn::Eq(hn::Max(v, t), v); }

void Qz__InvertFrom(const uint8_t* src, uint8_t* dst, int32_t count, int32_t threshold) {
  const DB db;
  const VB t = hn::Set(db, uint8_t(threshold));
  eachVector(&src, 1, &dst, 1, count, int32_t(hn::Lanes(db)),
             [&](const uint8_t* const* in, uint8_t* const* out, int32_t i) {
               const VB v = hn::LoadU(db, in[0] + i);
               hn::StoreU(hn::IfThenElse(Qz__AtLeast(v, t), hn::Not(v), v), db, out[0] + i);  // 255 - c is ~c
             });
}

void Qz__TwoLevels(const uint8_t* src, uint8_t* dst, int32_t count, int32_t level, uint8_t low, uint8_t high) {
  if (level > 255) {
    std::memset(dst, low, size_t(count));
    return;
  }
  const DB db;
  const VB t = hn::Set(db, uint8_t(level)), lows = hn::Set(db, low), highs = hn::Set(db, high);
  eachVector(&src, 1, &dst, 1, count, int32_t(hn::Lanes(db)),
             [&](const uint8_t* const* in, uint8_t* const* out, int32_t i) {
               hn::StoreU(hn::IfThenElse(Qz__AtLeast(hn::LoadU(db, in[0] + i), t), highs, lows), db, out[0] + i);
             });
}

void Qz__SumTwoLevels(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t level, uint8_t low,
                      uint8_t high) {
  // Sums and limit are at most 768: signed 16-bit lanes hold them.
  const wide::V limit = wide::splat(3 * level), lows = wide::splat(low), highs = wide::splat(high);
  eachVector(src, 3, dst, 3, count, int32_t(hn::Lanes(wide::D())),
             [&](const uint8_t* const* in, uint8_t* const* out, int32_t i) {
               const wide::V r = wide::load(in[0] + i), g = wide::load(in[1] + i), b = wide::load(in[2] + i);
               const wide::V v = hn::IfThenElse(hn::Add(hn::Add(r, g), b) < limit, lows, highs);
               for (int c = 0; c < 3; ++c) wide::store(out[c] + i, v);
             });
}

}  // namespace

const PointKernels* Qz__PointTable() {
  static const PointKernels table{Qz__InvertFrom, Qz__TwoLevels, Qz__SumTwoLevels, hwy::TargetName(HWY_TARGET)};
  return &table;
}

}  // namespace HWY_NAMESPACE
}  // namespace qz::modes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qz::modes {

HWY_EXPORT(Qz__PointTable);

// Asked again each time, so a test that narrows the targets gets its choice.
const PointKernels& pointKernels() { return *HWY_DYNAMIC_DISPATCH(Qz__PointTable)(); }

}  // namespace qz::modes
#endif
