// The AVX2 form of the point modes' kernels: thirty-two bytes a step in the
// SSE2 form's arithmetic, the last bytes through the scalar reference.
#include <immintrin.h>

#include <cstring>

#include "modes/point_kernel_forms.h"

namespace qz::modes {
namespace {

#define QZ_AVX2 __attribute__((target("avx2")))

QZ_AVX2 inline __m256i Qz__Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
QZ_AVX2 inline void Qz__Put(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

QZ_AVX2 void Qz__InvertFromAvx2(const uint8_t* src, uint8_t* dst, int32_t count, int32_t threshold) {
  // char wraps values 128..255, but max_epu8 compares the bytes as unsigned, so the threshold is
  // kept.
  const __m256i t = _mm256_set1_epi8(char(threshold));
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i v = Qz__Load(src + i);
    // max(v, t) equals v exactly where v >= t; that all-ones mask XORed with v gives ~v there and
    // v elsewhere.
    Qz__Put(dst + i, _mm256_xor_si256(v, _mm256_cmpeq_epi8(_mm256_max_epu8(v, t), v)));  // 255 - c is ~c
  }
  // The scalar tail is called even when no bytes are left, and then it does nothing.
  scalarPointKernels().invertFrom(src + i, dst + i, count - i, threshold);
}

QZ_AVX2 void Qz__TwoLevelsAvx2(const uint8_t* src, uint8_t* dst, int32_t count, int32_t level, uint8_t low,
                               uint8_t high) {
  // A level of 256 does not fit a byte, and no byte reaches it, so every output is low.
  if (level > 255) {
    std::memset(dst, low, size_t(count));
    return;
  }
  const __m256i t = _mm256_set1_epi8(char(level));
  const __m256i lows = _mm256_set1_epi8(char(low)), highs = _mm256_set1_epi8(char(high));
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i v = Qz__Load(src + i);
    // The mask is set where v >= level, and there blendv takes high.
    Qz__Put(dst + i, _mm256_blendv_epi8(lows, highs, _mm256_cmpeq_epi8(_mm256_max_epu8(v, t), v)));
  }
  scalarPointKernels().twoLevels(src + i, dst + i, count - i, level, low, high);
}

QZ_AVX2 void Qz__SumTwoLevelsAvx2(const uint8_t* const src[3], uint8_t* const dst[3], int32_t count, int32_t level,
                                  uint8_t low, uint8_t high) {
  // 3 * level is at most 768, which fits a 16-bit lane.
  const __m256i zero = _mm256_setzero_si256(), limit = _mm256_set1_epi16(int16_t(3 * level));
  const __m256i lows = _mm256_set1_epi8(char(low)), highs = _mm256_set1_epi8(char(high));
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i r = Qz__Load(src[0] + i), g = Qz__Load(src[1] + i), b = Qz__Load(src[2] + i);
    // The AVX2 unpacks work within each 128-bit half, so sumLo holds bytes 0..7 and 16..23.
    const __m256i sumLo = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpacklo_epi8(r, zero), _mm256_unpacklo_epi8(g, zero)), _mm256_unpacklo_epi8(b, zero));
    const __m256i sumHi = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpackhi_epi8(r, zero), _mm256_unpackhi_epi8(g, zero)), _mm256_unpackhi_epi8(b, zero));
    // Sums and limit are at most 768: the signed compare is exact. The pack
    // works within each half, as the unpacks did.
    const __m256i below =
        _mm256_packs_epi16(_mm256_cmpgt_epi16(limit, sumLo), _mm256_cmpgt_epi16(limit, sumHi));
    // Lanes whose sum is below the limit take low, and the rest take high.
    const __m256i v = _mm256_blendv_epi8(highs, lows, below);
    // The same byte goes to all three channels.
    for (int c = 0; c < 3; ++c) Qz__Put(dst[c] + i, v);
  }
  if (i < count) {
    const uint8_t* const restSrc[3] = {src[0] + i, src[1] + i, src[2] + i};
    uint8_t* const restDst[3] = {dst[0] + i, dst[1] + i, dst[2] + i};
    scalarPointKernels().sumTwoLevels(restSrc, restDst, count - i, level, low, high);
  }
}

#undef QZ_AVX2

const PointKernels kAvx2 = {Qz__InvertFromAvx2, Qz__TwoLevelsAvx2, Qz__SumTwoLevelsAvx2, "avx2"};

}  // namespace

// Returns null when the processor does not report AVX2.
const PointKernels* avx2PointKernelsIfSupported() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

}  // namespace qz::modes
