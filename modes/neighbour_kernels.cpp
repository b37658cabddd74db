// The neighbourhood kernels' plans and their scalar references (the vector
// forms and the choice between them in neighbour_kernels_hwy.cpp).
#include "modes/neighbour_kernels.h"

#include "modes/direction.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qz::modes {

Divide32 divide32(uint32_t divisor, uint32_t largestNumerator) {
  Divide32 d;
  // A divisor of 0 is treated as 1, and 1 keeps the defaults: shift -1, so operator() divides
  // directly.
  d.divisor = std::max<uint32_t>(divisor, 1);
  if (d.divisor == 1) return d;
  // The smallest shift whose multiplier is exact over the numerators; the
  // multiplier is rounded up, so its error e = m d - 2^s must keep n e < 2^s.
  for (int32_t shift = 0; shift < 32; ++shift) {
    // Worked case: divisor 3, largest numerator 765. At shift 0, m = ceil(2^32 / 3) = 1431655766
    // and error = 3m - 2^32 = 2. Since 765 * 2 < 2^32, shift 0 and that multiplier are taken.
    const uint64_t power = uint64_t(1) << (32 + shift);
    const uint64_t m = (power + d.divisor - 1) / d.divisor;
    // m only grows with the shift, so once it no longer fits 32 bits, no later shift can fit
    // either.
    if (m > 0xFFFFFFFFu) break;
    const uint64_t error = m * d.divisor - power;
    if (uint64_t(largestNumerator) * error < power) {
      d.multiplier = uint32_t(m);
      d.shift = shift;
      return d;
    }
  }
  d.exact = false;
  return d;
}

Divide16 divide16(uint32_t divisor, uint32_t largestNumerator) {
  Divide16 d;
  d.divisor = std::max<uint32_t>(divisor, 1);
  // Unlike Divide32, exact starts false here. A numerator above 16 bits returns inexact even for
  // divisor 1, and divisor 1 has to set exact itself.
  if (largestNumerator > 0xFFFF) return d;
  if (d.divisor == 1) {
    d.exact = true;
    return d;
  }
  for (int32_t shift = 0; shift < 16; ++shift) {
    const uint64_t power = uint64_t(1) << (16 + shift);
    const uint64_t m = (power + d.divisor - 1) / d.divisor;
    // The multiplier has to fit a 16-bit lane.
    if (m > 0xFFFF) break;
    const uint64_t error = m * d.divisor - power;
    if (uint64_t(largestNumerator) * error < power) {
      d.multiplier = uint16_t(m);
      d.shift = shift;
      d.exact = true;
      return d;
    }
  }
  return d;
}

GaussianPlan gaussianPlan(int32_t radius) {
  GaussianPlan p;
  // The range is 0..29 because w holds 2 * 29 + 1 = 59 weights.
  p.radius = std::clamp(radius, 0, 29);
  const int32_t r = p.radius;
  uint32_t sum = 0;
  for (int32_t j = 0; j <= 2 * r; ++j) {
    // Weights are squares of a triangle. Radius 1 gives d = 1, 2, 1, so w = 1, 4, 1, with sum 6
    // and centre 4. Radius 3 gives centre 16.
    const uint32_t d = uint32_t(std::min(j, 2 * r - j) + 1);
    p.w[j] = d * d;
    sum += p.w[j];
  }
  p.centre = p.w[r];
  p.normaliser = 0;
  // N is the sum of the floored terms for a column sum of `sum`. For radius 1 that is floor(6/4) +
  // floor(24/4) + floor(6/4) = 1 + 6 + 1 = 8.
  for (int32_t j = 0; j <= 2 * r; ++j) p.normaliser += uint32_t(uint64_t(p.w[j]) * sum / p.centre);
  // centreShift stays -1 unless the centre is a power of two; radius 1 gives 2 and radius 3 gives
  // 4.
  for (int32_t s = 0; s < 31; ++s)
    if (p.centre == 1u << s) p.centreShift = s;
  // The largest column sum, term and window sum (all samples 255).
  const uint32_t column = 255 * sum;
  uint32_t window = 0;
  for (int32_t j = 0; j <= 2 * r; ++j) window += uint32_t(uint64_t(column) * p.w[j] / p.centre);
  // The largest term numerator is column * centre, because the centre weight is the largest
  // weight.
  p.byCentre = divide32(p.centre, uint32_t(uint64_t(column) * p.centre));
  p.byNormaliser = divide32(p.normaliser, window);
  p.byNormaliser16 = divide16(p.normaliser, window);
  // For radius 1: column 1530, window 382 + 1530 + 382 = 2294, centreShift 2, and divide16(8,
  // 2294) finds multiplier 8192 with error 0, so narrow is true.
  p.narrow = column <= 0xFFFF && window <= 0xFFFF && p.centreShift >= 0 && p.byNormaliser16.exact;
  return p;
}

GlowPlan glowPlan(int32_t n, uint32_t divisor) {
  GlowPlan p;
  p.n = std::max(n, 1);
  p.divisor = std::max<uint32_t>(divisor, 1);
  // A pixel's sum is at most 255 + n*n*255, and times 255 that is this bound. When it passes 32
  // bits, the bound handed to divide32 is capped and exact is forced false.
  const uint64_t largest = uint64_t(p.n) * uint64_t(p.n) * 255 * 255 + 255 * 255;
  p.divide = divide32(p.divisor, uint32_t(std::min<uint64_t>(largest, 0xFFFFFFFFu)));
  if (largest > 0xFFFFFFFFu) p.divide.exact = false;
  return p;
}

TapMeanPlan tapMeanPlan(TapFinish finish, int32_t taps, int64_t weightMagnitude, int32_t divisor,
                        uint32_t reciprocal) {
  TapMeanPlan p;
  p.finish = finish;
  p.reciprocal = reciprocal;
  // unsignedDivide turns a negative divisor into 1, while magnitudeDivide uses |divisor|. A
  // negative weightMagnitude counts as 0, and the bound is capped at 0x7FFFFFFF.
  p.divisor = divisor == 0 ? 1 : divisor;
  const int64_t largest = 255 * std::max<int64_t>(weightMagnitude, 0);
  const uint32_t bound = uint32_t(std::min<int64_t>(largest, 0x7FFFFFFF));
  p.unsignedDivide = divide32(uint32_t(std::max(p.divisor, 1)), bound);
  // For nine plain taps, largest is 255 * 9 = 2295, so the plan is narrow for either finish.
  p.magnitudeDivide = divide32(uint32_t(std::abs(int64_t(p.divisor))), bound);
  // Plain sums are unsigned; weighted ones signed, so one bit less.
  p.narrow = finish == TapFinish::SignedDivide ? largest <= 0x7FFF : largest <= 0xFFFF;
  (void)taps;
  return p;
}

namespace {
// A per-thread free list. Each hold pops the back buffer, or makes a new one when the list is
// empty, so nested holds get distinct buffers and the list grows to the deepest nesting seen.
thread_local std::vector<std::unique_ptr<std::vector<uint8_t>>> tFreeScratch;
}  // namespace

ScratchBytes::ScratchBytes(size_t bytes) {
  if (!tFreeScratch.empty()) {
    buffer_ = std::move(tFreeScratch.back());
    tFreeScratch.pop_back();
  } else {
    buffer_ = std::make_unique<std::vector<uint8_t>>();
  }
  // resize only ever grows a buffer, so a reused buffer may be larger than the size asked for.
  if (buffer_->size() < bytes) buffer_->resize(bytes);
}

// The buffer goes back to the list of the thread that runs the destructor.
ScratchBytes::~ScratchBytes() { tFreeScratch.push_back(std::move(buffer_)); }

// Worked case: first 4, count 2, width 3. inFirst = inLast = 2, no left fill, inner = min(5, 2) -
// 4 + 1 = -1 so nothing is copied, and both outputs are row[2]. With first -2, count 5, width 3,
// the output is row[0], row[0], row[0..2].
void lineUpRow(const SourceRow& row, int32_t first, int32_t count, int32_t width, uint8_t* dst) {
  if (count <= 0) return;
  const int32_t last = first + count - 1;
  const int32_t inFirst = std::clamp(first, 0, width - 1), inLast = std::clamp(last, 0, width - 1);
  const uint8_t left = row[inFirst], right = row[inLast];
  int32_t i = 0;
  for (int32_t x = first; x < inFirst; ++x) dst[i++] = left;
  const int32_t from = std::max(first, inFirst), inner = std::min(last, inLast) - from + 1;
  if (inner > 0) {
    std::copy_n(row.from(from, inner), inner, dst + i);
    i += inner;
  }
  while (i < count) dst[i++] = right;
}

namespace {

// ---- scalar references ------------------------------------------------------

// The column sums (edges repeated), the terms divided one by one by the
// centre weight, the window sum divided by the normaliser: the formula as it
// stands, in unsigned 32-bit arithmetic.
void Qz__GaussianRowScalar(const uint8_t* const* rows, int32_t left, int32_t inside, int32_t right,
                           const GaussianPlan& p, uint8_t* out) {
  // Output x reads sums[x .. x + 2r], which gives span - 2r outputs.
  const int32_t r = p.radius, span = left + inside + right, count = span - 2 * r;
  // A thread_local buffer is reused across calls so that a row allocates only when it is wider
  // than before.
  thread_local std::vector<uint32_t> sums;
  sums.resize(size_t(span));
  for (int32_t i = 0; i < inside; ++i) {
    uint32_t s = 0;
    for (int32_t j = 0; j <= 2 * r; ++j) s += p.w[j] * rows[j][i];
    sums[size_t(left + i)] = s;
  }
  // The edge columns repeat the first and last inside sums, so inside has to be at least 1.
  std::fill(sums.begin(), sums.begin() + left, sums[size_t(left)]);
  std::fill(sums.begin() + left + inside, sums.end(), sums[size_t(left + inside - 1)]);
  for (int32_t x = 0; x < count; ++x) {
    uint32_t a = 0;
    // Each term is floored by the centre weight on its own before adding. The plan's normaliser is
    // built the same way.
    for (int32_t i = 0; i <= 2 * r; ++i) a += sums[size_t(x + i)] * p.w[i] / p.centre;
    out[x] = uint8_t(std::min<uint32_t>(a / p.normaliser, 255));
  }
}

void Qz__BinomialRowScalar(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t count,
                           uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    // The nine weights add up to 16, so >> 4 gives the weighted mean rounded down.
    const int32_t v = above[i] + 2 * above[i + 1] + above[i + 2] + 2 * (row[i] + 2 * row[i + 1] + row[i + 2]) +
                      below[i] + 2 * below[i + 1] + below[i + 2];
    out[i] = uint8_t(std::min(v >> 4, 255));
  }
}

// A compare-exchange that leaves a no larger than b.
inline void Qz__Sort2(uint8_t& a, uint8_t& b) {
  const uint8_t lo = std::min(a, b), hi = std::max(a, b);
  a = lo;
  b = hi;
}

void Qz__Median3RowScalar(const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t p0 = a[i], p1 = a[i + 1], p2 = a[i + 2], p3 = b[i], p4 = b[i + 1], p5 = b[i + 2], p6 = c[i],
            p7 = c[i + 1], p8 = c[i + 2];
    // Paeth's nineteen-exchange network.
    Qz__Sort2(p1, p2), Qz__Sort2(p4, p5), Qz__Sort2(p7, p8);
    Qz__Sort2(p0, p1), Qz__Sort2(p3, p4), Qz__Sort2(p6, p7);
    Qz__Sort2(p1, p2), Qz__Sort2(p4, p5), Qz__Sort2(p7, p8);
    Qz__Sort2(p0, p3), Qz__Sort2(p5, p8), Qz__Sort2(p4, p7);
    Qz__Sort2(p3, p6), Qz__Sort2(p1, p4), Qz__Sort2(p2, p5);
    Qz__Sort2(p4, p7), Qz__Sort2(p4, p2), Qz__Sort2(p6, p4);
    Qz__Sort2(p4, p2);
    // After the network, p4 holds the fifth smallest of the nine samples, which is the median.
    out[i] = p4;
  }
}

void Qz__TapRowScalar(const TapRows& t, const TapMeanPlan& p, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    int64_t sum = 0;
    // A 64-bit sum keeps large or negative weighted sums from overflowing before finishTapSum
    // clamps them.
    for (int32_t k = 0; k < t.taps; ++k) sum += int64_t(t.weight ? t.weight[k] : 1) * t.src[k][i];
    out[i] = finishTapSum(sum, p);
  }
}

void Qz__ReliefRowScalar(const ReliefRows& r, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t sum = 0;
    // Differences can be negative; reliefShade applies the base, bias and factor.
    for (int32_t s = 0; s < r.steps; ++s) sum += int32_t(r.light[s][i]) - int32_t(r.shade[s][i]);
    out[i] = reliefShade((r.base ? r.base[i] : 0) + r.bias, sum, r.factor);
  }
}

void Qz__GlowRowScalar(const uint8_t* const* rows, const uint8_t* own, const GlowPlan& p, int32_t count,
                       uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = own[i];
    int32_t sum = c;
    for (int32_t j = 0; j < p.n; ++j)
      for (int32_t k = 0; k < p.n; ++k) sum += std::abs(int32_t(rows[j][i + k]) - c);
    // With n = 1 the window is the pixel itself, so sum = c. With divisor 255 this gives c back.
    out[i] = uint8_t(std::min<int64_t>(int64_t(sum) * 255 / p.divisor, 255));
  }
}

void Qz__StarRowScalar(const uint8_t* own, const uint8_t* const* rays, const int32_t* fades, int32_t steps,
                       int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t result = own[i];
    for (int32_t s = 0; s < steps; ++s) {
      int32_t brightest = 0;
      // The eight rays of step s lie at indices 8s through 8s + 7.
      for (int32_t t = 0; t < 8; ++t) brightest = std::max(brightest, int32_t(rays[8 * s + t][i]));
      // result starts at own[i], so the output is never below the pixel's own sample.
      result = std::max(result, brightest - fades[s]);
    }
    out[i] = uint8_t(result);
  }
}

void Qz__ReplaceBeyondRowScalar(const uint8_t* own, const uint8_t* filtered, int32_t threshold, int32_t count,
                                 uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = own[i], m = filtered[i];
    // Strictly beyond the threshold: with threshold 0, any differing filtered sample replaces the
    // pixel's own.
    out[i] = uint8_t(std::abs(m - c) > threshold ? m : c);
  }
}

void Qz__SlideColumnsScalar(uint32_t* sums, const uint8_t* entering, const uint8_t* leaving, int32_t count) {
  // The uint32_t subtraction may wrap, but the sum is correct modulo 2^32, and the true value is
  // never negative.
  for (int32_t i = 0; i < count; ++i) sums[i] += uint32_t(entering[i]) - uint32_t(leaving[i]);
}

void Qz__WindowRowScalar(const uint32_t* sums, int32_t taps, const Divide32& divide, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t sum = 0;
    for (int32_t t = 0; t < taps; ++t) sum += sums[i + t];
    // The reference divides by divide.divisor directly rather than through the multiplier.
    out[i] = uint8_t(std::min<uint32_t>(sum / divide.divisor, 255));
  }
}

void Qz__ExtremeColumnsScalar(const uint8_t* const* rows, int32_t n, bool max, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t v = rows[0][i];
    // rows[0] seeds the result, so n has to be at least 1.
    for (int32_t j = 1; j < n; ++j) v = max ? std::max(v, rows[j][i]) : std::min(v, rows[j][i]);
    out[i] = v;
  }
}

void Qz__ExtremeWindowScalar(const uint8_t* in, int32_t w, bool max, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* window = in + i;
    // w has to be at least 1, or the window is empty.
    out[i] = max ? *std::max_element(window, window + w) : *std::min_element(window, window + w);
  }
}

// Aggregate initialization fills the members in declaration order, so this list has to follow the
// order of NeighbourKernels' function pointers.
const NeighbourKernels kScalar = {Qz__GaussianRowScalar,  Qz__BinomialRowScalar, Qz__Median3RowScalar,
                                  Qz__TapRowScalar,       Qz__ReliefRowScalar,   Qz__GlowRowScalar,
                                  Qz__StarRowScalar,      Qz__ReplaceBeyondRowScalar, Qz__SlideColumnsScalar,
                                  Qz__WindowRowScalar,    Qz__ExtremeColumnsScalar, Qz__ExtremeWindowScalar,
                                  "scalar"};

}  // namespace

// Every call returns the same static table.
const NeighbourKernels& scalarNeighbourKernels() { return kScalar; }

}  // namespace qz::modes
