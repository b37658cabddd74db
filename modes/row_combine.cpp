// The row combines: the scalar reference, SSE2 and AVX2. The vector forms
// take sixteen or thirty-two bytes a step and finish a row's last bytes
// with the scalar loop; the mean sums in 16-bit lanes (nine samples reach
// 2295) and divides as meanOfSamples does, its multipliers as the high half
// of a 16 x 16-bit product.
#include "modes/row_combine.h"

#include <immintrin.h>

#include <algorithm>

namespace qz::modes {
namespace {

void Qz__DarkestTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out) {
  for (int32_t i = from; i < count; ++i) {
    uint8_t v = rows[0][i];
    for (int j = 1; j < n; ++j) v = std::min(v, rows[j][i]);
    out[i] = v;
  }
}

void Qz__LightestTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out) {
  for (int32_t i = from; i < count; ++i) {
    uint8_t v = rows[0][i];
    for (int j = 1; j < n; ++j) v = std::max(v, rows[j][i]);
    out[i] = v;
  }
}

void Qz__MeanTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out) {
  for (int32_t i = from; i < count; ++i) {
    int32_t sum = 0;
    for (int j = 0; j < n; ++j) sum += rows[j][i];
    out[i] = uint8_t(meanOfSamples(n, sum));
  }
}

void Qz__Darkest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  Qz__DarkestTail(rows, n, 0, count, out);
}
void Qz__Lightest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  Qz__LightestTail(rows, n, 0, count, out);
}
void Qz__Mean(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) { Qz__MeanTail(rows, n, 0, count, out); }

// How meanOfSamples divides: a shift, or a multiplier taking the product's high half.
struct MeanDivisor {
  int shift = 0;
  uint16_t multiplier = 0;
};
MeanDivisor Qz__Divisor(int n) {
  switch (n) {
    case 2: return {1, 0};
    case 3: return {0, 21845};
    case 4: return {2, 0};
    case 5: return {0, 13107};
    case 8: return {3, 0};
    default: return {0, 7282};
  }
}

#define QZ_SSE2 __attribute__((target("sse2")))
#define QZ_AVX2 __attribute__((target("avx2")))

QZ_SSE2 inline __m128i Qz__Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
QZ_AVX2 inline __m256i Qz__Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QZ_SSE2 void Qz__DarkestSse2(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i v = Qz__Load(rows[0] + i);
    for (int j = 1; j < n; ++j) v = _mm_min_epu8(v, Qz__Load(rows[j] + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
  Qz__DarkestTail(rows, n, i, count, out);
}

QZ_SSE2 void Qz__LightestSse2(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i v = Qz__Load(rows[0] + i);
    for (int j = 1; j < n; ++j) v = _mm_max_epu8(v, Qz__Load(rows[j] + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
  Qz__LightestTail(rows, n, i, count, out);
}

QZ_SSE2 inline __m128i Qz__Divide(__m128i sum, MeanDivisor d) {
  return d.multiplier ? _mm_mulhi_epu16(sum, _mm_set1_epi16(int16_t(d.multiplier)))
                      : _mm_srl_epi16(sum, _mm_cvtsi32_si128(d.shift));
}

QZ_SSE2 void Qz__MeanSse2(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  const MeanDivisor divisor = Qz__Divisor(n);
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i lo = zero, hi = zero;
    for (int j = 0; j < n; ++j) {
      const __m128i v = Qz__Load(rows[j] + i);
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    const __m128i mean = _mm_packus_epi16(Qz__Divide(lo, divisor), Qz__Divide(hi, divisor));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mean);
  }
  Qz__MeanTail(rows, n, i, count, out);
}

QZ_AVX2 void Qz__DarkestAvx2(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i v = Qz__Load32(rows[0] + i);
    for (int j = 1; j < n; ++j) v = _mm256_min_epu8(v, Qz__Load32(rows[j] + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
  }
  Qz__DarkestTail(rows, n, i, count, out);
}

QZ_AVX2 void Qz__LightestAvx2(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i v = Qz__Load32(rows[0] + i);
    for (int j = 1; j < n; ++j) v = _mm256_max_epu8(v, Qz__Load32(rows[j] + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
  }
  Qz__LightestTail(rows, n, i, count, out);
}

QZ_AVX2 inline __m256i Qz__Divide32(__m256i sum, MeanDivisor d) {
  return d.multiplier ? _mm256_mulhi_epu16(sum, _mm256_set1_epi16(int16_t(d.multiplier)))
                      : _mm256_srl_epi16(sum, _mm_cvtsi32_si128(d.shift));
}

// The unpacks and the pack both work within each 16-byte half, so the
// bytes come back in their order.
QZ_AVX2 void Qz__MeanAvx2(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  const MeanDivisor divisor = Qz__Divisor(n);
  const __m256i zero = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i lo = zero, hi = zero;
    for (int j = 0; j < n; ++j) {
      const __m256i v = Qz__Load32(rows[j] + i);
      lo = _mm256_add_epi16(lo, _mm256_unpacklo_epi8(v, zero));
      hi = _mm256_add_epi16(hi, _mm256_unpackhi_epi8(v, zero));
    }
    const __m256i mean = _mm256_packus_epi16(Qz__Divide32(lo, divisor), Qz__Divide32(hi, divisor));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mean);
  }
  Qz__MeanTail(rows, n, i, count, out);
}

#undef QZ_SSE2
#undef QZ_AVX2

const CombineKernels kScalar = {Qz__Darkest, Qz__Lightest, Qz__Mean, "scalar"};
const CombineKernels kSse2 = {Qz__DarkestSse2, Qz__LightestSse2, Qz__MeanSse2, "sse2"};
const CombineKernels kAvx2 = {Qz__DarkestAvx2, Qz__LightestAvx2, Qz__MeanAvx2, "avx2"};

bool Qz__HasSse2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") != 0;
}
bool Qz__HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace

const CombineKernels& scalarCombineKernels() { return kScalar; }

const CombineKernels* sse2CombineKernels() {
  static const bool available = Qz__HasSse2();
  return available ? &kSse2 : nullptr;
}

const CombineKernels* avx2CombineKernels() {
  static const bool available = Qz__HasAvx2();
  return available ? &kAvx2 : nullptr;
}

const CombineKernels& combineKernels() {
  static const CombineKernels* const chosen = [] {
    if (const CombineKernels* k = avx2CombineKernels()) return k;
    if (const CombineKernels* k = sse2CombineKernels()) return k;
    return &kScalar;
  }();
  return *chosen;
}

}  // namespace qz::modes
