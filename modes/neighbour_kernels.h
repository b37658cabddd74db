// Row kernels of the neighbourhood modes (the Gaussian and box blurs, the
// directional blurs, the convolution and the reliefs, the rank filters and
// the largest and smallest of a window,
// glow edges, stellate): each reads rows of samples the caller has lined up
// (row pointers whose element i is the sample for output pixel i, edges
// already settled) and writes one output row. Every kernel has a scalar
// reference that computes its formula literally; the vector forms give the
// same bytes, one for each instruction set, the processor's best chosen as
// the modes render.
// Integer arithmetic only: divisions by a divisor fixed for a render become
// a multiplication and a shift proven exact over the numerators the kernel
// can meet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/qz_export.h"
#include "modes/mode_fetch.h"

namespace qz::modes {

// floor(n / d) as (n * multiplier) >> (32 + shift) for every n up to the
// largest numerator it was made for (exact: n * error < 2^(32 + shift)).
// A divisor of 1 has shift -1 and multiplier 0: the numerator itself.
struct Divide32 {
  uint32_t multiplier = 0;
  int32_t shift = -1;
  uint32_t divisor = 1;
  bool exact = true;  // false: no multiplier serves; the kernels divide
  uint32_t operator()(uint32_t n) const {
    if (shift < 0) return n / divisor;
    return uint32_t((uint64_t(n) * multiplier) >> (32 + shift));
  }
};
QZ_EXPORT Divide32 divide32(uint32_t divisor, uint32_t largestNumerator);

// The same within 16 bits: (n * multiplier) >> (16 + shift) for n < 2^16.
struct Divide16 {
  uint16_t multiplier = 0;
  int32_t shift = -1;
  uint32_t divisor = 1;
  bool exact = false;
};
QZ_EXPORT Divide16 divide16(uint32_t divisor, uint32_t largestNumerator);

// The Gaussian blur's general pass for one radius (0..29): w[j] the weights,
// the terms floor(sum * w[j] / w[r]) divided by the centre weight and the
// window sum by the normaliser N. narrow: every sum fits 16 bits and the
// centre weight is a power of two (radii 1 and 3), so the vector forms work
// on 16-bit lanes throughout.
struct GaussianPlan {
  int32_t radius = 0;
  uint32_t w[59] = {};
  uint32_t centre = 1, normaliser = 1;
  int32_t centreShift = -1;  // log2 of the centre weight when it is a power of two
  Divide32 byCentre, byNormaliser;
  Divide16 byNormaliser16;
  bool narrow = false;
};
QZ_EXPORT GaussianPlan gaussianPlan(int32_t radius);

// Taps of a directional blur or a convolution, lined up: src[t][i] is tap
// t's sample for output pixel i.
struct TapRows {
  const uint8_t* const* src = nullptr;
  const int32_t* weight = nullptr;  // per tap; null: every weight is 1
  int32_t taps = 0;
};

// How a tap sum becomes the output: (sum * reciprocal) >> 15 (the cross
// blur's 15-bit reciprocal), floor(sum / divisor), or for a signed sum the
// quotient truncated toward zero; each limited to 0..255.
enum class TapFinish : uint8_t { Reciprocal15, Divide, SignedDivide };
struct TapMeanPlan {
  TapFinish finish = TapFinish::Divide;
  uint32_t reciprocal = 0;
  int32_t divisor = 1;
  Divide32 unsignedDivide;  // for Divide: floor(sum / divisor)
  Divide32 magnitudeDivide;  // for SignedDivide: floor(|sum| / |divisor|)
  bool narrow = false;  // every sum and partial sum fits 16 bits (signed for weights)
};
// The plan for `taps` samples whose weights' magnitudes add up to
// weightMagnitude (the tap count for plain sums).
QZ_EXPORT TapMeanPlan tapMeanPlan(TapFinish finish, int32_t taps, int64_t weightMagnitude, int32_t divisor,
                                  uint32_t reciprocal);

// Scratch bytes kept per thread between renders, so a render of one row
// allocates nothing: a hold takes one of the thread's buffers (a render
// nested inside a fetch while a hold lives takes another) and gives it back
// when it goes. Not for sharing between threads.
class QZ_EXPORT ScratchBytes {
 public:
  explicit ScratchBytes(size_t bytes);
  ~ScratchBytes();
  ScratchBytes(const ScratchBytes&) = delete;
  ScratchBytes& operator=(const ScratchBytes&) = delete;
  uint8_t* data() const { return buffer_->data(); }

 private:
  std::unique_ptr<std::vector<uint8_t>> buffer_;
};

// Columns first .. first + count - 1 of a fetched row into dst, each column
// beyond the image (0..width - 1) read as the nearest edge column: a row the
// kernels can read without clamping.
QZ_EXPORT void lineUpRow(const SourceRow& row, int32_t first, int32_t count, int32_t width, uint8_t* dst);

// A tap sum's output byte, as the plan finishes it.
inline uint8_t finishTapSum(int64_t sum, const TapMeanPlan& p) {
  int64_t v = 0;
  switch (p.finish) {
    case TapFinish::Reciprocal15: v = (sum * p.reciprocal) >> 15; break;
    case TapFinish::Divide:
    case TapFinish::SignedDivide: v = sum / p.divisor; break;  // truncated toward zero
  }
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A relief over one row: base[i] (none when null) + bias, shaded by the sum
// over s of light[s][i] - shade[s][i] times factor / 256, rounded down and
// limited to 0..255, as reliefShade has it.
struct ReliefRows {
  const uint8_t* base = nullptr;
  int32_t bias = 0;
  const uint8_t* const* light = nullptr;
  const uint8_t* const* shade = nullptr;
  int32_t steps = 0;
  int32_t factor = 256;
};

// Glow edges over a window of n by n samples: out[i] = the pixel's own
// sample c plus the sum of |sample - c| over the window, times 255, divided
// by the divisor (rounded down) and limited to 255.
struct GlowPlan {
  int32_t n = 1;
  uint32_t divisor = 1;
  Divide32 divide;  // over the numerators the window can give
};
QZ_EXPORT GlowPlan glowPlan(int32_t n, uint32_t divisor);

// No kernel's output overlaps its inputs, but where its comment says so.
struct NeighbourKernels {
  // The Gaussian's general pass over one row: rows[j] (j = 0..2r) are the
  // source rows y - r + j at the first column inside the image; `left`
  // columns before it and `right` after the `inside` ones repeat the edge
  // columns' sums; count = left + inside + right - 2r outputs.
  void (*gaussianRow)(const uint8_t* const* rows, int32_t left, int32_t inside, int32_t right,
                      const GaussianPlan& plan, uint8_t* out);
  // The 1-2-1 binomial over three lined-up rows of count + 2 samples
  // (sample i + 1 is the pixel's own column): sixteenths.
  void (*binomialRow)(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t count,
                      uint8_t* out);
  // The median of each 3 by 3 window of three rows of count + 2 samples.
  void (*median3Row)(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t count,
                     uint8_t* out);
  // out[i] = finish(sum over t of weight[t] * src[t][i]).
  void (*tapRow)(const TapRows& taps, const TapMeanPlan& plan, int32_t count, uint8_t* out);
  void (*reliefRow)(const ReliefRows& relief, int32_t count, uint8_t* out);
  // rows[j] (j < n) the window's rows, rows[j][i + k] (k < n) pixel i's
  // window; own[i] its own sample.
  void (*glowRow)(const uint8_t* const* rows, const uint8_t* own, const GlowPlan& plan, int32_t count,
                  uint8_t* out);
  // The brightest of own[i] and, for each step s, the brightest of the
  // eight rays[8 s + t][i] less fades[s] (fades 0 or more).
  void (*starRow)(const uint8_t* own, const uint8_t* const* rays, const int32_t* fades, int32_t steps,
                  int32_t count, uint8_t* out);
  // out[i] = filtered[i] where it lies more than `threshold` from own[i],
  // else own[i] (out may be own or filtered).
  void (*replaceBeyondRow)(const uint8_t* own, const uint8_t* filtered, int32_t threshold, int32_t count,
                           uint8_t* out);
  // A box's column sums moved down a row: sums[i] += entering[i] - leaving[i].
  void (*slideColumns)(uint32_t* sums, const uint8_t* entering, const uint8_t* leaving, int32_t count);
  // out[i] = floor((sums[i] + ... + sums[i + taps - 1]) / divisor), 255 at
  // most; `divide` exact over the sums the caller can meet.
  void (*windowRow)(const uint32_t* sums, int32_t taps, const Divide32& divide, int32_t count, uint8_t* out);
  // out[i] = the largest (max) or the smallest of rows[j][i] over j < n.
  void (*extremeColumns)(const uint8_t* const* rows, int32_t n, bool max, int32_t count, uint8_t* out);
  // out[i] = the largest (max) or the smallest of in[i] .. in[i + w - 1].
  void (*extremeWindow)(const uint8_t* in, int32_t w, bool max, int32_t count, uint8_t* out);
  const char* name;
};

// The scalar references.
QZ_EXPORT const NeighbourKernels& scalarNeighbourKernels();
// The forms the modes render with: the vector forms of the best instruction
// set Highway's dispatch picks (a test may pin the target), the scalar
// references on a processor with none Highway builds for. Cheap: fetch it
// once a row or a strip, not once for good, so a test's change of target
// takes hold.
QZ_EXPORT const NeighbourKernels& neighbourKernels();

}  // namespace qz::modes
