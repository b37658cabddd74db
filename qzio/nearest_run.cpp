// Nearest colour in a run of entries. Each candidate becomes one word, its
// squared distance shifted up by 8 bits with its index below, so the
// smallest word is the nearest colour and, among equals, the lowest index:
// what a search in index order keeping the first strictly smaller distance
// finds. The largest word, 3 * 255^2 << 8 | 255, is below 2^31, so signed
// comparisons order them too.
#include "qzio/nearest_run.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz::codec {

void SearchColours::set(const uint32_t* colours, uint32_t count) {
  redGreen.fill(0);
  blueZero.fill(0);
  for (uint32_t i = 0; i < std::min(count, kMost); ++i) {
    redGreen[2 * i] = int16_t(colours[i] & 0xFF);
    redGreen[2 * i + 1] = int16_t((colours[i] >> 8) & 0xFF);
    blueZero[2 * i] = int16_t((colours[i] >> 16) & 0xFF);
  }
}

uint8_t nearestInRunScalar(const SearchColours& colours, uint32_t first, uint32_t last, uint8_t r, uint8_t g,
                           uint8_t b) {
  uint32_t best = 0xFFFFFFFF;
  for (uint32_t i = first; i < last; ++i) {
    const int32_t dr = colours.redGreen[2 * i] - r, dg = colours.redGreen[2 * i + 1] - g;
    const int32_t db = colours.blueZero[2 * i] - b;
    best = std::min(best, uint32_t(dr * dr + dg * dg + db * db) << 8 | i);
  }
  return uint8_t(best);
}

#if defined(__SSE2__)

namespace {

inline __m128i Qz__Smaller(__m128i a, __m128i b) {
  const __m128i less = _mm_cmplt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
}

// Four colours a step: (red, green) pairs and (blue, 0) pairs less the
// query's, squared and summed by the multiply-add of 16-bit pairs.
uint8_t Qz__NearestInRunSse2(const SearchColours& colours, uint32_t first, uint32_t last, uint8_t r, uint8_t g,
                             uint8_t b) {
  const __m128i queryRedGreen = _mm_set1_epi32(int32_t(uint32_t(r) | uint32_t(g) << 16));
  const __m128i queryBlue = _mm_set1_epi32(int32_t(b));
  const __m128i end = _mm_set1_epi32(int32_t(last));
  const __m128i never = _mm_set1_epi32(0x7FFFFFFF);
  const __m128i four = _mm_set1_epi32(4);
  __m128i index = _mm_setr_epi32(int32_t(first), int32_t(first + 1), int32_t(first + 2), int32_t(first + 3));
  __m128i best = never;
  for (uint32_t i = first; i < last; i += 4) {
    const __m128i redGreen = _mm_sub_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.redGreen.data() + 2 * i)), queryRedGreen);
    const __m128i blue = _mm_sub_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.blueZero.data() + 2 * i)), queryBlue);
    const __m128i distance = _mm_add_epi32(_mm_madd_epi16(redGreen, redGreen), _mm_madd_epi16(blue, blue));
    const __m128i word = _mm_or_si128(_mm_slli_epi32(distance, 8), index);
    // Lanes past the run never win.
    const __m128i inside = _mm_cmplt_epi32(index, end);
    best = Qz__Smaller(_mm_or_si128(_mm_and_si128(inside, word), _mm_andnot_si128(inside, never)), best);
    index = _mm_add_epi32(index, four);
  }
  best = Qz__Smaller(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = Qz__Smaller(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
  return uint8_t(_mm_cvtsi128_si32(best));
}

}  // namespace

NearestInRun nearestInRunSse2() { return Qz__NearestInRunSse2; }
NearestInRun nearestInRun() { return Qz__NearestInRunSse2; }

#else

NearestInRun nearestInRunSse2() { return nullptr; }
NearestInRun nearestInRun() { return nearestInRunScalar; }

#endif

}  // namespace qz::codec
