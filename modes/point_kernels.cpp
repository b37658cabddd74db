// The point modes' kernels: the scalar reference, the SSE2 form (sixteen
// bytes a step; an unsigned c >= t is max(c, t) == c) and the choice. The
// vector forms hand their last bytes to the reference.
#include "modes/point_kernels.h"

#include <emmintrin.h>

#include <cstring>

#include "modes/point_kernel_forms.h"

namespace qz::modes {
namespace {

void Qz__InvertFromScalar(const uint8_t* src, uint8_t* dst, int32_t count, int32_t threshold) {
  for (int32_t i = 0; i < count; ++i) dst[i] = uint8_t(src[i] >= threshold ? 255 - src[i] : src[i]);
}

void Qz__TwoLevelsScalar(const uint8_t* src, uint8_t* dst, int32_t count, int32_t level, uint8_t low,
                         uint8_t high) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i] >= level ? high : low;
}

void Qz__SumTwoLevelsScalar(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t level,
                            uint8_t low, uint8_t high) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t v = src[0][i] + src[1][i] + src[2][i] < 3 * level ? low : high;
    dst[0][i] = dst[1][i] = dst[2][i] = v;
  }
}

#define QZ_SSE2 __attribute__((target("sse2")))

QZ_SSE2 inline __m128i Qz__Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
QZ_SSE2 inline void Qz__Put(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// high where mask is set, low elsewhere.
QZ_SSE2 inline __m128i Qz__Pick(__m128i mask, __m128i high, __m128i low) {
  return _mm_or_si128(_mm_and_si128(mask, high), _mm_andnot_si128(mask, low));
}

QZ_SSE2 void Qz__InvertFromSse2(const uint8_t* src, uint8_t* dst, int32_t count, int32_t threshold) {
  const __m128i t = _mm_set1_epi8(char(threshold));
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = Qz__Load(src + i);
    Qz__Put(dst + i, _mm_xor_si128(v, _mm_cmpeq_epi8(_mm_max_epu8(v, t), v)));  // 255 - c is ~c
  }
  Qz__InvertFromScalar(src + i, dst + i, count - i, threshold);
}

QZ_SSE2 void Qz__TwoLevelsSse2(const uint8_t* src, uint8_t* dst, int32_t count, int32_t level, uint8_t low,
                               uint8_t high) {
  if (level > 255) {
    std::memset(dst, low, size_t(count));
    return;
  }
  const __m128i t = _mm_set1_epi8(char(level)), lows = _mm_set1_epi8(char(low)), highs = _mm_set1_epi8(char(high));
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = Qz__Load(src + i);
    Qz__Put(dst + i, Qz__Pick(_mm_cmpeq_epi8(_mm_max_epu8(v, t), v), highs, lows));
  }
  Qz__TwoLevelsScalar(src + i, dst + i, count - i, level, low, high);
}

QZ_SSE2 void Qz__SumTwoLevelsSse2(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t level,
                                  uint8_t low, uint8_t high) {
  const __m128i zero = _mm_setzero_si128(), limit = _mm_set1_epi16(int16_t(3 * level));
  const __m128i lows = _mm_set1_epi8(char(low)), highs = _mm_set1_epi8(char(high));
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i r = Qz__Load(src[0] + i), g = Qz__Load(src[1] + i), b = Qz__Load(src[2] + i);
    const __m128i sumLo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero)),
                                        _mm_unpacklo_epi8(b, zero));
    const __m128i sumHi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero)),
                                        _mm_unpackhi_epi8(b, zero));
    // Sums and limit are at most 768: the signed compare is exact.
    const __m128i below = _mm_packs_epi16(_mm_cmplt_epi16(sumLo, limit), _mm_cmplt_epi16(sumHi, limit));
    const __m128i v = Qz__Pick(below, lows, highs);
    for (int c = 0; c < 3; ++c) Qz__Put(dst[c] + i, v);
  }
  if (i < count) {
    const uint8_t* const restSrc[3] = {src[0] + i, src[1] + i, src[2] + i};
    uint8_t* const restDst[3] = {dst[0] + i, dst[1] + i, dst[2] + i};
    Qz__SumTwoLevelsScalar(restSrc, restDst, count - i, level, low, high);
  }
}

#undef QZ_SSE2

const PointKernels kScalar = {Qz__InvertFromScalar, Qz__TwoLevelsScalar, Qz__SumTwoLevelsScalar, "scalar"};
const PointKernels kSse2 = {Qz__InvertFromSse2, Qz__TwoLevelsSse2, Qz__SumTwoLevelsSse2, "sse2"};

}  // namespace

const PointKernels& scalarPointKernels() { return kScalar; }

const PointKernels* sse2PointKernels() { return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr; }

const PointKernels* avx2PointKernels() { return avx2PointKernelsIfSupported(); }

const PointKernels& pointKernels() {
  static const PointKernels& chosen = avx2PointKernels() ? *avx2PointKernels() : sse2PointKernels() ? kSse2 : kScalar;
  return chosen;
}

}  // namespace qz::modes
