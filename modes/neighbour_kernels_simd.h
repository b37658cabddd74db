// The vector forms of the neighbourhood kernels, written once over a lane
// set L (the SSE2 and AVX2 ones in their own files, each compiled for its
// instruction set). Each loop does whole vectors and leaves the last
// columns to the scalar reference, so every byte is the reference's.
// Included only by those two files, after the lane set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "modes/neighbour_kernels.h"

namespace qz::modes::simd {

// The row pointers moved on by `by` samples, for the scalar reference to
// finish a row's last columns (kept per thread). Over L, as everything
// here, so each instruction set's file keeps its own copy.
template <class L>
const uint8_t* const* shiftedRows(const uint8_t* const* rows, int32_t n, int32_t by) {
  // The buffer is thread-local and reused, so the returned array stays valid only until the next
  // call on the same thread for the same L; a caller must pass it on before asking for a second
  // shift.
  thread_local std::vector<const uint8_t*> rest;
  rest.resize(size_t(n));
  // Each pointer moves on by the columns already done; with by = 48, rows[j] + 48 is where the
  // scalar tail picks up.
  for (int32_t j = 0; j < n; ++j) rest[size_t(j)] = rows[j] + by;
  return rest.data();
}

// floor(n / d) per 32-bit lane through the plan's multiplier.
template <class L>
typename L::V divideLanes(typename L::V n, const Divide32& d) {
  using V = typename L::V;
  // A plan with a negative shift leaves the lanes as they are.
  if (d.shift < 0) return n;
  const V m = L::set32(int32_t(d.multiplier));
  // mulU32 multiplies only the even 32-bit lanes (the low half of each 64-bit lane) into 64-bit
  // products; shifting n right by 32 brings the odd lanes into those positions.
  const V even = L::mulU32(n, m);
  const V odd = L::mulU32(L::srli64(n, 32), m);
  // The even products' high halves are shifted down into the even lanes, and the odd products'
  // high halves already sit in the odd lanes and are kept by the mask, so every lane holds floor(n
  // * m / 2^32); with m = 2^31, n = 10 gives 5 before the final shift.
  const V q = L::or_(L::srli64(even, 32), L::and_(odd, L::set64High()));
  return L::srl32(q, d.shift);
}

// Writes span - 2 r bytes: a vertical weighted sum over 2 r + 1 rows per inside column, the edge
// sums copied across the margins, then a horizontal pass over r + 1 rows of precomputed weighted
// terms, divided by the normaliser.
template <class L>
void gaussianRow(const uint8_t* const* rows, int32_t left, int32_t inside, int32_t right, const GaussianPlan& p,
                 uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k16;
  // For example left 2, inside 20, right 2 and r 2 give span 24 and count 20 outputs.
  const int32_t r = p.radius, span = left + inside + right, count = span - 2 * r;
  // The wide path divides through byCentre and byNormaliser in the vector loops, so it needs both
  // to be exact; the narrow path uses centreShift and byNormaliser16 instead.
  if (!p.narrow && (!p.byCentre.exact || !p.byNormaliser.exact))
    return scalarNeighbourKernels().gaussianRow(rows, left, inside, right, p, out);
  // The narrow path keeps every sum and term in 16-bit lanes.
  if (p.narrow) {
    thread_local std::vector<uint16_t> store;
    store.resize(size_t(r + 1) * size_t(span) + size_t(k));
    uint16_t* sums = store.data() + size_t(r) * size_t(span);  // the centre's terms are the sums
    int32_t i = 0;
    // Rows j and 2 r - j share the weight w[j], so their bytes are added first (at most 510) and
    // multiplied once.
    for (; i + k <= inside; i += k) {
      V acc = L::mullo16(L::load8to16(rows[r] + i), L::set16(int16_t(p.w[r])));
      for (int32_t j = 0; j < r; ++j) {
        const V pair = L::add16(L::load8to16(rows[j] + i), L::load8to16(rows[2 * r - j] + i));
        acc = L::add16(acc, L::mullo16(pair, L::set16(int16_t(p.w[j]))));
      }
      L::store(sums + left + i, acc);
    }
    // The scalar tail keeps the 16-bit truncation that the vector's wrapping mullo16 and add16
    // give.
    for (; i < inside; ++i) {
      uint32_t s = 0;
      for (int32_t j = 0; j <= 2 * r; ++j) s += p.w[j] * rows[j][i];
      sums[left + i] = uint16_t(s);
    }
    // The margins repeat the first and last inside sums; this reads sums[left + inside - 1], so
    // inside must be at least 1.
    std::fill(sums, sums + left, sums[left]);
    std::fill(sums + left + inside, sums + span, sums[left + inside - 1]);
    // Terms: (sum w[j]) >> log2 w[r], the product rebuilt from its halves.
    const int32_t shift = p.centreShift;
    for (int32_t j = 0; j < r; ++j) {
      uint16_t* t = store.data() + size_t(j) * size_t(span);
      const V w = L::set16(int16_t(p.w[j]));
      int32_t c = 0;
      for (; c + k <= span; c += k) {
        const V s = L::load(sums + c);
        // lo and hi are the low and high 16 bits of the 32-bit product; hi << (16 - shift) | lo >>
        // shift is bits shift .. shift + 15 of it. For example s = 300, w = 4, shift 2 gives 1200
        // >> 2 = 300.
        const V lo = L::mullo16(s, w), hi = L::mulhiU16(s, w);
        L::store(t + c, L::or_(L::sll16(hi, 16 - shift), L::srl16(lo, shift)));
      }
      for (; c < span; ++c) t[c] = uint16_t((uint32_t(sums[c]) * p.w[j]) >> shift);
    }
    const Divide16& byN = p.byNormaliser16;
    int32_t x = 0;
    // Tap ii reads term row min(ii, 2 r - ii), so the weights mirror: for r = 2 the rows are 0, 1,
    // 2, 1, 0, and row r holds the sums themselves.
    for (; x + k <= count; x += k) {
      V a = L::zero();
      for (int32_t ii = 0; ii <= 2 * r; ++ii)
        a = L::add16(a, L::load(store.data() + size_t(std::min(ii, 2 * r - ii)) * size_t(span) + x + ii));
      // A negative shift in the 16-bit plan leaves the sum undivided.
      if (byN.shift >= 0) a = L::srl16(L::mulhiU16(a, L::set16(int16_t(byN.multiplier))), byN.shift);
      L::store16to8(out + x, a);
    }
    for (; x < count; ++x) {
      uint32_t a = 0;
      for (int32_t ii = 0; ii <= 2 * r; ++ii) a += store[size_t(std::min(ii, 2 * r - ii)) * size_t(span) + size_t(x + ii)];
      // The tail divides by the normaliser directly and clamps at 255, as store16to8 does in the
      // vector loop.
      out[x] = uint8_t(std::min<uint32_t>(a / p.normaliser, 255));
    }
    return;
  }
  constexpr int32_t k32 = L::k32;
  thread_local std::vector<uint32_t> store;
  store.resize(size_t(r + 1) * size_t(span) + size_t(k));
  uint32_t* sums = store.data() + size_t(r) * size_t(span);
  int32_t i = 0;
  for (; i + k <= inside; i += k) {
    V lo, hi;
    // The centre row is widened to two k32-lane halves and multiplied by w[r] in 32 bits.
    L::widen16(L::load8to16(rows[r] + i), lo, hi);
    const V centre = L::set32(int32_t(p.w[r]));
    lo = L::mullo32(lo, centre);
    hi = L::mullo32(hi, centre);
    for (int32_t j = 0; j < r; ++j) {
      const V pair = L::add16(L::load8to16(rows[j] + i), L::load8to16(rows[2 * r - j] + i));
      // mulAdd16to32 rebuilds the full 32-bit pair-times-weight product from its 16-bit halves.
      L::mulAdd16to32(pair, int16_t(p.w[j]), lo, hi);
    }
    // lo holds the first k32 columns and hi the next k32.
    L::store(sums + left + i, lo);
    L::store(sums + left + i + k32, hi);
  }
  for (; i < inside; ++i) {
    uint32_t s = 0;
    for (int32_t j = 0; j <= 2 * r; ++j) s += p.w[j] * rows[j][i];
    sums[left + i] = s;
  }
  std::fill(sums, sums + left, sums[left]);
  std::fill(sums + left + inside, sums + span, sums[left + inside - 1]);
  for (int32_t j = 0; j < r; ++j) {
    uint32_t* t = store.data() + size_t(j) * size_t(span);
    const V w = L::set32(int32_t(p.w[j]));
    int32_t c = 0;
    for (; c + k32 <= span; c += k32) {
      const V n = L::mullo32(L::load(sums + c), w);
      // A non-negative centreShift divides by shifting, and any other centre goes through the
      // exact byCentre plan.
      L::store(t + c, p.centreShift >= 0 ? L::srl32(n, p.centreShift) : divideLanes<L>(n, p.byCentre));
    }
    // The tail divides by the centre directly, giving the same floor per term.
    for (; c < span; ++c) t[c] = sums[c] * p.w[j] / p.centre;
  }
  int32_t x = 0;
  for (; x + k <= count; x += k) {
    V a0 = L::zero(), a1 = L::zero();
    for (int32_t ii = 0; ii <= 2 * r; ++ii) {
      const uint32_t* t = store.data() + size_t(std::min(ii, 2 * r - ii)) * size_t(span) + x + ii;
      a0 = L::add32(a0, L::load(t));
      a1 = L::add32(a1, L::load(t + k32));
    }
    // Each half is divided separately, and store32to8 clamps the quotients to 0..255.
    L::store32to8(out + x, divideLanes<L>(a0, p.byNormaliser), divideLanes<L>(a1, p.byNormaliser));
  }
  for (; x < count; ++x) {
    uint32_t a = 0;
    for (int32_t ii = 0; ii <= 2 * r; ++ii) a += store[size_t(std::min(ii, 2 * r - ii)) * size_t(span) + size_t(x + ii)];
    out[x] = uint8_t(std::min<uint32_t>(a / p.normaliser, 255));
  }
}

// Applies the 3 x 3 kernel (1 2 1) by (1 2 1), totalling 16; output i reads columns i .. i + 2 of
// rows a, b, c, so each row needs count + 2 bytes.
template <class L>
void binomialRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k16;
  auto column = [&](int32_t at) {
    const V middle = L::load8to16(b + at);
    // a + 2 b + c is at most 1020, and the full weighted total at most 4080, which fits in 16-bit
    // lanes.
    return L::add16(L::add16(L::load8to16(a + at), L::load8to16(c + at)), L::add16(middle, middle));
  };
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    const V m = column(i + 1);
    const V v = L::add16(L::add16(column(i), column(i + 2)), L::add16(m, m));
    // Shifting by 4 divides by the weight total; nine samples of 100 sum to 1600, and 1600 >> 4
    // gives 100.
    L::store16to8(out + i, L::srl16(v, 4));
  }
  if (i < count) scalarNeighbourKernels().binomialRow(a + i, b + i, c + i, count - i, out + i);
}

// Takes the median of each 3 x 3 window with 19 compare-exchanges that leave it in p4; loads at i
// + 2 mean every row needs count + 2 bytes.
template <class L>
void median3Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k8;
  // After sort2, x holds the per-byte minimum and y the maximum.
  auto sort2 = [](V& x, V& y) {
    const V lo = L::minU8(x, y);
    y = L::maxU8(x, y);
    x = lo;
  };
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    V p0 = L::load(a + i), p1 = L::load(a + i + 1), p2 = L::load(a + i + 2);
    V p3 = L::load(b + i), p4 = L::load(b + i + 1), p5 = L::load(b + i + 2);
    V p6 = L::load(c + i), p7 = L::load(c + i + 1), p8 = L::load(c + i + 2);
    sort2(p1, p2), sort2(p4, p5), sort2(p7, p8);
    sort2(p0, p1), sort2(p3, p4), sort2(p6, p7);
    sort2(p1, p2), sort2(p4, p5), sort2(p7, p8);
    sort2(p0, p3), sort2(p5, p8), sort2(p4, p7);
    sort2(p3, p6), sort2(p1, p4), sort2(p2, p5);
    sort2(p4, p7), sort2(p4, p2), sort2(p6, p4);
    sort2(p4, p2);
    L::store(out + i, p4);
  }
  if (i < count) scalarNeighbourKernels().median3Row(a + i, b + i, c + i, count - i, out + i);
}

// The 32-bit sums of k16 pixels (two vectors of k32), signed when weighted.
template <class L>
void wideTapSums(const TapRows& t, int32_t i, typename L::V& lo, typename L::V& hi) {
  lo = L::zero();
  hi = L::zero();
  for (int32_t n = 0; n < t.taps; ++n) {
    const typename L::V v = L::load8to16(t.src[n] + i);
    // With weights, each sample is multiplied as a signed 16-bit value so negative weights give
    // negative 32-bit sums.
    if (t.weight) {
      L::mulAddSigned16to32(v, int16_t(t.weight[n]), lo, hi);
    } else {
      typename L::V a, b;
      L::widen16(v, a, b);
      lo = L::add32(lo, a);
      hi = L::add32(hi, b);
    }
  }
}

// A signed sum's quotient by the divisor, 0 where it would be negative
// (the clamp takes it there anyway), as unsigned lanes.
template <class L>
typename L::V signedQuotient(typename L::V sum, const TapMeanPlan& p) {
  using V = typename L::V;
  // For a negative divisor the sum is negated, so the magnitude plan divides as if both were
  // positive; for example, sum -9 with divisor -3 becomes 9.
  const V magnitude = p.divisor > 0 ? sum : L::sub32(L::zero(), sum);
  // cmpgt gives all-ones only where the lane is positive, so zero and negative lanes become 0
  // before the unsigned divide.
  const V positive = L::and_(magnitude, L::cmpgt32(magnitude, L::zero()));
  return divideLanes<L>(positive, p.magnitudeDivide);
}

template <class L>
void tapRow(const TapRows& t, const TapMeanPlan& p, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k16;
  // mulhiU16 by 2 * reciprocal gives (acc * 2 rec) >> 16, which equals (acc * rec) >> 15, but only
  // if 2 * reciprocal fits 16 bits; for example acc 200 with rec 16384 gives 100 either way.
  const bool recip16 = p.finish == TapFinish::Reciprocal15 && p.reciprocal * 2 <= 0xFFFF;
  // Any other finish, or a divide plan that is not exact, makes exact false and sends the whole
  // row to the scalar reference.
  const bool exact = p.finish == TapFinish::Reciprocal15 || (p.finish == TapFinish::Divide && p.unsignedDivide.exact) ||
                     (p.finish == TapFinish::SignedDivide && p.magnitudeDivide.exact);
  if (!exact || t.taps > 0xFFFF) return scalarNeighbourKernels().tapRow(t, p, count, out);
  int32_t i = 0;
  // The 16-bit path takes a Reciprocal15 finish only when its doubled reciprocal fits a lane.
  if (p.narrow && (p.finish != TapFinish::Reciprocal15 || recip16)) {
    for (; i + k <= count; i += k) {
      V acc = L::zero();
      // mullo16 keeps the low 16 bits, so a weighted sum wraps in the lane and is read back as
      // signed by widenSigned16 below.
      if (t.weight)
        for (int32_t n = 0; n < t.taps; ++n)
          acc = L::add16(acc, L::mullo16(L::load8to16(t.src[n] + i), L::set16(int16_t(t.weight[n]))));
      else
        for (int32_t n = 0; n < t.taps; ++n) acc = L::add16(acc, L::load8to16(t.src[n] + i));
      if (p.finish == TapFinish::Reciprocal15) {
        L::store16to8(out + i, L::mulhiU16(acc, L::set16(int16_t(p.reciprocal * 2))));
      } else if (p.finish == TapFinish::SignedDivide && (p.divisor == 1 || p.divisor == -1)) {
        // A divisor of 1 or -1 needs no divide; store16to8 clamps negatives to 0 and anything
        // above 255 to 255.
        L::store16to8(out + i, p.divisor == 1 ? acc : L::sub16(L::zero(), acc));
      } else {
        V lo, hi;
        if (p.finish == TapFinish::SignedDivide) {
          // Sign extension keeps negative 16-bit sums negative in 32 bits for signedQuotient.
          L::widenSigned16(acc, lo, hi);
          L::store32to8(out + i, signedQuotient<L>(lo, p), signedQuotient<L>(hi, p));
        } else {
          L::widen16(acc, lo, hi);
          L::store32to8(out + i, divideLanes<L>(lo, p.unsignedDivide), divideLanes<L>(hi, p.unsignedDivide));
        }
      }
    }
  } else {
    for (; i + k <= count; i += k) {
      V lo, hi;
      wideTapSums<L>(t, i, lo, hi);
      if (p.finish == TapFinish::Reciprocal15) {
        const V rc = L::set32(int32_t(p.reciprocal));
        // The low 32 bits of sum times reciprocal are shifted logically by 15, matching the 16-bit
        // path's quotient.
        L::store32to8(out + i, L::srl32(L::mullo32(lo, rc), 15), L::srl32(L::mullo32(hi, rc), 15));
      } else if (p.finish == TapFinish::SignedDivide) {
        L::store32to8(out + i, signedQuotient<L>(lo, p), signedQuotient<L>(hi, p));
      } else {
        L::store32to8(out + i, divideLanes<L>(lo, p.unsignedDivide), divideLanes<L>(hi, p.unsignedDivide));
      }
    }
  }
  // The tail gets the same weights and tap count with each source pointer moved past the done
  // columns.
  if (i < count) scalarNeighbourKernels().tapRow({shiftedRows<L>(t.src, t.taps, i), t.weight, t.taps}, p, count - i, out + i);
}

// The step sums in 16-bit lanes (at most 255 a step, 128 steps), their
// products with the factor in 32 bits.
template <class L>
void reliefRow(const ReliefRows& r, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k16;
  // 128 steps of byte differences stay within plus or minus 32640, a 16-bit lane; times a 16-bit
  // factor that stays under 2^30; after the shift by 8, plus a bias of at most 2^24, the total
  // still fits 32 bits.
  const bool fits = r.steps <= 128 && r.factor >= -32768 && r.factor <= 32767 && r.bias >= -(1 << 24) &&
                    r.bias <= (1 << 24);
  if (!fits) return scalarNeighbourKernels().reliefRow(r, count, out);
  const V bias = L::set32(r.bias);
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    V sum = L::zero();
    for (int32_t s = 0; s < r.steps; ++s)
      sum = L::add16(sum, L::sub16(L::load8to16(r.light[s] + i), L::load8to16(r.shade[s] + i)));
    V lo = L::zero(), hi = L::zero();
    L::mulAddSigned16to32(sum, int16_t(r.factor), lo, hi);
    // The arithmetic shift keeps the sign of the scaled sum.
    lo = L::add32(L::sra32(lo, 8), bias);
    hi = L::add32(L::sra32(hi, 8), bias);
    // The optional base row is widened and added before the clamp.
    if (r.base) {
      V baseLo, baseHi;
      L::widen16(L::load8to16(r.base + i), baseLo, baseHi);
      lo = L::add32(lo, baseLo);
      hi = L::add32(hi, baseHi);
    }
    L::store32to8(out + i, lo, hi);
  }
  if (i < count) {
    // The light and the shade rows lie apart: one array of both for the shift.
    thread_local std::vector<const uint8_t*> both;
    both.assign(r.light, r.light + r.steps);
    both.insert(both.end(), r.shade, r.shade + r.steps);
    const uint8_t* const* rest = shiftedRows<L>(both.data(), 2 * r.steps, i);
    ReliefRows tail = r;
    tail.base = r.base ? r.base + i : nullptr;
    tail.light = rest;
    tail.shade = rest + r.steps;
    scalarNeighbourKernels().reliefRow(tail, count - i, out + i);
  }
}

// The window's sum in 16-bit lanes (at most 255 (n^2 + 1) for n up to 15),
// its product with 255 and quotient in 32.
template <class L>
void glowRow(const uint8_t* const* rows, const uint8_t* own, const GlowPlan& p, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k16;
  // For n up to 15 the sum is at most 255 times 226, which is 57630 and fits an unsigned 16-bit
  // lane; a larger window or an inexact divide goes to the scalar reference.
  if (p.n > 15 || !p.divide.exact) return scalarNeighbourKernels().glowRow(rows, own, p, count, out);
  const V scale = L::set32(255);
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    const V c = L::load8to16(own + i);
    V sum = c;
    for (int32_t j = 0; j < p.n; ++j)
      for (int32_t x = 0; x < p.n; ++x) sum = L::add16(sum, L::absDiff16(L::load8to16(rows[j] + i + x), c));
    V lo, hi;
    L::widen16(sum, lo, hi);
    // The sums are widened first, since 57630 times 255 needs 32 bits.
    L::store32to8(out + i, divideLanes<L>(L::mullo32(lo, scale), p.divide),
                  divideLanes<L>(L::mullo32(hi, scale), p.divide));
  }
  if (i < count) scalarNeighbourKernels().glowRow(shiftedRows<L>(rows, p.n, i), own + i, p, count - i, out + i);
}

// Bytes throughout: a fade of 255 or more takes a ray to 0, which the
// pixel's own sample never falls below.
template <class L>
void starRow(const uint8_t* own, const uint8_t* const* rays, const int32_t* fades, int32_t steps, int32_t count,
             uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k8;
  // Any negative fade sends the whole row to the scalar reference.
  for (int32_t s = 0; s < steps; ++s)
    if (fades[s] < 0) return scalarNeighbourKernels().starRow(own, rays, fades, steps, count, out);
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    V result = L::load(own + i);
    for (int32_t s = 0; s < steps; ++s) {
      // Each step has eight rays, stored one after another from rays + 8 s.
      const uint8_t* const* r = rays + 8 * s;
      const V a = L::maxU8(L::maxU8(L::load(r[0] + i), L::load(r[1] + i)), L::maxU8(L::load(r[2] + i), L::load(r[3] + i)));
      const V b = L::maxU8(L::maxU8(L::load(r[4] + i), L::load(r[5] + i)), L::maxU8(L::load(r[6] + i), L::load(r[7] + i)));
      // The brightest of the eight ray samples has the fade taken off with byte saturation, so it
      // bottoms out at 0, and the result keeps the largest value over the pixel and all steps.
      result = L::maxU8(result, L::subsU8(L::maxU8(a, b), L::set8(uint8_t(std::min(fades[s], 255)))));
    }
    L::store(out + i, result);
  }
  // All 8 * steps ray pointers are moved on together for the tail.
  if (i < count) scalarNeighbourKernels().starRow(own + i, shiftedRows<L>(rays, 8 * steps, i), fades, steps, count - i, out + i);
}

// |m - c| > t as d >= t + 1 on bytes; thresholds outside 0..254 leave
// every sample or replace every one.
template <class L>
void replaceBeyondRow(const uint8_t* own, const uint8_t* filtered, int32_t threshold, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k8;
  if (threshold < 0 || threshold > 254)
    return scalarNeighbourKernels().replaceBeyondRow(own, filtered, threshold, count, out);
  // threshold + 1 is 1..255 here, so it fits a byte.
  const V above = L::set8(uint8_t(threshold + 1));
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    const V c = L::load(own + i), m = L::load(filtered + i);
    // One of the two saturating differences is always 0, so their OR is |m - c|.
    const V d = L::or_(L::subsU8(m, c), L::subsU8(c, m));
    // max(d, above) equals d exactly where d >= threshold + 1; with threshold 10, d = 11 is
    // replaced and d = 10 is kept.
    const V replace = L::cmpeq8(L::maxU8(d, above), d);
    L::store(out + i, L::or_(L::and_(replace, m), L::andnot(replace, c)));
  }
  if (i < count) scalarNeighbourKernels().replaceBeyondRow(own + i, filtered + i, threshold, count - i, out + i);
}

// Updates running column sums: each column adds its entering byte and subtracts its leaving byte
// in 32-bit lanes.
template <class L>
void slideColumns(uint32_t* sums, const uint8_t* entering, const uint8_t* leaving, int32_t count) {
  using V = typename L::V;
  constexpr int32_t k = L::k16, k32 = L::k32;
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    V inLo, inHi, outLo, outHi;
    L::widen16(L::load8to16(entering + i), inLo, inHi);
    L::widen16(L::load8to16(leaving + i), outLo, outHi);
    // The difference of widened bytes may be negative; the 32-bit add wraps modulo 2^32, which
    // gives the same result as the scalar update.
    L::store(sums + i, L::add32(L::load(sums + i), L::sub32(inLo, outLo)));
    L::store(sums + i + k32, L::add32(L::load(sums + i + k32), L::sub32(inHi, outHi)));
  }
  if (i < count) scalarNeighbourKernels().slideColumns(sums + i, entering + i, leaving + i, count - i);
}

// Each output is the sum of taps consecutive column sums starting at its own column, divided by
// the plan; sums must hold count + taps - 1 entries.
template <class L>
void windowRow(const uint32_t* sums, int32_t taps, const Divide32& divide, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k16, k32 = L::k32;
  if (!divide.exact) return scalarNeighbourKernels().windowRow(sums, taps, divide, count, out);
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    V lo = L::zero(), hi = L::zero();
    for (int32_t t = 0; t < taps; ++t) {
      // lo covers columns i .. i + k32 - 1 and hi the next k32, each shifted by tap t.
      lo = L::add32(lo, L::load(sums + i + t));
      hi = L::add32(hi, L::load(sums + i + k32 + t));
    }
    L::store32to8(out + i, divideLanes<L>(lo, divide), divideLanes<L>(hi, divide));
  }
  if (i < count) scalarNeighbourKernels().windowRow(sums + i, taps, divide, count - i, out + i);
}

// Max is fixed at compile time, so the choice between max and min costs nothing in the loops.
template <class L, bool Max>
typename L::V extremeOf(typename L::V a, typename L::V b) {
  return Max ? L::maxU8(a, b) : L::minU8(a, b);
}

// Takes the per-column max or min over n rows; rows[0] is always read, so n must be at least 1.
template <class L, bool Max>
void extremeColumnsOf(const uint8_t* const* rows, int32_t n, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k8;
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    V v = L::load(rows[0] + i);
    for (int32_t j = 1; j < n; ++j) v = extremeOf<L, Max>(v, L::load(rows[j] + i));
    L::store(out + i, v);
  }
  if (i < count) scalarNeighbourKernels().extremeColumns(shiftedRows<L>(rows, n, i), n, Max, count - i, out + i);
}

// Turns the run-time flag into one of the two compiled forms.
template <class L>
void extremeColumns(const uint8_t* const* rows, int32_t n, bool max, int32_t count, uint8_t* out) {
  if (max) extremeColumnsOf<L, true>(rows, n, count, out);
  else extremeColumnsOf<L, false>(rows, n, count, out);
}

// A window of up to kDirectTaps samples is read straight from the row. A
// wider one first has its span doubled in place over a copy (element i
// becomes the extreme of i .. i + 2 span - 1) until a few spans cover it;
// the spans at 0, span, 2 span, ... and w - span then overlap to cover it.
inline constexpr int32_t kDirectTaps = 8;

// Each of the count outputs is the max or min of w consecutive input bytes starting at its own
// column, so in must hold count + w - 1 bytes.
template <class L, bool Max>
void extremeWindowOf(const uint8_t* in, int32_t w, int32_t count, uint8_t* out) {
  using V = typename L::V;
  constexpr int32_t k = L::k8;
  const uint8_t* from = in;
  int32_t span = 1;
  if (w > kDirectTaps) {
    thread_local std::vector<uint8_t> spans;
    const int32_t length = count + w - 1;
    spans.assign(in, in + length);
    uint8_t* m = spans.data();
    // The span doubles until at most kDirectTaps spans cover w; for w = 20 it goes 1, 2, 4 and
    // stops, since 20 <= 32.
    while (w > span * kDirectTaps) {
      // Element i can take the wider span only while i + 2 span - 1 stays inside the copy, so
      // valid = length - 2 span + 1; later elements keep their narrower span and are never read.
      const int32_t valid = length - 2 * span + 1;
      int32_t i = 0;
      // Working in place forward is fine, because each step reads only at or beyond the position
      // it writes.
      for (; i + k <= valid; i += k) L::store(m + i, extremeOf<L, Max>(L::load(m + i), L::load(m + i + span)));
      for (; i < valid; ++i) m[i] = Max ? std::max(m[i], m[i + span]) : std::min(m[i], m[i + span]);
      span *= 2;
    }
    from = m;
  }
  // Taps sit at 0, span, 2 span, ... below lastTap, plus lastTap itself; for w = 20 and span 4
  // they are 0, 4, 8, 12, 16, covering 0 .. 19.
  const int32_t lastTap = w - span;
  int32_t i = 0;
  for (; i + k <= count; i += k) {
    V v = L::load(from + i + lastTap);
    for (int32_t t = 0; t < lastTap; t += span) v = extremeOf<L, Max>(v, L::load(from + i + t));
    L::store(out + i, v);
  }
  for (; i < count; ++i) {
    uint8_t v = from[i + lastTap];
    for (int32_t t = 0; t < lastTap; t += span) v = Max ? std::max(v, from[i + t]) : std::min(v, from[i + t]);
    out[i] = v;
  }
}

template <class L>
void extremeWindow(const uint8_t* in, int32_t w, bool max, int32_t count, uint8_t* out) {
  if (max) extremeWindowOf<L, true>(in, w, count, out);
  else extremeWindowOf<L, false>(in, w, count, out);
}

// The entries must follow the order of the NeighbourKernels fields, with the name last.
template <class L>
constexpr NeighbourKernels kernelTable(const char* name) {
  return {gaussianRow<L>, binomialRow<L>,   median3Row<L>, tapRow<L>, reliefRow<L>,
          glowRow<L>,     starRow<L>, replaceBeyondRow<L>, slideColumns<L>, windowRow<L>,
          extremeColumns<L>, extremeWindow<L>, name};
}

}  // namespace qz::modes::simd
