// The neighbourhood kernels on AVX2's 256-bit lanes. 16-bit and 32-bit
// values are widened and narrowed so that element i stays pixel i across
// the two 128-bit halves.
#include <immintrin.h>

#include <algorithm>
#include <vector>

#include "modes/neighbour_kernels.h"
#include "modes/simd_target.h"

// Each helper is compiled for AVX2 and forced inline, so it takes effect inside the target region
// without requiring AVX2 of the rest of the program.
#define QZ_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace qz::modes {
namespace {

// The lane primitives that simd::kernelTable instantiates the shared kernels with. k8, k16 and k32
// are the 8-, 16- and 32-bit elements in one 256-bit vector.
struct Avx2Lanes {
  using V = __m256i;
  static constexpr int32_t k8 = 32, k16 = 16, k32 = 8;
  QZ_AVX2 static V zero() { return _mm256_setzero_si256(); }
  QZ_AVX2 static V set16(int16_t v) { return _mm256_set1_epi16(v); }
  QZ_AVX2 static V set32(int32_t v) { return _mm256_set1_epi32(v); }
  // Each 64-bit element has only its upper 32 bits set.
  QZ_AVX2 static V set64High() { return _mm256_set1_epi64x(int64_t(0xFFFFFFFF00000000u)); }
  QZ_AVX2 static V load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  QZ_AVX2 static void store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  // Sixteen bytes are widened across the whole register to zero-extended 16-bit lanes, so element
  // i stays pixel i.
  QZ_AVX2 static V load8to16(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  QZ_AVX2 static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
  QZ_AVX2 static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  QZ_AVX2 static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  QZ_AVX2 static V mulhiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  // Shift counts come from a register, so they can vary at run time. A logical shift by 16 or more
  // yields 0.
  QZ_AVX2 static V srl16(V a, int32_t n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  QZ_AVX2 static V sll16(V a, int32_t n) { return _mm256_sll_epi16(a, _mm_cvtsi32_si128(n)); }
  QZ_AVX2 static V or_(V a, V b) { return _mm256_or_si256(a, b); }
  QZ_AVX2 static V and_(V a, V b) { return _mm256_and_si256(a, b); }
  QZ_AVX2 static V srli64(V a, int32_t n) { return _mm256_srl_epi64(a, _mm_cvtsi32_si128(n)); }
  // Only the low 32 bits of each 64-bit element are multiplied, giving four 64-bit unsigned
  // products.
  QZ_AVX2 static V mulU32(V a, V b) { return _mm256_mul_epu32(a, b); }
  QZ_AVX2 static V srl32(V a, int32_t n) { return _mm256_srl_epi32(a, _mm_cvtsi32_si128(n)); }
  // An arithmetic shift, which keeps the sign of negative sums.
  QZ_AVX2 static V sra32(V a, int32_t n) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(n)); }
  QZ_AVX2 static V add32(V a, V b) { return _mm256_add_epi32(a, b); }
  QZ_AVX2 static V sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
  QZ_AVX2 static V cmpgt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
  QZ_AVX2 static V mullo32(V a, V b) { return _mm256_mullo_epi32(a, b); }
  QZ_AVX2 static void widen16(V v, V& lo, V& hi) {
    // lo takes pixels 0-7 from the low 128-bit half, and hi takes pixels 8-15 from the high half.
    lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v));
    hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1));
  }
  QZ_AVX2 static void widenSigned16(V v, V& lo, V& hi) {
    lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
    hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
  }
  // The unpacks pair elements within each 128-bit half: the 64-bit groups
  // are reordered first so the halves come out as pixels 0-7 and 8-15.
  QZ_AVX2 static void mulAdd16to32(V v, int16_t w, V& lo, V& hi) {
    const V weight = _mm256_set1_epi16(w), ordered = _mm256_permute4x64_epi64(v, 0xD8);
    // mullo gives each product's low 16 bits and mulhi its high 16 bits. Interleaving them forms
    // full 32-bit products, which are accumulated into lo and hi.
    const V low = _mm256_mullo_epi16(ordered, weight), high = _mm256_mulhi_epu16(ordered, weight);
    lo = _mm256_add_epi32(lo, _mm256_unpacklo_epi16(low, high));
    hi = _mm256_add_epi32(hi, _mm256_unpackhi_epi16(low, high));
  }
  QZ_AVX2 static void mulAddSigned16to32(V v, int16_t w, V& lo, V& hi) {
    const V weight = _mm256_set1_epi16(w), ordered = _mm256_permute4x64_epi64(v, 0xD8);
    // The signed high half keeps negative weights' products correct.
    const V low = _mm256_mullo_epi16(ordered, weight), high = _mm256_mulhi_epi16(ordered, weight);
    lo = _mm256_add_epi32(lo, _mm256_unpacklo_epi16(low, high));
    hi = _mm256_add_epi32(hi, _mm256_unpackhi_epi16(low, high));
  }
  QZ_AVX2 static void store16to8(uint8_t* p, V v) {
    // packus saturates each 16-bit lane to 0..255. Joining the low half, then the high half,
    // writes pixels 0-15 in order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
  }
  QZ_AVX2 static void store32to8(uint8_t* p, V lo, V hi) {
    // packs_epi32 saturates to signed 16 bits and interleaves within each half, so the 64-bit
    // groups are reordered back into pixel order before the byte pack.
    store16to8(p, _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8));
  }
  QZ_AVX2 static V minU8(V a, V b) { return _mm256_min_epu8(a, b); }
  QZ_AVX2 static V maxU8(V a, V b) { return _mm256_max_epu8(a, b); }
  // A saturating subtraction: any difference below 0 becomes 0.
  QZ_AVX2 static V subsU8(V a, V b) { return _mm256_subs_epu8(a, b); }
  QZ_AVX2 static V cmpeq8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  // ~a & b.
  QZ_AVX2 static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
  QZ_AVX2 static V set8(uint8_t v) { return _mm256_set1_epi8(char(v)); }
  // |a - b| of 16-bit lanes holding 0..255.
  QZ_AVX2 static V absDiff16(V a, V b) { return _mm256_sub_epi16(_mm256_max_epi16(a, b), _mm256_min_epi16(a, b)); }
};

}  // namespace
}  // namespace qz::modes

// Code between these markers is compiled for AVX2, so the shared kernels in the included header
// are built with AVX2 instructions.
QZ_SIMD_TARGET_BEGIN("avx2")
#include "modes/neighbour_kernels_simd.h"

namespace qz::modes {
namespace {
// The table is built at compile time from the shared kernels over Avx2Lanes.
constexpr NeighbourKernels kAvx2 = simd::kernelTable<Avx2Lanes>("avx2");
}  // namespace
}  // namespace qz::modes
QZ_SIMD_TARGET_END

namespace qz::modes {
// This returns the table only when the running processor reports AVX2, and null otherwise.
const NeighbourKernels* avx2NeighbourKernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }
}  // namespace qz::modes
