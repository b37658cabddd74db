// What the modes' vector kernels built by Highway share (row_kernels_hwy.cpp
// and others): a row run a whole vector a step with its last bytes through
// the same vector formula on copies, and bytes widened to 16-bit lanes (a
// vector of lanes, signed where differences need it, the bytes that fill
// it, and the unsigned operations the kernels' products and divisions by
// multiply take).
// Included once per vector unit after <hwy/foreach_target.h>, as Highway's
// per-target headers are: the guard flips with each target.
#if defined(QZ_MODES_ROW_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QZ_MODES_ROW_LANES_INL_H_
#undef QZ_MODES_ROW_LANES_INL_H_
#else
#define QZ_MODES_ROW_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace qz::modes {
namespace HWY_NAMESPACE {

// The most rows a kernel reads at once (the vision modes' nine samples).
inline constexpr int kMostRowsIn = 9;
inline constexpr int kMostRowsOut = 3;

// Whether any of the out rows shares a byte with any of the in rows, count bytes each.
HWY_INLINE bool rowsOverlap(const uint8_t* const* src, int nIn, uint8_t* const* dst, int nOut, int32_t count) {
  for (int c = 0; c < nOut; ++c)
    for (int j = 0; j < nIn; ++j) {
      const auto in = reinterpret_cast<uintptr_t>(src[j]), out = reinterpret_cast<uintptr_t>(dst[c]);
      if (in < out + uintptr_t(count) && out < in + uintptr_t(count)) return true;
    }
  return false;
}

// body(src, dst, i) writes dst[0..nOut)[i .. i + lanes) from
// src[0..nIn)[i .. i + lanes), each byte from the bytes at its own place.
// Runs it over the whole vectors of a row of count bytes and then over its
// last bytes, so that every byte comes from the one formula and nothing is
// read or written past the row: the row's last vector again where the out
// rows are apart from the in rows, else the last bytes on copies.
template <class Body>
HWY_INLINE void eachVector(const uint8_t* const* src, int nIn, uint8_t* const* dst, int nOut, int32_t count,
                           int32_t lanes, Body body) {
  int32_t i = 0;
  for (; i + lanes <= count; i += lanes) body(src, dst, i);
  if (i >= count) return;
  if (i > 0 && !rowsOverlap(src, nIn, dst, nOut, count)) {
    body(src, dst, count - lanes);
    return;
  }
  const size_t rest = std::min(size_t(count - i), size_t(HWY_MAX_BYTES));  // less than a vector
  uint8_t in[kMostRowsIn][HWY_MAX_BYTES], out[kMostRowsOut][HWY_MAX_BYTES];
  const uint8_t* inRows[kMostRowsIn] = {};
  uint8_t* outRows[kMostRowsOut] = {};
  for (int j = 0; j < nIn; ++j) {
    std::memcpy(in[j], src[j] + i, rest);
    std::memset(in[j] + rest, 0, sizeof in[j] - rest);
    inRows[j] = in[j];
  }
  for (int c = 0; c < nOut; ++c) outRows[c] = out[c];
  body(inRows, outRows, 0);
  for (int c = 0; c < nOut; ++c) std::memcpy(dst[c] + i, out[c], rest);
}

namespace wide {

namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<int16_t>;
using DU = hn::RebindToUnsigned<D>;
using D8 = hn::Rebind<uint8_t, D>;  // the bytes of one vector of lanes
using V = hn::Vec<D>;
using M = hn::Mask<D>;

HWY_INLINE V splat(int v) { return hn::Set(D(), int16_t(v)); }
HWY_INLINE V load(const uint8_t* p) { return hn::PromoteTo(D(), hn::LoadU(D8(), p)); }
// Narrowed with unsigned saturation: below 0 gives 0, above 255 gives 255.
HWY_INLINE void store(uint8_t* p, V v) { hn::StoreU(hn::DemoteTo(D8(), v), D8(), p); }

// The lanes taken as unsigned: a logical shift, the high half of the product, a <= b.
template <int kBits>
HWY_INLINE V shiftRightU(V v) {
  return hn::BitCast(D(), hn::ShiftRight<kBits>(hn::BitCast(DU(), v)));
}
HWY_INLINE V shiftRightU(V v, int bits) { return hn::BitCast(D(), hn::ShiftRightSame(hn::BitCast(DU(), v), bits)); }
HWY_INLINE V mulHighU(V a, V b) { return hn::BitCast(D(), hn::MulHigh(hn::BitCast(DU(), a), hn::BitCast(DU(), b))); }
HWY_INLINE M notAboveU(V a, V b) {
  const DU du;
  return hn::RebindMask(D(), hn::Eq(hn::SaturatedSub(hn::BitCast(du, a), hn::BitCast(du, b)), hn::Zero(du)));
}

// floor(x / 255) for every unsigned 16-bit x: (x * 0x8081) >> 23.
HWY_INLINE V div255(V x) { return shiftRightU<7>(mulHighU(x, splat(0x8081))); }

}  // namespace wide
}  // namespace HWY_NAMESPACE
}  // namespace qz::modes
HWY_AFTER_NAMESPACE();

#endif
