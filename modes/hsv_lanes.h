// The HSV conversion of platform/hsv.h on vectors of 16-bit lanes, one pixel
// a lane, for the row kernels of hsv_rows.h. Every division is exact: the
// two by a pixel's own value (saturation by V, hue by V - min) as restoring
// divisions a quotient bit at a time, those by 60 and 255 as multiplies
// whose high halves are exact over the ranges they meet.
//
// Included by one source file per instruction set, after its target pragma,
// with L the lane operations of that set (see row_kernels_sse2.cpp). Nothing
// here has external linkage, so no code made for one set is shared with
// another.
#pragma once

#include <cstdint>

namespace qz::modes {
namespace {

#define QZ_LANES inline __attribute__((always_inline))

template <class L>
struct HsvLanes {
  using V = typename L::V;

  // mask ? a : b, lane by lane (mask lanes all ones or all zeros).
  static QZ_LANES V select(V mask, V a, V b) { return L::orv(L::andv(mask, a), L::andnot(mask, b)); }
  static QZ_LANES V splat(int v) { return L::set1(int16_t(v)); }

  // (x * v + 127) / 255: the product rounded to nearest. n / 255 is the high
  // half of n * 0x8081 shifted by 7 for every 16-bit n.
  static QZ_LANES V scaleByValue(V x, V v) {
    const V n = L::add(L::mullo(x, v), splat(127));
    return L::shr(L::mulhiu(n, L::set1(int16_t(0x8081))), 7);
  }

  // a / d for a < 2^bits * d, d > 0, a < 65536: one quotient bit a step,
  // from the top; the comparisons are unsigned.
  static QZ_LANES V divide(V a, V d, int bits) {
    V q = L::zero();
    for (int bit = bits - 1; bit >= 0; --bit) {
      const V shifted = L::shl(d, bit);
      const V fits = L::cmpeq(L::subsu(shifted, a), L::zero());  // shifted <= a
      a = L::sub(a, L::andv(fits, shifted));
      q = L::orv(q, L::andv(fits, splat(1 << bit)));
    }
    return q;
  }

  // rgbToHsv: V the largest channel, S = (V - min) * 255 / V, H from the
  // largest channel's neighbours, truncated toward zero, 0 for greys.
  static QZ_LANES void toHsv(V r, V g, V b, V& h, V& s, V& v) {
    v = L::max(L::max(r, g), b);
    const V delta = L::sub(v, L::min(L::min(r, g), b));
    const V grey = L::cmpeq(delta, L::zero());
    s = L::andnot(grey, divide(L::mullo(delta, splat(255)), v, 8));
    const V redTop = L::cmpeq(r, v);
    const V greenTop = L::andnot(redTop, L::cmpeq(g, v));
    const V x = select(redTop, g, select(greenTop, b, r));
    const V y = select(redTop, b, select(greenTop, r, g));
    const V base = select(redTop, L::zero(), select(greenTop, splat(120), splat(240)));
    const V difference = L::sub(x, y);
    const V negative = L::cmpgt(L::zero(), difference);
    const V magnitude = L::sub(L::xorv(difference, negative), negative);
    // |x - y| <= delta, so the quotient is at most 60, below 2^6.
    const V q = divide(L::mullo(magnitude, splat(60)), select(grey, splat(1), delta), 6);
    V hue = L::add(base, L::sub(L::xorv(q, negative), negative));
    hue = L::add(hue, L::andv(L::cmpgt(L::zero(), hue), splat(360)));
    h = L::andnot(grey, hue);
  }

  // hsvToRgb for 0 <= h < 360 and s, v in 0..255.
  static QZ_LANES void toRgb(V h, V s, V v, V& r, V& g, V& b) {
    V sector = L::zero();
    for (int k = 1; k <= 5; ++k) sector = L::sub(sector, L::cmpgt(h, splat(60 * k - 1)));
    const V rem = L::sub(h, L::mullo(sector, splat(60)));
    // (rem * 256) / 60 = (rem * 64) / 15 for rem < 60: the high half of its product with 4370.
    const V f = L::mulhiu(L::shl(rem, 6), splat(4370));
    const V full = splat(255);
    const V p = scaleByValue(L::sub(full, s), v);
    const V q = scaleByValue(L::sub(full, L::shr(L::mullo(f, s), 8)), v);
    const V t = scaleByValue(L::sub(full, L::shr(L::mullo(L::sub(splat(256), f), s), 8)), v);
    V at[6];
    for (int k = 0; k < 6; ++k) at[k] = L::cmpeq(sector, splat(k));
    // Sectors 0..5: (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q).
    r = L::orv(L::orv(L::andv(L::orv(at[0], at[5]), v), L::andv(at[1], q)),
               L::orv(L::andv(L::orv(at[2], at[3]), p), L::andv(at[4], t)));
    g = L::orv(L::orv(L::andv(at[0], t), L::andv(L::orv(at[1], at[2]), v)),
               L::orv(L::andv(at[3], q), L::andv(L::orv(at[4], at[5]), p)));
    b = L::orv(L::orv(L::andv(L::orv(at[0], at[1]), p), L::andv(at[2], t)),
               L::orv(L::andv(L::orv(at[3], at[4]), v), L::andv(at[5], q)));
  }

  // The complement pixel turned half way round the hue circle (an
  // unsaturated white comes out white, as the conversion gives it anyway).
  static QZ_LANES void invertBrightness(V& r, V& g, V& b) {
    const V full = splat(255);
    V h, s, v;
    toHsv(L::sub(full, r), L::sub(full, g), L::sub(full, b), h, s, v);
    h = L::add(h, splat(180));
    h = L::sub(h, L::andv(L::cmpgt(h, splat(359)), splat(360)));
    toRgb(h, s, v, r, g, b);
  }

  static QZ_LANES void swapSV(V& r, V& g, V& b) {
    V h, s, v;
    toHsv(r, g, b, h, s, v);
    toRgb(h, v, s, r, g, b);
  }

  // The hue turned by `shift` degrees (-359..359) and the saturation scaled
  // by (128 + gain) / 128, truncated toward zero and limited to 0..255 (s
  // |gain| is at most 65025, an unsigned 16-bit product). A white left
  // without saturation comes out white from toRgb itself.
  static QZ_LANES void shiftHueSaturation(V& r, V& g, V& b, V shift, int32_t gain) {
    V h, s, v;
    toHsv(r, g, b, h, s, v);
    const V change = L::shr(L::mullo(s, splat(gain < 0 ? -gain : gain)), 7);
    s = gain < 0 ? L::subsu(s, change) : L::min(L::add(s, change), splat(255));
    h = L::add(h, shift);
    h = L::add(h, L::andv(L::cmpgt(L::zero(), h), splat(360)));
    h = L::sub(h, L::andv(L::cmpgt(h, splat(359)), splat(360)));
    toRgb(h, s, v, r, g, b);
  }

  static QZ_LANES int32_t shiftRows(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count,
                                    int32_t hueShift, int32_t gain) {
    const V shift = splat(hueShift);
    int32_t i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
      V r = L::load(src[0] + i), g = L::load(src[1] + i), b = L::load(src[2] + i);
      shiftHueSaturation(r, g, b, shift, gain);
      L::store(dst[0] + i, r);
      L::store(dst[1] + i, g);
      L::store(dst[2] + i, b);
    }
    return i;
  }

  template <void (*Pixels)(V&, V&, V&)>
  static QZ_LANES int32_t rows(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
    int32_t i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
      V r = L::load(src[0] + i), g = L::load(src[1] + i), b = L::load(src[2] + i);
      Pixels(r, g, b);
      L::store(dst[0] + i, r);
      L::store(dst[1] + i, g);
      L::store(dst[2] + i, b);
    }
    return i;
  }
};

#undef QZ_LANES

}  // namespace
}  // namespace qz::modes
