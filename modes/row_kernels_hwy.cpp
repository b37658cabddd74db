// The vector forms of the row kernels (hsv_rows.h, row_combine.h), written
// once and built by Highway for every vector unit it knows; the best the
// processor has runs. Each runs whole vectors from the row's start and its
// last pixels through the same vectors on copies (row_lanes-inl.h).
//
// The HSV rows work in 16-bit lanes, one pixel a lane. Every division is
// exact: the two by a pixel's own value (saturation by V, hue by V - min) as
// restoring divisions a quotient bit at a time, those by 60 and 255 as
// multiplies whose high halves are exact over the ranges they meet.
//
// The combines work on bytes; the mean sums in 16-bit lanes (nine samples
// reach 2295) and divides as meanOfSamples divides, a multiplier taking the
// high half of its 16 x 16-bit product; the Rub product s b + 1 is at most
// 65026, and rubScale's shift of its 257-fold is the high half.
#include <cstdint>

#include "modes/hsv_rows.h"
#include "modes/row_combine.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modes/row_kernels_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "modes/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace qz::modes {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using wide::D;
using wide::M;
using wide::V;

// (x * v + 127) / 255: the product rounded to nearest.
HWY_INLINE V Qz__ScaleByValue(V x, V v) { return wide::div255(hn::Add(hn::Mul(x, v), wide::splat(127))); }

// a / d for a < 2^bits * d, d > 0, a < 65536: one quotient bit a step, from the top.
HWY_INLINE V Qz__Divide(V a, V d, int bits) {
  V q = hn::Zero(D());
  for (int bit = bits - 1; bit >= 0; --bit) {
    const V shifted = hn::ShiftLeftSame(d, bit);
    const M fits = wide::notAboveU(shifted, a);
    a = hn::Sub(a, hn::IfThenElseZero(fits, shifted));
    q = hn::Or(q, hn::IfThenElseZero(fits, wide::splat(1 << bit)));
  }
  return q;
}

// rgbToHsv: V the largest channel, S = (V - min) * 255 / V, H from the
// largest channel's neighbours, truncated toward zero, 0 for greys.
HWY_INLINE void Qz__ToHsv(V r, V g, V b, V& h, V& s, V& v) {
  const V zero = hn::Zero(D());
  v = hn::Max(hn::Max(r, g), b);
  const V delta = hn::Sub(v, hn::Min(hn::Min(r, g), b));
  const M grey = hn::Eq(delta, zero);
  s = hn::IfThenZeroElse(grey, Qz__Divide(hn::Mul(delta, wide::splat(255)), v, 8));
  const M redTop = hn::Eq(r, v);
  const M greenTop = hn::AndNot(redTop, hn::Eq(g, v));
  const V x = hn::IfThenElse(redTop, g, hn::IfThenElse(greenTop, b, r));
  const V y = hn::IfThenElse(redTop, b, hn::IfThenElse(greenTop, r, g));
  const V base = hn::IfThenElse(redTop, zero, hn::IfThenElse(greenTop, wide::splat(120), wide::splat(240)));
  const V difference = hn::Sub(x, y);
  // |x - y| <= delta, so the quotient is at most 60, below 2^6.
  const V q = Qz__Divide(hn::Mul(hn::Abs(difference), wide::splat(60)), hn::IfThenElse(grey, wide::splat(1), delta), 6);
  V hue = hn::Add(base, hn::IfThenElse(difference < zero, hn::Neg(q), q));
  hue = hn::Add(hue, hn::IfThenElseZero(hue < zero, wide::splat(360)));
  h = hn::IfThenZeroElse(grey, hue);
}

// hsvToRgb for 0 <= h < 360 and s, v in 0..255.
HWY_INLINE void Qz__ToRgb(V h, V s, V v, V& r, V& g, V& b) {
  V sector = hn::Zero(D());
  for (int k = 1; k <= 5; ++k)
    sector = hn::Add(sector, hn::IfThenElseZero(h > wide::splat(60 * k - 1), wide::splat(1)));
  const V rem = hn::Sub(h, hn::Mul(sector, wide::splat(60)));
  // (rem * 256) / 60 = (rem * 64) / 15 for rem < 60: the high half of its product with 4370.
  const V f = wide::mulHighU(hn::ShiftLeft<6>(rem), wide::splat(4370));
  const V full = wide::splat(255);
  const V p = Qz__ScaleByValue(hn::Sub(full, s), v);
  const V q = Qz__ScaleByValue(hn::Sub(full, wide::shiftRightU<8>(hn::Mul(f, s))), v);
  const V t = Qz__ScaleByValue(hn::Sub(full, wide::shiftRightU<8>(hn::Mul(hn::Sub(wide::splat(256), f), s))), v);
  M at[6];
  for (int k = 0; k < 6; ++k) at[k] = hn::Eq(sector, wide::splat(k));
  // Sectors 0..5: (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q).
  r = hn::IfThenElse(hn::Or(at[0], at[5]), v, hn::IfThenElse(at[1], q, hn::IfThenElse(hn::Or(at[2], at[3]), p, t)));
  g = hn::IfThenElse(at[0], t, hn::IfThenElse(hn::Or(at[1], at[2]), v, hn::IfThenElse(at[3], q, p)));
  b = hn::IfThenElse(hn::Or(at[0], at[1]), p, hn::IfThenElse(at[2], t, hn::IfThenElse(hn::Or(at[3], at[4]), v, q)));
}

// The complement pixel turned half way round the hue circle (an
// unsaturated white comes out white, as the conversion gives it anyway).
struct Qz__InvertBrightnessLanes {
  HWY_INLINE void operator()(V& r, V& g, V& b) const {
    const V full = wide::splat(255);
    V h, s, v;
    Qz__ToHsv(hn::Sub(full, r), hn::Sub(full, g), hn::Sub(full, b), h, s, v);
    h = hn::Add(h, wide::splat(180));
    h = hn::Sub(h, hn::IfThenElseZero(h > wide::splat(359), wide::splat(360)));
    Qz__ToRgb(h, s, v, r, g, b);
  }
};

struct Qz__SwapSVLanes {
  HWY_INLINE void operator()(V& r, V& g, V& b) const {
    V h, s, v;
    Qz__ToHsv(r, g, b, h, s, v);
    Qz__ToRgb(h, v, s, r, g, b);
  }
};

// The hue turned by `shift` degrees (-359..359) and the saturation scaled
// by (128 + gain) / 128, truncated toward zero and limited to 0..255 (s
// |gain| is at most 65025, an unsigned 16-bit product). A white left
// without saturation comes out white from the conversion itself.
struct Qz__ShiftHueSaturationLanes {
  V shift;
  int32_t gain;
  HWY_INLINE void operator()(V& r, V& g, V& b) const {
    const V zero = hn::Zero(D());
    V h, s, v;
    Qz__ToHsv(r, g, b, h, s, v);
    const V change = wide::shiftRightU<7>(hn::Mul(s, wide::splat(gain < 0 ? -gain : gain)));
    s = gain < 0 ? hn::Max(hn::Sub(s, change), zero) : hn::Min(hn::Add(s, change), wide::splat(255));
    h = hn::Add(h, shift);
    h = hn::Add(h, hn::IfThenElseZero(h < zero, wide::splat(360)));
    h = hn::Sub(h, hn::IfThenElseZero(h > wide::splat(359), wide::splat(360)));
    Qz__ToRgb(h, s, v, r, g, b);
  }
};

// A row of pixels through `pixels`, a vector of them a step.
template <class Pixels>
HWY_INLINE void Qz__HsvRows(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, Pixels pixels) {
  eachVector(src, 3, dst, 3, count, int32_t(hn::Lanes(D())),
             [&](const uint8_t* const* in, uint8_t* const* out, int32_t i) {
               V r = wide::load(in[0] + i), g = wide::load(in[1] + i), b = wide::load(in[2] + i);
               pixels(r, g, b);
               wide::store(out[0] + i, r);
               wide::store(out[1] + i, g);
               wide::store(out[2] + i, b);
             });
}

void Qz__InvertBrightness(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
  Qz__HsvRows(src, dst, count, Qz__InvertBrightnessLanes());
}

void Qz__SwapSV(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
  Qz__HsvRows(src, dst, count, Qz__SwapSVLanes());
}

void Qz__ShiftHueSaturation(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t hueShift,
                            int32_t gain) {
  // The lanes hold the turned hue and the scaled saturation only over these ranges.
  if (hueShift >= -359 && hueShift <= 359 && gain >= -255 && gain <= 255)
    Qz__HsvRows(src, dst, count, Qz__ShiftHueSaturationLanes{wide::splat(hueShift), gain});
  else
    shiftHueSaturationTail(src, dst, 0, count, hueShift, gain);
}

// The combines of bytes, a whole vector of them a step.
using DB = hn::ScalableTag<uint8_t>;
using VB = hn::Vec<DB>;

template <class Combine>
HWY_INLINE void Qz__FoldRows(const uint8_t* const* rows, int n, int32_t count, uint8_t* out, Combine combine) {
  const DB db;
  eachVector(rows, n, &out, 1, count, int32_t(hn::Lanes(db)),
             [&](const uint8_t* const* in, uint8_t* const* to, int32_t i) {
               VB v = hn::LoadU(db, in[0] + i);
               for (int j = 1; j < n; ++j) v = combine(v, hn::LoadU(db, in[j] + i));
               hn::StoreU(v, db, to[0] + i);
             });
}

void Qz__Darkest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  Qz__FoldRows(rows, n, count, out, [](VB a, VB b) { return hn::Min(a, b); });
}

void Qz__Lightest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  Qz__FoldRows(rows, n, count, out, [](VB a, VB b) { return hn::Max(a, b); });
}

// The mean in 16-bit lanes.
void Qz__Mean(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  // meanOfSamples: a shift for 2, 4 and 8 samples, else a multiplier.
  const int shift = n == 2 ? 1 : n == 4 ? 2 : n == 8 ? 3 : 0;
  const V multiplier = wide::splat(n == 3 ? 21845 : n == 5 ? 13107 : 7282);
  eachVector(rows, n, &out, 1, count, int32_t(hn::Lanes(D())),
             [&](const uint8_t* const* in, uint8_t* const* to, int32_t i) {
               V sum = hn::Zero(D());
               for (int j = 0; j < n; ++j) sum = hn::Add(sum, wide::load(in[j] + i));
               wide::store(to[0] + i, shift ? wide::shiftRightU(sum, shift) : wide::mulHighU(sum, multiplier));
             });
}

template <RubOp Op>
HWY_INLINE VB Qz__RubBytes(VB s, VB b) {
  if constexpr (Op == RubOp::Add) return hn::SaturatedAdd(s, b);
  if constexpr (Op == RubOp::Subtract) return hn::SaturatedSub(s, b);
  if constexpr (Op == RubOp::Darken) return hn::Min(s, b);
  if constexpr (Op == RubOp::Lighten) return hn::Max(s, b);
  if constexpr (Op == RubOp::Difference) return hn::Or(hn::SaturatedSub(s, b), hn::SaturatedSub(b, s));
  if constexpr (Op == RubOp::Or) return hn::Or(s, b);
  if constexpr (Op == RubOp::XOr) return hn::Xor(s, b);
  return b;
}

template <RubOp Op>
void Qz__RubRow(const uint8_t* s, const uint8_t* b, int32_t count, uint8_t* out) {
  const uint8_t* const in[2] = {s, b};
  if constexpr (Op == RubOp::Multiply) {
    eachVector(in, 2, &out, 1, count, int32_t(hn::Lanes(D())),
               [](const uint8_t* const* from, uint8_t* const* to, int32_t i) {
                 const V product = hn::Add(hn::Mul(wide::load(from[0] + i), wide::load(from[1] + i)), wide::splat(1));
                 wide::store(to[0] + i, wide::mulHighU(product, wide::splat(257)));
               });
  } else {
    const DB db;
    eachVector(in, 2, &out, 1, count, int32_t(hn::Lanes(db)),
               [db](const uint8_t* const* from, uint8_t* const* to, int32_t i) {
                 hn::StoreU(Qz__RubBytes<Op>(hn::LoadU(db, from[0] + i), hn::LoadU(db, from[1] + i)), db, to[0] + i);
               });
  }
}

}  // namespace

const HsvRowKernels* Qz__HsvRowTable() {
  static const HsvRowKernels table{Qz__InvertBrightness, Qz__SwapSV, Qz__ShiftHueSaturation,
                                   hwy::TargetName(HWY_TARGET)};
  return &table;
}

const CombineKernels* Qz__CombineTable() {
  static const CombineKernels table{
      Qz__Darkest,
      Qz__Lightest,
      Qz__Mean,
      {Qz__RubRow<RubOp::Add>, Qz__RubRow<RubOp::Subtract>, Qz__RubRow<RubOp::Multiply>, Qz__RubRow<RubOp::Darken>,
       Qz__RubRow<RubOp::Lighten>, Qz__RubRow<RubOp::Difference>, Qz__RubRow<RubOp::Or>, Qz__RubRow<RubOp::XOr>},
      hwy::TargetName(HWY_TARGET)};
  return &table;
}

}  // namespace HWY_NAMESPACE
}  // namespace qz::modes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qz::modes {

HWY_EXPORT(Qz__HsvRowTable);
HWY_EXPORT(Qz__CombineTable);

// Asked again each time, so a test that narrows the targets gets its choice.
const HsvRowKernels& hsvRowKernels() { return *HWY_DYNAMIC_DISPATCH(Qz__HsvRowTable)(); }
const CombineKernels& combineKernels() { return *HWY_DYNAMIC_DISPATCH(Qz__CombineTable)(); }

}  // namespace qz::modes
#endif
