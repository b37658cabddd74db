// The Rub combiners' operations on one channel of the data below and of the
// layer's secondary picture, for the modes and for the row kernels that
// combine whole rows by them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qz::modes {

// The combiners' operations on s (the data below) and b (the picture).
// Thru shows the picture; Brightness scales all three channels at once by
// the picture's mean level (rubBrightnessLevel) and is not a channel op.
enum class RubOp : uint8_t { Add, Subtract, Multiply, Darken, Lighten, Difference, Or, XOr, Brightness, Thru };

// s * k / 255, truncated: ((x + 1) * 257) >> 16 is exact for products of two bytes.
constexpr int32_t rubScale(int32_t s, int32_t k) { return ((s * k + 1) * 257) >> 16; }

// The brightness a picture pixel lends: the mean of its channels, truncated.
constexpr int32_t rubBrightnessLevel(int32_t r, int32_t g, int32_t b) { return (r + g + b) / 3; }

// One channel of a combiner (Brightness: b is the level already).
constexpr uint8_t rubCombine(RubOp op, uint8_t s, uint8_t b) {
  switch (op) {
    case RubOp::Add: return uint8_t(std::min(255, s + b));
    case RubOp::Subtract: return uint8_t(std::max(0, s - b));
    case RubOp::Multiply:
    case RubOp::Brightness: return uint8_t(rubScale(s, b));
    case RubOp::Darken: return std::min(s, b);
    case RubOp::Lighten: return std::max(s, b);
    case RubOp::Difference: return uint8_t(s > b ? s - b : b - s);
    case RubOp::Or: return uint8_t(s | b);
    case RubOp::XOr: return uint8_t(s ^ b);
    case RubOp::Thru: return b;
  }
  return s;
}

}  // namespace qz::modes
