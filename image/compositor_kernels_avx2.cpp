// The AVX2 form of the layer blends: thirty-two pixels a step in the same
// 16-bit lane arithmetic as the SSE2 form (see compositor_kernels.cpp), the
// last pixels through the scalar reference.
#include <immintrin.h>

#include <cstring>

#include "image/compositor_kernel_forms.h"

namespace qz {
namespace {

#define QZ_AVX2 __attribute__((target("avx2")))

// Sixteen pixels of one channel in 16-bit lanes: b below, k the colour, a and
// na = 255 - a the weights.
QZ_AVX2 inline __m256i Qz__BlendSixteen(__m256i b, __m256i k, __m256i a, __m256i na) {
  const __m256i s =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(b, na), _mm256_mullo_epi16(k, a)), _mm256_set1_epi16(1));
  const __m256i h = _mm256_srli_epi16(s, 8), l = _mm256_and_si256(s, _mm256_set1_epi16(0xFF));
  const __m256i carry = _mm256_srli_epi16(_mm256_add_epi16(l, b), 8);
  return _mm256_add_epi16(h, _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(h, l), carry), 8));
}

QZ_AVX2 inline __m256i Qz__Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// One channel's thirty-two pixels from the colour's lanes for each half
// (unpacked as the pixels below are, within each 128-bit half).
QZ_AVX2 inline void Qz__Store(uint8_t* dst, const uint8_t* below, __m256i kLo, __m256i kHi, __m256i aLo, __m256i aHi,
                              __m256i naLo, __m256i naHi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i d = Qz__Load(below);
  const __m256i lo = Qz__BlendSixteen(_mm256_unpacklo_epi8(d, zero), kLo, aLo, naLo);
  const __m256i hi = Qz__BlendSixteen(_mm256_unpackhi_epi8(d, zero), kHi, aHi, naHi);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_packus_epi16(lo, hi));
}

// A group of thirty-two: all untouched (a = 0) answers 0, all covered
// (a = 255) 1, else 2 with the weights' lanes.
QZ_AVX2 inline int Qz__Group(const uint8_t* a, __m256i& aLo, __m256i& aHi, __m256i& naLo, __m256i& naHi) {
  const __m256i alpha = Qz__Load(a);
  if (_mm256_testz_si256(alpha, alpha)) return 0;
  if (_mm256_testc_si256(alpha, _mm256_set1_epi8(char(0xFF)))) return 1;
  const __m256i zero = _mm256_setzero_si256(), most = _mm256_set1_epi16(255);
  aLo = _mm256_unpacklo_epi8(alpha, zero), aHi = _mm256_unpackhi_epi8(alpha, zero);
  naLo = _mm256_sub_epi16(most, aLo), naHi = _mm256_sub_epi16(most, aHi);
  return 2;
}

QZ_AVX2 void Qz__BlendColourAvx2(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                                 const uint8_t* a, int32_t count) {
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i aLo = _mm256_setzero_si256(), aHi = aLo, naLo = aLo, naHi = aLo;
    const int group = Qz__Group(a + i, aLo, aHi, naLo, naHi);
    for (int c = 0; c < 3; ++c) {
      if (group == 1) {
        std::memset(dst[c] + i, colour[c], 32);
      } else if (group == 2) {
        const __m256i k = _mm256_set1_epi16(colour[c]);
        Qz__Store(dst[c] + i, below[c] + i, k, k, aLo, aHi, naLo, naHi);
      } else if (below[c] != dst[c]) {
        std::memcpy(dst[c] + i, below[c] + i, 32);
      }
    }
  }
  if (i < count) blendColourTail(dst, below, colour, a, i, count);
}

QZ_AVX2 void Qz__BlendRowsAvx2(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                               const uint8_t* a, int32_t count) {
  const __m256i zero = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i aLo = _mm256_setzero_si256(), aHi = aLo, naLo = aLo, naHi = aLo;
    const int group = Qz__Group(a + i, aLo, aHi, naLo, naHi);
    for (int c = 0; c < 3; ++c) {
      if (group == 1) {
        std::memcpy(dst[c] + i, out[c] + i, 32);
      } else if (group == 2) {
        const __m256i o = Qz__Load(out[c] + i);
        Qz__Store(dst[c] + i, below[c] + i, _mm256_unpacklo_epi8(o, zero), _mm256_unpackhi_epi8(o, zero), aLo, aHi,
                  naLo, naHi);
      } else if (below[c] != dst[c]) {
        std::memcpy(dst[c] + i, below[c] + i, 32);
      }
    }
  }
  if (i < count) blendRowsTail(dst, below, out, a, i, count);
}

#undef QZ_AVX2

const CompositorKernels kAvx2 = {Qz__BlendColourAvx2, Qz__BlendRowsAvx2, "avx2"};

}  // namespace

const CompositorKernels* avx2CompositorKernelsIfSupported() {
  return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace qz
