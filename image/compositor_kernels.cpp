// Scalar and SSE2 forms of the layer blends, the choice among the forms, and
// the transparency row's run search. The vector forms decide groups of
// untouched (a = 0) or fully covered (a = 255) pixels by one test; the
// formula gives the same bytes for them (below and the colour), so the
// shortcuts change nothing.
//
// Per channel the formula is below + floor(((k - below) * 257 a + 257) / 65536)
// = floor((257 S + below) / 65536) with S = below (255 - a) + k a + 1, which
// is at most 65026; that is (S + ((S + below) >> 8)) >> 8, whose sums stay
// below 65536, so the vector forms work in unsigned 16-bit lanes.
#include "image/compositor_kernels.h"

#include <emmintrin.h>

#include <cstring>

#include "image/compositor_kernel_forms.h"

namespace qz {
namespace {

inline uint8_t Qz__Blend(int32_t below, int32_t k, int32_t a) {
  return uint8_t(below + (((k - below) * (a * 257) + 257) >> 16));
}

void Qz__BlendColourScalar(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                           const uint8_t* a, int32_t count) {
  for (int c = 0; c < 3; ++c)
    for (int32_t i = 0; i < count; ++i) dst[c][i] = Qz__Blend(below[c][i], colour[c], a[i]);
}

void Qz__BlendRowsScalar(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                         const uint8_t* a, int32_t count) {
  for (int c = 0; c < 3; ++c)
    for (int32_t i = 0; i < count; ++i) dst[c][i] = Qz__Blend(below[c][i], out[c][i], a[i]);
}

#define QZ_SSE2 __attribute__((target("sse2")))

// Eight pixels of one channel in 16-bit lanes: b below, k the colour, a and
// na = 255 - a the weights.
QZ_SSE2 inline __m128i Qz__BlendEight(__m128i b, __m128i k, __m128i a, __m128i na) {
  const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(b, na), _mm_mullo_epi16(k, a)), _mm_set1_epi16(1));
  return _mm_srli_epi16(_mm_add_epi16(s, _mm_srli_epi16(_mm_add_epi16(s, b), 8)), 8);
}

QZ_SSE2 inline __m128i Qz__Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// What a layer blends towards: one colour, or a colour per pixel. lanes()
// gives channel c's sixteen pixels from i in 16-bit lanes, as the pixels
// below are unpacked; fill() copies them as they are.
struct Qz__OneColour {
  const uint8_t* colour;
  QZ_SSE2 void lanes(int c, int32_t, __m128i& lo, __m128i& hi) const { lo = hi = _mm_set1_epi16(colour[c]); }
  void fill(uint8_t* dst, int c, int32_t) const { std::memset(dst, colour[c], 16); }
};
struct Qz__ColourRows {
  const uint8_t* const* out;
  QZ_SSE2 void lanes(int c, int32_t i, __m128i& lo, __m128i& hi) const {
    const __m128i o = Qz__Load(out[c] + i), zero = _mm_setzero_si128();
    lo = _mm_unpacklo_epi8(o, zero), hi = _mm_unpackhi_epi8(o, zero);
  }
  void fill(uint8_t* dst, int c, int32_t i) const { std::memcpy(dst, out[c] + i, 16); }
};

// The blend sixteen pixels a step, a group all 0 or all 255 by one test;
// answers the first pixel left for the scalar tail.
template <class Source>
QZ_SSE2 int32_t Qz__Walk(uint8_t* const dst[3], const uint8_t* const below[3], const Source& source, const uint8_t* a,
                         int32_t count) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(char(0xFF)), most = _mm_set1_epi16(255);
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    if ((i & 63) == 0) prefetchAhead(dst, below, a, i);
    const __m128i alpha = Qz__Load(a + i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, zero)) == 0xFFFF) {
      for (int c = 0; c < 3; ++c)
        if (below[c] != dst[c]) std::memcpy(dst[c] + i, below[c] + i, 16);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, full)) == 0xFFFF) {
      for (int c = 0; c < 3; ++c) source.fill(dst[c] + i, c, i);
      continue;
    }
    const __m128i aLo = _mm_unpacklo_epi8(alpha, zero), aHi = _mm_unpackhi_epi8(alpha, zero);
    const __m128i naLo = _mm_sub_epi16(most, aLo), naHi = _mm_sub_epi16(most, aHi);
    for (int c = 0; c < 3; ++c) {
      __m128i kLo, kHi;
      source.lanes(c, i, kLo, kHi);
      const __m128i d = Qz__Load(below[c] + i);
      const __m128i lo = Qz__BlendEight(_mm_unpacklo_epi8(d, zero), kLo, aLo, naLo);
      const __m128i hi = Qz__BlendEight(_mm_unpackhi_epi8(d, zero), kHi, aHi, naHi);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[c] + i), _mm_packus_epi16(lo, hi));
    }
  }
  return i;
}

QZ_SSE2 void Qz__BlendColourSse2(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                                 const uint8_t* a, int32_t count) {
  const int32_t done = Qz__Walk(dst, below, Qz__OneColour{colour}, a, count);
  if (done < count) blendColourTail(dst, below, colour, a, done, count);
}

QZ_SSE2 void Qz__BlendRowsSse2(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                               const uint8_t* a, int32_t count) {
  const int32_t done = Qz__Walk(dst, below, Qz__ColourRows{out}, a, count);
  if (done < count) blendRowsTail(dst, below, out, a, done, count);
}

#undef QZ_SSE2

const CompositorKernels kScalar = {Qz__BlendColourScalar, Qz__BlendRowsScalar, "scalar"};
const CompositorKernels kSse2 = {Qz__BlendColourSse2, Qz__BlendRowsSse2, "sse2"};

// Sixteen bytes' zero mask, bit i for byte i.
inline uint32_t Qz__ZeroMask(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

}  // namespace

void blendColourTail(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                     const uint8_t* a, int32_t from, int32_t count) {
  uint8_t* const d[3] = {dst[0] + from, dst[1] + from, dst[2] + from};
  const uint8_t* const b[3] = {below[0] + from, below[1] + from, below[2] + from};
  Qz__BlendColourScalar(d, b, colour, a + from, count - from);
}

void blendRowsTail(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                   const uint8_t* a, int32_t from, int32_t count) {
  uint8_t* const d[3] = {dst[0] + from, dst[1] + from, dst[2] + from};
  const uint8_t* const b[3] = {below[0] + from, below[1] + from, below[2] + from};
  const uint8_t* const o[3] = {out[0] + from, out[1] + from, out[2] + from};
  Qz__BlendRowsScalar(d, b, o, a + from, count - from);
}

const CompositorKernels& scalarCompositorKernels() { return kScalar; }

const CompositorKernels* sse2CompositorKernels() {
  return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr;
}

const CompositorKernels* avx2CompositorKernels() { return avx2CompositorKernelsIfSupported(); }

const CompositorKernels& compositorKernels() {
  static const CompositorKernels& chosen = avx2CompositorKernels()   ? *avx2CompositorKernels()
                                           : sse2CompositorKernels() ? kSse2
                                                                     : kScalar;
  return chosen;
}

int32_t firstNonZero(const uint8_t* a, int32_t from, int32_t count) {
  int32_t i = from;
  for (; i + 16 <= count; i += 16) {
    const uint32_t zeros = Qz__ZeroMask(a + i);
    if (zeros != 0xFFFF) return i + __builtin_ctz(~zeros);
  }
  while (i < count && a[i] == 0) ++i;
  return i;
}

int32_t runEnd(const uint8_t* a, int32_t from, int32_t count) {
  int32_t zeros = 0;  // zero bytes just before i
  int32_t i = from;
  for (; i + 16 <= count; i += 16) {
    const uint32_t mask = Qz__ZeroMask(a + i);
    if (mask == 0) {
      zeros = 0;
      continue;
    }
    if (mask == 0xFFFF && zeros + 16 < kRunGap) {
      zeros += 16;
      continue;
    }
    for (int32_t j = i; j < i + 16; ++j) {
      zeros = a[j] ? 0 : zeros + 1;
      if (zeros == kRunGap) return j + 1 - kRunGap;
    }
  }
  for (; i < count; ++i) {
    zeros = a[i] ? 0 : zeros + 1;
    if (zeros == kRunGap) return i + 1 - kRunGap;
  }
  return count;
}

}  // namespace qz
