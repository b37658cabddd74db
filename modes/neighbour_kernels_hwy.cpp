// The vector forms of the neighbourhood kernels, written once over Highway
// and built for every instruction set it knows; the best the processor has
// is chosen at run time. Every byte is the scalar reference's: each loop
// runs whole vectors, the last one ending at the row's end; a row shorter
// than the vectors runs with narrower ones, one shorter than 128 bits with
// the scalar reference.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "modes/neighbour_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modes/neighbour_kernels_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#ifndef QZ_LOOP_BODY
// A loop's body written as a lambda, inlined into the loop however large.
#define QZ_LOOP_BODY __attribute__((always_inline))
#endif

HWY_BEFORE_NAMESPACE();
namespace qz::modes {
namespace HWY_NAMESPACE {
// Without a vector unit (Highway's one-lane fallback) the modes render with
// the scalar references.
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Runs body(i) over whole vectors of k outputs from 0, the last one moved
// back to end at `count` where count is no multiple of k (a row's last
// columns are not left to slow scalar code, however wide the vector): the
// outputs made twice come out the same, as each reads only inputs, never an
// output. Answers false, running nothing, for a row shorter than a vector.
// The bodies are lambdas marked QZ_LOOP_BODY, inlined however large.
template <class Body>
HWY_INLINE bool Cover(int32_t count, int32_t k, const Body& body) {
  if (count < k) return false;
  int32_t i = 0;
  for (; i + k <= count; i += k) body(i);
  if (i < count) body(count - k);
  return true;
}

// A row shorter than the full vectors runs with narrower ones
// (Kernels<...> of fewer lanes) rather than the scalar references.
template <class D16T>
struct Kernels {
  using D16 = D16T;
  using D8 = hn::Repartition<uint8_t, D16>;
  using DI16 = hn::RebindToSigned<D16>;
  using D32 = hn::Repartition<uint32_t, D16>;
  using DI32 = hn::Repartition<int32_t, D16>;
  using D64 = hn::Repartition<uint64_t, D16>;
  using D8H = hn::Rebind<uint8_t, D16>;  // as many bytes as 16-bit lanes
  using V8 = hn::Vec<D8>;
  using V16 = hn::Vec<D16>;
  using VI16 = hn::Vec<DI16>;
  using V32 = hn::Vec<D32>;
  using VI32 = hn::Vec<DI32>;

  // Lanes per vector of bytes, of 16-bit and of 32-bit values.
  static size_t Lanes8() { return hn::Lanes(D8()); }
  static size_t Lanes16() { return hn::Lanes(D16()); }
  static size_t Lanes32() { return hn::Lanes(D32()); }

  // Widening two 16-bit lanes into one 32-bit lane, and narrowing back, pair
  // lanes within each 128-bit block. Pixels come out in order when the
  // 64-bit groups of a wider vector are first spread (group k to slot 2k
  // for the first half, 2k + 1 for the second) or, after narrowing,
  // gathered back. A 128-bit vector has one block: nothing moves.
  template <bool kSpread>
  static HWY_INLINE V32 Regroup(V32 v) {
    constexpr size_t n = hn::MaxLanes(D32());
    if constexpr (n <= 4) {
      return v;
    } else {
      static constexpr std::array<int32_t, n> kOrder = [] {
        std::array<int32_t, n> order{};
        const size_t groups = n / 2;
        for (size_t g = 0; g < groups; ++g) {
          const size_t from = kSpread ? (g % 2 ? g / 2 + groups / 2 : g / 2)
                                      : (g < groups / 2 ? 2 * g : 2 * (g - groups / 2) + 1);
          order[2 * g] = int32_t(2 * from);
          order[2 * g + 1] = int32_t(2 * from + 1);
        }
        return order;
      }();
      return hn::TableLookupLanes(v, hn::SetTableIndices(D32(), kOrder.data()));
    }
  }

  template <bool kSpread, class V>
  static HWY_INLINE V RegroupAs(V v) {
    const hn::DFromV<V> d;
    return hn::BitCast(d, Regroup<kSpread>(hn::BitCast(D32(), v)));
  }

  static HWY_INLINE V16 Load8to16(const uint8_t* p) { return hn::PromoteTo(D16(), hn::LoadU(D8H(), p)); }

  // Lanes16() signed 16-bit values, limited to 0..255.
  static HWY_INLINE void Store16to8(uint8_t* p, VI16 v) { hn::StoreU(hn::DemoteTo(D8H(), v), D8H(), p); }
  static HWY_INLINE void Store16to8(uint8_t* p, V16 v) { Store16to8(p, hn::BitCast(DI16(), v)); }

  // Lanes16() signed 32-bit values (lo the first Lanes32()), limited to 0..255.
  static HWY_INLINE void Store32to8(uint8_t* p, VI32 lo, VI32 hi) {
    Store16to8(p, RegroupAs<false>(hn::ReorderDemote2To(DI16(), lo, hi)));
  }
  static HWY_INLINE void Store32to8(uint8_t* p, V32 lo, V32 hi) {
    Store32to8(p, hn::BitCast(DI32(), lo), hn::BitCast(DI32(), hi));
  }

  static HWY_INLINE void Widen16(V16 v, V32& lo, V32& hi) {
    lo = hn::PromoteTo(D32(), hn::LowerHalf(v));
    hi = hn::PromoteTo(D32(), hn::UpperHalf(hn::Half<D16>(), v));
  }

  static HWY_INLINE void WidenSigned16(VI16 v, VI32& lo, VI32& hi) {
    lo = hn::PromoteTo(DI32(), hn::LowerHalf(v));
    hi = hn::PromoteTo(DI32(), hn::UpperHalf(hn::Half<DI16>(), v));
  }

  // lo, hi += v * w in 32 bits, v and w below 2^15 (the product from its halves).
  static HWY_INLINE void MulAdd16to32(V16 v, V16 w, V32& lo, V32& hi) {
    const V16 ordered = RegroupAs<true>(v);
    const V16 low = hn::Mul(ordered, w), high = hn::MulHigh(ordered, w);
    lo = hn::Add(lo, hn::ZipLower(D32(), low, high));
    hi = hn::Add(hi, hn::ZipUpper(D32(), low, high));
  }

  static HWY_INLINE void MulAddSigned16to32(VI16 v, VI16 w, VI32& lo, VI32& hi) {
    const VI16 ordered = RegroupAs<true>(v);
    const VI16 low = hn::Mul(ordered, w), high = hn::MulHigh(ordered, w);
    lo = hn::Add(lo, hn::ZipLower(DI32(), low, high));
    hi = hn::Add(hi, hn::ZipUpper(DI32(), low, high));
  }

  // |a - b| of 16-bit lanes holding 0..255.
  static HWY_INLINE V16 AbsDiff16(V16 a, V16 b) { return hn::Sub(hn::Max(a, b), hn::Min(a, b)); }

  // floor(n / d) per 32-bit lane through the plan's multiplier.
  static HWY_INLINE V32 DivideLanes(V32 n, const Divide32& d) {
    if (d.shift < 0) return n;
    const V32 m = hn::Set(D32(), d.multiplier);
    const D64 d64;
    const auto even = hn::MulEven(n, m);
    const auto odd = hn::MulEven(hn::BitCast(D32(), hn::ShiftRight<32>(hn::BitCast(d64, n))), m);
    // The high halves of the products: the odd lanes' in place, the even ones' moved down.
    const V32 q = hn::OddEven(hn::BitCast(D32(), odd), hn::BitCast(D32(), hn::ShiftRight<32>(even)));
    return hn::ShiftRightSame(q, d.shift);
  }

  static void GaussianNarrow(const uint8_t* const* rows, int32_t left, int32_t inside, int32_t right, const GaussianPlan& p,
                      uint8_t* out) {
    const D16 d16;
    const int32_t k = int32_t(Lanes16());
    const int32_t r = p.radius, span = left + inside + right, count = span - 2 * r;
    thread_local std::vector<uint16_t> store;
    store.resize(size_t(r + 1) * size_t(span) + size_t(k));
    // Row j of terms at terms + j span (the thread's store found once, not in the loops).
    uint16_t* const terms = store.data();
    uint16_t* sums = terms + size_t(r) * size_t(span);  // the centre's terms are the sums
    const bool summed = Cover(inside, k, [&](int32_t i) QZ_LOOP_BODY {
      V16 acc = hn::Mul(Load8to16(rows[r] + i), hn::Set(d16, uint16_t(p.w[r])));
      for (int32_t j = 0; j < r; ++j) {
        const V16 pair = hn::Add(Load8to16(rows[j] + i), Load8to16(rows[2 * r - j] + i));
        acc = hn::Add(acc, hn::Mul(pair, hn::Set(d16, uint16_t(p.w[j]))));
      }
      hn::StoreU(acc, d16, sums + left + i);
    });
    for (int32_t i = 0; !summed && i < inside; ++i) {
      uint32_t s = 0;
      for (int32_t j = 0; j <= 2 * r; ++j) s += p.w[j] * rows[j][i];
      sums[left + i] = uint16_t(s);
    }
    std::fill(sums, sums + left, sums[left]);
    std::fill(sums + left + inside, sums + span, sums[left + inside - 1]);
    // Terms: (sum w[j]) >> log2 w[r], the product rebuilt from its halves.
    const int32_t shift = p.centreShift;
    for (int32_t j = 0; j < r; ++j) {
      uint16_t* t = terms + size_t(j) * size_t(span);
      const V16 w = hn::Set(d16, uint16_t(p.w[j]));
      const bool done = Cover(span, k, [&](int32_t c) QZ_LOOP_BODY {
        const V16 s = hn::LoadU(d16, sums + c);
        const V16 lo = hn::Mul(s, w), hi = hn::MulHigh(s, w);
        hn::StoreU(hn::Or(hn::ShiftLeftSame(hi, 16 - shift), hn::ShiftRightSame(lo, shift)), d16, t + c);
      });
      for (int32_t c = 0; !done && c < span; ++c) t[c] = uint16_t((uint32_t(sums[c]) * p.w[j]) >> shift);
    }
    const Divide16& byN = p.byNormaliser16;
    const bool done = Cover(count, k, [&](int32_t x) QZ_LOOP_BODY {
      V16 a = hn::Zero(d16);
      for (int32_t ii = 0; ii <= 2 * r; ++ii)
        a = hn::Add(a, hn::LoadU(d16, terms + size_t(std::min(ii, 2 * r - ii)) * size_t(span) + x + ii));
      if (byN.shift >= 0) a = hn::ShiftRightSame(hn::MulHigh(a, hn::Set(d16, byN.multiplier)), byN.shift);
      Store16to8(out + x, a);
    });
    for (int32_t x = 0; !done && x < count; ++x) {
      uint32_t a = 0;
      for (int32_t ii = 0; ii <= 2 * r; ++ii) a += terms[size_t(std::min(ii, 2 * r - ii)) * size_t(span) + size_t(x + ii)];
      out[x] = uint8_t(std::min<uint32_t>(a / p.normaliser, 255));
    }
  }

  static void GaussianRow(const uint8_t* const* rows, int32_t left, int32_t inside, int32_t right, const GaussianPlan& p,
                   uint8_t* out) {
    if (p.narrow) return GaussianNarrow(rows, left, inside, right, p, out);
    if (!p.byCentre.exact || !p.byNormaliser.exact)
      return scalarNeighbourKernels().gaussianRow(rows, left, inside, right, p, out);
    const D16 d16;
    const D32 d32;
    const int32_t k = int32_t(Lanes16()), k32 = int32_t(Lanes32());
    const int32_t r = p.radius, span = left + inside + right, count = span - 2 * r;
    thread_local std::vector<uint32_t> store;
    store.resize(size_t(r + 1) * size_t(span) + size_t(k));
    uint32_t* const terms = store.data();
    uint32_t* sums = terms + size_t(r) * size_t(span);
    const V32 centre = hn::Set(d32, p.w[r]);
    const bool summed = Cover(inside, k, [&](int32_t i) QZ_LOOP_BODY {
      V32 lo, hi;
      Widen16(Load8to16(rows[r] + i), lo, hi);
      lo = hn::Mul(lo, centre);
      hi = hn::Mul(hi, centre);
      for (int32_t j = 0; j < r; ++j) {
        const V16 pair = hn::Add(Load8to16(rows[j] + i), Load8to16(rows[2 * r - j] + i));
        MulAdd16to32(pair, hn::Set(d16, uint16_t(p.w[j])), lo, hi);
      }
      hn::StoreU(lo, d32, sums + left + i);
      hn::StoreU(hi, d32, sums + left + i + k32);
    });
    for (int32_t i = 0; !summed && i < inside; ++i) {
      uint32_t s = 0;
      for (int32_t j = 0; j <= 2 * r; ++j) s += p.w[j] * rows[j][i];
      sums[left + i] = s;
    }
    std::fill(sums, sums + left, sums[left]);
    std::fill(sums + left + inside, sums + span, sums[left + inside - 1]);
    for (int32_t j = 0; j < r; ++j) {
      uint32_t* t = terms + size_t(j) * size_t(span);
      const V32 w = hn::Set(d32, p.w[j]);
      const bool done = Cover(span, k32, [&](int32_t c) QZ_LOOP_BODY {
        const V32 n = hn::Mul(hn::LoadU(d32, sums + c), w);
        hn::StoreU(p.centreShift >= 0 ? hn::ShiftRightSame(n, p.centreShift) : DivideLanes(n, p.byCentre), d32, t + c);
      });
      for (int32_t c = 0; !done && c < span; ++c) t[c] = sums[c] * p.w[j] / p.centre;
    }
    const bool done = Cover(count, k, [&](int32_t x) QZ_LOOP_BODY {
      V32 a0 = hn::Zero(d32), a1 = hn::Zero(d32);
      for (int32_t ii = 0; ii <= 2 * r; ++ii) {
        const uint32_t* t = terms + size_t(std::min(ii, 2 * r - ii)) * size_t(span) + x + ii;
        a0 = hn::Add(a0, hn::LoadU(d32, t));
        a1 = hn::Add(a1, hn::LoadU(d32, t + k32));
      }
      Store32to8(out + x, DivideLanes(a0, p.byNormaliser), DivideLanes(a1, p.byNormaliser));
    });
    for (int32_t x = 0; !done && x < count; ++x) {
      uint32_t a = 0;
      for (int32_t ii = 0; ii <= 2 * r; ++ii) a += terms[size_t(std::min(ii, 2 * r - ii)) * size_t(span) + size_t(x + ii)];
      out[x] = uint8_t(std::min<uint32_t>(a / p.normaliser, 255));
    }
  }

  static void BinomialRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t count, uint8_t* out) {
    auto column = [&](int32_t at) {
      const V16 middle = Load8to16(b + at);
      return hn::Add(hn::Add(Load8to16(a + at), Load8to16(c + at)), hn::Add(middle, middle));
    };
    const bool done = Cover(count, int32_t(Lanes16()), [&](int32_t i) QZ_LOOP_BODY {
      const V16 m = column(i + 1);
      const V16 v = hn::Add(hn::Add(column(i), column(i + 2)), hn::Add(m, m));
      Store16to8(out + i, hn::ShiftRight<4>(v));
    });
    if (!done) scalarNeighbourKernels().binomialRow(a, b, c, count, out);
  }

  static void Median3Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t count, uint8_t* out) {
    const D8 d8;
    auto sort2 = [](V8& x, V8& y) {
      const V8 lo = hn::Min(x, y);
      y = hn::Max(x, y);
      x = lo;
    };
    const bool done = Cover(count, int32_t(Lanes8()), [&](int32_t i) QZ_LOOP_BODY {
      V8 p0 = hn::LoadU(d8, a + i), p1 = hn::LoadU(d8, a + i + 1), p2 = hn::LoadU(d8, a + i + 2);
      V8 p3 = hn::LoadU(d8, b + i), p4 = hn::LoadU(d8, b + i + 1), p5 = hn::LoadU(d8, b + i + 2);
      V8 p6 = hn::LoadU(d8, c + i), p7 = hn::LoadU(d8, c + i + 1), p8 = hn::LoadU(d8, c + i + 2);
      sort2(p1, p2), sort2(p4, p5), sort2(p7, p8);
      sort2(p0, p1), sort2(p3, p4), sort2(p6, p7);
      sort2(p1, p2), sort2(p4, p5), sort2(p7, p8);
      sort2(p0, p3), sort2(p5, p8), sort2(p4, p7);
      sort2(p3, p6), sort2(p1, p4), sort2(p2, p5);
      sort2(p4, p7), sort2(p4, p2), sort2(p6, p4);
      sort2(p4, p2);
      hn::StoreU(p4, d8, out + i);
    });
    if (!done) scalarNeighbourKernels().median3Row(a, b, c, count, out);
  }

  // The 32-bit sums of Lanes16() pixels (two vectors), signed when weighted.
  static HWY_INLINE void WideTapSums(const TapRows& t, int32_t i, VI32& lo, VI32& hi) {
    const DI32 d32;
    lo = hn::Zero(d32);
    hi = hn::Zero(d32);
    for (int32_t n = 0; n < t.taps; ++n) {
      const V16 v = Load8to16(t.src[n] + i);
      if (t.weight) {
        MulAddSigned16to32(hn::BitCast(DI16(), v), hn::Set(DI16(), int16_t(t.weight[n])), lo, hi);
      } else {
        V32 a, b;
        Widen16(v, a, b);
        lo = hn::Add(lo, hn::BitCast(d32, a));
        hi = hn::Add(hi, hn::BitCast(d32, b));
      }
    }
  }

  // A signed sum's quotient by the divisor, 0 where it would be negative
  // (the clamp takes it there anyway), as unsigned lanes.
  static HWY_INLINE V32 SignedQuotient(VI32 sum, const TapMeanPlan& p) {
    const VI32 magnitude = p.divisor > 0 ? sum : hn::Neg(sum);
    const VI32 positive = hn::IfThenElseZero(hn::Gt(magnitude, hn::Zero(DI32())), magnitude);
    return DivideLanes(hn::BitCast(D32(), positive), p.magnitudeDivide);
  }

  static void TapRow(const TapRows& t, const TapMeanPlan& p, int32_t count, uint8_t* out) {
    const int32_t k = int32_t(Lanes16());
    const bool recip16 = p.finish == TapFinish::Reciprocal15 && p.reciprocal * 2 <= 0xFFFF;
    const bool exact = p.finish == TapFinish::Reciprocal15 || (p.finish == TapFinish::Divide && p.unsignedDivide.exact) ||
                       (p.finish == TapFinish::SignedDivide && p.magnitudeDivide.exact);
    if (!exact || t.taps > 0xFFFF) return scalarNeighbourKernels().tapRow(t, p, count, out);
    const D16 d16;
    bool done;
    if (p.narrow && (p.finish != TapFinish::Reciprocal15 || recip16)) {
      done = Cover(count, k, [&](int32_t i) QZ_LOOP_BODY {
        V16 acc = hn::Zero(d16);
        if (t.weight)
          for (int32_t n = 0; n < t.taps; ++n)
            acc = hn::Add(acc, hn::Mul(Load8to16(t.src[n] + i), hn::Set(d16, uint16_t(t.weight[n]))));
        else
          for (int32_t n = 0; n < t.taps; ++n) acc = hn::Add(acc, Load8to16(t.src[n] + i));
        if (p.finish == TapFinish::Reciprocal15) {
          Store16to8(out + i, hn::MulHigh(acc, hn::Set(d16, uint16_t(p.reciprocal * 2))));
        } else if (p.finish == TapFinish::SignedDivide && (p.divisor == 1 || p.divisor == -1)) {
          Store16to8(out + i, p.divisor == 1 ? acc : hn::Sub(hn::Zero(d16), acc));
        } else if (p.finish == TapFinish::SignedDivide) {
          VI32 lo, hi;
          WidenSigned16(hn::BitCast(DI16(), acc), lo, hi);
          Store32to8(out + i, SignedQuotient(lo, p), SignedQuotient(hi, p));
        } else {
          V32 lo, hi;
          Widen16(acc, lo, hi);
          Store32to8(out + i, DivideLanes(lo, p.unsignedDivide), DivideLanes(hi, p.unsignedDivide));
        }
      });
    } else {
      done = Cover(count, k, [&](int32_t i) QZ_LOOP_BODY {
        VI32 lo, hi;
        WideTapSums(t, i, lo, hi);
        if (p.finish == TapFinish::Reciprocal15) {
          const VI32 rc = hn::Set(DI32(), int32_t(p.reciprocal));
          Store32to8(out + i, hn::ShiftRight<15>(hn::BitCast(D32(), hn::Mul(lo, rc))),
                     hn::ShiftRight<15>(hn::BitCast(D32(), hn::Mul(hi, rc))));
        } else if (p.finish == TapFinish::SignedDivide) {
          Store32to8(out + i, SignedQuotient(lo, p), SignedQuotient(hi, p));
        } else {
          Store32to8(out + i, DivideLanes(hn::BitCast(D32(), lo), p.unsignedDivide),
                     DivideLanes(hn::BitCast(D32(), hi), p.unsignedDivide));
        }
      });
    }
    if (!done) scalarNeighbourKernels().tapRow(t, p, count, out);
  }

  // The step sums in 16-bit lanes (at most 255 a step, 128 steps), their
  // products with the factor in 32 bits.
  static void ReliefRow(const ReliefRows& r, int32_t count, uint8_t* out) {
    const DI16 d16;
    const DI32 d32;
    const bool fits = r.steps <= 128 && r.factor >= -32768 && r.factor <= 32767 && r.bias >= -(1 << 24) &&
                      r.bias <= (1 << 24);
    if (!fits) return scalarNeighbourKernels().reliefRow(r, count, out);
    const VI32 bias = hn::Set(d32, r.bias);
    const VI16 factor = hn::Set(d16, int16_t(r.factor));
    const bool done = Cover(count, int32_t(Lanes16()), [&](int32_t i) QZ_LOOP_BODY {
      V16 sum = hn::Zero(D16());
      for (int32_t s = 0; s < r.steps; ++s) sum = hn::Add(sum, hn::Sub(Load8to16(r.light[s] + i), Load8to16(r.shade[s] + i)));
      VI32 lo = hn::Zero(d32), hi = hn::Zero(d32);
      MulAddSigned16to32(hn::BitCast(d16, sum), factor, lo, hi);
      lo = hn::Add(hn::ShiftRight<8>(lo), bias);
      hi = hn::Add(hn::ShiftRight<8>(hi), bias);
      if (r.base) {
        V32 baseLo, baseHi;
        Widen16(Load8to16(r.base + i), baseLo, baseHi);
        lo = hn::Add(lo, hn::BitCast(d32, baseLo));
        hi = hn::Add(hi, hn::BitCast(d32, baseHi));
      }
      Store32to8(out + i, lo, hi);
    });
    if (!done) scalarNeighbourKernels().reliefRow(r, count, out);
  }

  // The window's sum in 16-bit lanes (at most 255 (n^2 + 1) for n up to 15),
  // its product with 255 and quotient in 32.
  static void GlowRow(const uint8_t* const* rows, const uint8_t* own, const GlowPlan& p, int32_t count, uint8_t* out) {
    if (p.n > 15 || !p.divide.exact) return scalarNeighbourKernels().glowRow(rows, own, p, count, out);
    const V32 scale = hn::Set(D32(), 255u);
    const bool done = Cover(count, int32_t(Lanes16()), [&](int32_t i) QZ_LOOP_BODY {
      const V16 c = Load8to16(own + i);
      V16 sum = c;
      for (int32_t j = 0; j < p.n; ++j)
        for (int32_t x = 0; x < p.n; ++x) sum = hn::Add(sum, AbsDiff16(Load8to16(rows[j] + i + x), c));
      V32 lo, hi;
      Widen16(sum, lo, hi);
      Store32to8(out + i, DivideLanes(hn::Mul(lo, scale), p.divide), DivideLanes(hn::Mul(hi, scale), p.divide));
    });
    if (!done) scalarNeighbourKernels().glowRow(rows, own, p, count, out);
  }

  // Bytes throughout: a fade of 255 or more takes a ray to 0, which the
  // pixel's own sample never falls below.
  static void StarRow(const uint8_t* own, const uint8_t* const* rays, const int32_t* fades, int32_t steps, int32_t count,
               uint8_t* out) {
    const D8 d8;
    for (int32_t s = 0; s < steps; ++s)
      if (fades[s] < 0) return scalarNeighbourKernels().starRow(own, rays, fades, steps, count, out);
    const bool done = Cover(count, int32_t(Lanes8()), [&](int32_t i) QZ_LOOP_BODY {
      V8 result = hn::LoadU(d8, own + i);
      for (int32_t s = 0; s < steps; ++s) {
        const uint8_t* const* r = rays + 8 * s;
        const V8 a = hn::Max(hn::Max(hn::LoadU(d8, r[0] + i), hn::LoadU(d8, r[1] + i)),
                             hn::Max(hn::LoadU(d8, r[2] + i), hn::LoadU(d8, r[3] + i)));
        const V8 b = hn::Max(hn::Max(hn::LoadU(d8, r[4] + i), hn::LoadU(d8, r[5] + i)),
                             hn::Max(hn::LoadU(d8, r[6] + i), hn::LoadU(d8, r[7] + i)));
        result = hn::Max(result, hn::SaturatedSub(hn::Max(a, b), hn::Set(d8, uint8_t(std::min(fades[s], 255)))));
      }
      hn::StoreU(result, d8, out + i);
    });
    if (!done) scalarNeighbourKernels().starRow(own, rays, fades, steps, count, out);
  }

  // |m - c| > t as d >= t + 1 on bytes; thresholds outside 0..254 leave
  // every sample or replace every one.
  static void ReplaceBeyondRow(const uint8_t* own, const uint8_t* filtered, int32_t threshold, int32_t count, uint8_t* out) {
    const D8 d8;
    const int32_t k = int32_t(Lanes8());
    if (threshold < 0 || threshold > 254)
      return scalarNeighbourKernels().replaceBeyondRow(own, filtered, threshold, count, out);
    const V8 above = hn::Set(d8, uint8_t(threshold + 1));
    int32_t i = 0;
    for (; i + k <= count; i += k) {
      const V8 c = hn::LoadU(d8, own + i), m = hn::LoadU(d8, filtered + i);
      const V8 d = hn::Or(hn::SaturatedSub(m, c), hn::SaturatedSub(c, m));
      hn::StoreU(hn::IfThenElse(hn::Eq(hn::Max(d, above), d), m, c), d8, out + i);
    }
    if (i < count) scalarNeighbourKernels().replaceBeyondRow(own + i, filtered + i, threshold, count - i, out + i);
  }

  static void SlideColumns(uint32_t* sums, const uint8_t* entering, const uint8_t* leaving, int32_t count) {
    const D32 d32;
    const int32_t k = int32_t(Lanes16()), k32 = int32_t(Lanes32());
    int32_t i = 0;
    for (; i + k <= count; i += k) {
      V32 inLo, inHi, outLo, outHi;
      Widen16(Load8to16(entering + i), inLo, inHi);
      Widen16(Load8to16(leaving + i), outLo, outHi);
      hn::StoreU(hn::Add(hn::LoadU(d32, sums + i), hn::Sub(inLo, outLo)), d32, sums + i);
      hn::StoreU(hn::Add(hn::LoadU(d32, sums + i + k32), hn::Sub(inHi, outHi)), d32, sums + i + k32);
    }
    if (i < count) scalarNeighbourKernels().slideColumns(sums + i, entering + i, leaving + i, count - i);
  }

  static void WindowRow(const uint32_t* sums, int32_t taps, const Divide32& divide, int32_t count, uint8_t* out) {
    const D32 d32;
    const int32_t k32 = int32_t(Lanes32());
    if (!divide.exact) return scalarNeighbourKernels().windowRow(sums, taps, divide, count, out);
    const bool done = Cover(count, int32_t(Lanes16()), [&](int32_t i) QZ_LOOP_BODY {
      V32 lo = hn::Zero(d32), hi = hn::Zero(d32);
      for (int32_t t = 0; t < taps; ++t) {
        lo = hn::Add(lo, hn::LoadU(d32, sums + i + t));
        hi = hn::Add(hi, hn::LoadU(d32, sums + i + k32 + t));
      }
      Store32to8(out + i, DivideLanes(lo, divide), DivideLanes(hi, divide));
    });
    if (!done) scalarNeighbourKernels().windowRow(sums, taps, divide, count, out);
  }

  template <bool kMax>
  static HWY_INLINE V8 ExtremeOf(V8 a, V8 b) {
    if constexpr (kMax) return hn::Max(a, b);
    else return hn::Min(a, b);
  }

  template <bool kMax>
  static void ExtremeColumnsOf(const uint8_t* const* rows, int32_t n, int32_t count, uint8_t* out) {
    const D8 d8;
    const bool done = Cover(count, int32_t(Lanes8()), [&](int32_t i) QZ_LOOP_BODY {
      V8 v = hn::LoadU(d8, rows[0] + i);
      for (int32_t j = 1; j < n; ++j) v = ExtremeOf<kMax>(v, hn::LoadU(d8, rows[j] + i));
      hn::StoreU(v, d8, out + i);
    });
    if (!done) scalarNeighbourKernels().extremeColumns(rows, n, kMax, count, out);
  }

  static void ExtremeColumns(const uint8_t* const* rows, int32_t n, bool max, int32_t count, uint8_t* out) {
    if (max) ExtremeColumnsOf<true>(rows, n, count, out);
    else ExtremeColumnsOf<false>(rows, n, count, out);
  }

  // A window of up to kDirectTaps samples is read straight from the row. A
  // wider one first has its span doubled in place over a copy (element i
  // becomes the extreme of i .. i + 2 span - 1) until a few spans cover it;
  // the spans at 0, span, 2 span, ... and w - span then overlap to cover it.
  static constexpr int32_t kDirectTaps = 8;

  template <bool kMax>
  static void ExtremeWindowOf(const uint8_t* in, int32_t w, int32_t count, uint8_t* out) {
    const D8 d8;
    const int32_t k = int32_t(Lanes8());
    const uint8_t* from = in;
    int32_t span = 1;
    if (w > kDirectTaps) {
      thread_local std::vector<uint8_t> spans;
      const int32_t length = count + w - 1;
      spans.assign(in, in + length);
      uint8_t* m = spans.data();
      while (w > span * kDirectTaps) {
        const int32_t valid = length - 2 * span + 1;
        int32_t i = 0;
        for (; i + k <= valid; i += k)
          hn::StoreU(ExtremeOf<kMax>(hn::LoadU(d8, m + i), hn::LoadU(d8, m + i + span)), d8, m + i);
        for (; i < valid; ++i) m[i] = kMax ? std::max(m[i], m[i + span]) : std::min(m[i], m[i + span]);
        span *= 2;
      }
      from = m;
    }
    const int32_t lastTap = w - span;
    const bool done = Cover(count, k, [&](int32_t i) QZ_LOOP_BODY {
      V8 v = hn::LoadU(d8, from + i + lastTap);
      for (int32_t t = 0; t < lastTap; t += span) v = ExtremeOf<kMax>(v, hn::LoadU(d8, from + i + t));
      hn::StoreU(v, d8, out + i);
    });
    for (int32_t i = 0; !done && i < count; ++i) {
      uint8_t v = from[i + lastTap];
      for (int32_t t = 0; t < lastTap; t += span) v = kMax ? std::max(v, from[i + t]) : std::min(v, from[i + t]);
      out[i] = v;
    }
  }

  static void ExtremeWindow(const uint8_t* in, int32_t w, bool max, int32_t count, uint8_t* out) {
    if (max) ExtremeWindowOf<true>(in, w, count, out);
    else ExtremeWindowOf<false>(in, w, count, out);
  }
};

// The kernel sets of the full vectors, of 256 bits and of 128 (the same
// set where the full vectors are no wider).
using Full = Kernels<hn::ScalableTag<uint16_t>>;
using Mid = Kernels<hn::CappedTag<uint16_t, 16>>;
using Narrow = Kernels<hn::CappedTag<uint16_t, 8>>;

// Calls fn with the set of the widest vectors a row of `count` outputs
// fills (vectors of bytes or of 16-bit lanes, as the kernel works); a row
// too short for 128 bits goes to the narrow set, which leaves it to the
// scalar references.
template <bool kBytes, class Fn>
HWY_INLINE void ByWidth(int32_t count, const Fn& fn) {
  auto fills = [count](auto set) {
    return count >= int32_t(kBytes ? decltype(set)::Lanes8() : decltype(set)::Lanes16());
  };
  if (fills(Full())) return fn(Full());
  if constexpr (hn::MaxLanes(hn::ScalableTag<uint16_t>()) > 16) {
    if (fills(Mid())) return fn(Mid());
  }
  return fn(Narrow());
}

void GaussianRow(const uint8_t* const* rows, int32_t left, int32_t inside, int32_t right, const GaussianPlan& p,
                 uint8_t* out) {
  ByWidth<false>(left + inside + right - 2 * p.radius,
                 [&](auto set) { decltype(set)::GaussianRow(rows, left, inside, right, p, out); });
}

void BinomialRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t count, uint8_t* out) {
  ByWidth<false>(count, [&](auto set) { decltype(set)::BinomialRow(a, b, c, count, out); });
}

void Median3Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t count, uint8_t* out) {
  ByWidth<true>(count, [&](auto set) { decltype(set)::Median3Row(a, b, c, count, out); });
}

void TapRow(const TapRows& t, const TapMeanPlan& p, int32_t count, uint8_t* out) {
  ByWidth<false>(count, [&](auto set) { decltype(set)::TapRow(t, p, count, out); });
}

void ReliefRow(const ReliefRows& r, int32_t count, uint8_t* out) {
  ByWidth<false>(count, [&](auto set) { decltype(set)::ReliefRow(r, count, out); });
}

void GlowRow(const uint8_t* const* rows, const uint8_t* own, const GlowPlan& p, int32_t count, uint8_t* out) {
  ByWidth<false>(count, [&](auto set) { decltype(set)::GlowRow(rows, own, p, count, out); });
}

void StarRow(const uint8_t* own, const uint8_t* const* rays, const int32_t* fades, int32_t steps, int32_t count,
             uint8_t* out) {
  ByWidth<true>(count, [&](auto set) { decltype(set)::StarRow(own, rays, fades, steps, count, out); });
}

void ReplaceBeyondRow(const uint8_t* own, const uint8_t* filtered, int32_t threshold, int32_t count, uint8_t* out) {
  ByWidth<true>(count, [&](auto set) { decltype(set)::ReplaceBeyondRow(own, filtered, threshold, count, out); });
}

void SlideColumns(uint32_t* sums, const uint8_t* entering, const uint8_t* leaving, int32_t count) {
  ByWidth<false>(count, [&](auto set) { decltype(set)::SlideColumns(sums, entering, leaving, count); });
}

void WindowRow(const uint32_t* sums, int32_t taps, const Divide32& divide, int32_t count, uint8_t* out) {
  ByWidth<false>(count, [&](auto set) { decltype(set)::WindowRow(sums, taps, divide, count, out); });
}

void ExtremeColumns(const uint8_t* const* rows, int32_t n, bool max, int32_t count, uint8_t* out) {
  ByWidth<true>(count, [&](auto set) { decltype(set)::ExtremeColumns(rows, n, max, count, out); });
}

void ExtremeWindow(const uint8_t* in, int32_t w, bool max, int32_t count, uint8_t* out) {
  ByWidth<true>(count, [&](auto set) { decltype(set)::ExtremeWindow(in, w, max, count, out); });
}

}  // namespace

const NeighbourKernels* NeighbourTable() {
  static const NeighbourKernels kTable = {GaussianRow,      BinomialRow,  Median3Row, TapRow,
                                          ReliefRow,        GlowRow,      StarRow,    ReplaceBeyondRow,
                                          SlideColumns,     WindowRow,    ExtremeColumns,
                                          ExtremeWindow,    hwy::TargetName(HWY_TARGET)};
  return &kTable;
}
#else
const NeighbourKernels* NeighbourTable() { return &scalarNeighbourKernels(); }
#endif

}  // namespace HWY_NAMESPACE
}  // namespace qz::modes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qz::modes {

HWY_EXPORT(NeighbourTable);

const NeighbourKernels& neighbourKernels() { return *HWY_DYNAMIC_DISPATCH(NeighbourTable)(); }

}  // namespace qz::modes
#endif  // HWY_ONCE
