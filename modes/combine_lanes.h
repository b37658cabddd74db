// The row combines of row_combine.h on vectors of bytes: the darkest and
// the lightest byte by byte, the mean summed in 16-bit lanes (nine samples
// reach 2295) and divided as meanOfSamples divides, a multiplier taking the
// high half of its 16 x 16-bit product, and the Rub operations with
// saturating byte arithmetic (the product in 16-bit lanes: s b + 1 is at
// most 65026, and rubScale's shift of its 257-fold is the high half).
//
// Included by one source file per instruction set, after its target pragma,
// with L the lane operations of that set (see row_kernels_sse2.cpp).
// Nothing here has external linkage.
#pragma once

#include <cstdint>

#include "modes/rub_ops.h"

namespace qz::modes {
namespace {

template <class L>
struct CombineLanes {
  using B = typename L::Bytes;
  using V = typename L::V;

  // Each runs whole vectors from the row's start and answers how many
  // bytes it did; the scalar form does the rest.
  static inline int32_t darkest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
    int32_t i = 0;
    for (; i + L::kBytes <= count; i += L::kBytes) {
      B v = L::loadBytes(rows[0] + i);
      for (int j = 1; j < n; ++j) v = L::minBytes(v, L::loadBytes(rows[j] + i));
      L::storeBytes(out + i, v);
    }
    return i;
  }

  static inline int32_t lightest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
    int32_t i = 0;
    for (; i + L::kBytes <= count; i += L::kBytes) {
      B v = L::loadBytes(rows[0] + i);
      for (int j = 1; j < n; ++j) v = L::maxBytes(v, L::loadBytes(rows[j] + i));
      L::storeBytes(out + i, v);
    }
    return i;
  }

  static inline int32_t mean(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
    // meanOfSamples: a shift for 2, 4 and 8 samples, else a multiplier.
    const int shift = n == 2 ? 1 : n == 4 ? 2 : n == 8 ? 3 : 0;
    const V multiplier = L::set1(int16_t(n == 3 ? 21845 : n == 5 ? 13107 : 7282));
    auto divide = [&](V sum) { return shift ? L::shr(sum, shift) : L::mulhiu(sum, multiplier); };
    int32_t i = 0;
    for (; i + L::kBytes <= count; i += L::kBytes) {
      V lo = L::zero(), hi = L::zero();
      for (int j = 0; j < n; ++j) {
        const B v = L::loadBytes(rows[j] + i);
        lo = L::add(lo, L::widenLow(v));
        hi = L::add(hi, L::widenHigh(v));
      }
      L::storeBytes(out + i, L::narrow(divide(lo), divide(hi)));
    }
    return i;
  }

  static inline B rubOp(RubOp op, B s, B b) {
    switch (op) {
      case RubOp::Add: return L::addsBytes(s, b);
      case RubOp::Subtract: return L::subsBytes(s, b);
      case RubOp::Multiply: {
        const V one = L::set1(1), scale = L::set1(257);
        const V lo = L::mulhiu(L::add(L::mullo(L::widenLow(s), L::widenLow(b)), one), scale);
        const V hi = L::mulhiu(L::add(L::mullo(L::widenHigh(s), L::widenHigh(b)), one), scale);
        return L::narrow(lo, hi);
      }
      case RubOp::Darken: return L::minBytes(s, b);
      case RubOp::Lighten: return L::maxBytes(s, b);
      case RubOp::Difference: return L::orBytes(L::subsBytes(s, b), L::subsBytes(b, s));
      case RubOp::Or: return L::orBytes(s, b);
      case RubOp::XOr: return L::xorBytes(s, b);
      case RubOp::Brightness:
      case RubOp::Thru: break;
    }
    return b;
  }

  template <RubOp Op>
  static inline int32_t rub(const uint8_t* s, const uint8_t* b, int32_t count, uint8_t* out) {
    int32_t i = 0;
    for (; i + L::kBytes <= count; i += L::kBytes)
      L::storeBytes(out + i, rubOp(Op, L::loadBytes(s + i), L::loadBytes(b + i)));
    return i;
  }
};

}  // namespace
}  // namespace qz::modes
