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
  return _mm256_srli_epi16(_mm256_add_epi16(s, _mm256_srli_epi16(_mm256_add_epi16(s, b), 8)), 8);
}

QZ_AVX2 inline __m256i Qz__Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// What a layer blends towards: one colour, or a colour per pixel. lanes()
// gives channel c's thirty-two pixels from i in 16-bit lanes, unpacked within
// each 128-bit half as the pixels below are; fill() copies them as they are.
struct Qz__OneColour {
  const uint8_t* colour;
  QZ_AVX2 void lanes(int c, int32_t, __m256i& lo, __m256i& hi) const { lo = hi = _mm256_set1_epi16(colour[c]); }
  void fill(uint8_t* dst, int c, int32_t) const { std::memset(dst, colour[c], 32); }
};
struct Qz__ColourRows {
  const uint8_t* const* out;
  QZ_AVX2 void lanes(int c, int32_t i, __m256i& lo, __m256i& hi) const {
    const __m256i o = Qz__Load(out[c] + i), zero = _mm256_setzero_si256();
    lo = _mm256_unpacklo_epi8(o, zero), hi = _mm256_unpackhi_epi8(o, zero);
  }
  void fill(uint8_t* dst, int c, int32_t i) const { std::memcpy(dst, out[c] + i, 32); }
};

// The blend thirty-two pixels a step, a group all 0 or all 255 by one test;
// answers the first pixel left for the scalar tail.
template <class Source>
QZ_AVX2 int32_t Qz__Walk(uint8_t* const dst[3], const uint8_t* const below[3], const Source& source, const uint8_t* a,
                         int32_t count) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi8(char(0xFF)), most = _mm256_set1_epi16(255);
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    if ((i & 63) == 0) prefetchAhead(dst, below, a, i);
    const __m256i alpha = Qz__Load(a + i);
    if (_mm256_testz_si256(alpha, alpha)) {
      for (int c = 0; c < 3; ++c)
        if (below[c] != dst[c]) std::memcpy(dst[c] + i, below[c] + i, 32);
      continue;
    }
    if (_mm256_testc_si256(alpha, full)) {
      for (int c = 0; c < 3; ++c) source.fill(dst[c] + i, c, i);
      continue;
    }
    const __m256i aLo = _mm256_unpacklo_epi8(alpha, zero), aHi = _mm256_unpackhi_epi8(alpha, zero);
    const __m256i naLo = _mm256_sub_epi16(most, aLo), naHi = _mm256_sub_epi16(most, aHi);
    for (int c = 0; c < 3; ++c) {
      __m256i kLo, kHi;
      source.lanes(c, i, kLo, kHi);
      const __m256i d = Qz__Load(below[c] + i);
      const __m256i lo = Qz__BlendSixteen(_mm256_unpacklo_epi8(d, zero), kLo, aLo, naLo);
      const __m256i hi = Qz__BlendSixteen(_mm256_unpackhi_epi8(d, zero), kHi, aHi, naHi);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst[c] + i), _mm256_packus_epi16(lo, hi));
    }
  }
  return i;
}

QZ_AVX2 void Qz__BlendColourAvx2(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                                 const uint8_t* a, int32_t count) {
  const int32_t done = Qz__Walk(dst, below, Qz__OneColour{colour}, a, count);
  if (done < count) blendColourTail(dst, below, colour, a, done, count);
}

QZ_AVX2 void Qz__BlendRowsAvx2(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                               const uint8_t* a, int32_t count) {
  const int32_t done = Qz__Walk(dst, below, Qz__ColourRows{out}, a, count);
  if (done < count) blendRowsTail(dst, below, out, a, done, count);
}

#undef QZ_AVX2

const CompositorKernels kAvx2 = {Qz__BlendColourAvx2, Qz__BlendRowsAvx2, "avx2"};

}  // namespace

const CompositorKernels* avx2CompositorKernelsIfSupported() {
  return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace qz
