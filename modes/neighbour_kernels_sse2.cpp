// The neighbourhood kernels on SSE2's 128-bit lanes.
#include <emmintrin.h>

#include <algorithm>
#include <vector>

#include "modes/neighbour_kernels.h"
#include "modes/simd_target.h"

// Each lane function is built for SSE2 and forced inline into the SSE2-compiled kernels.
#define QZ_SSE2 __attribute__((target("sse2"), always_inline)) inline

namespace qz::modes {
namespace {

// Supplies the lane set the shared templates need: k8, k16 and k32 are the 8-, 16- and 32-bit
// lanes in one 128-bit register.
struct Sse2Lanes {
  using V = __m128i;
  static constexpr int32_t k8 = 16, k16 = 8, k32 = 4;
  QZ_SSE2 static V zero() { return _mm_setzero_si128(); }
  QZ_SSE2 static V set16(int16_t v) { return _mm_set1_epi16(v); }
  QZ_SSE2 static V set32(int32_t v) { return _mm_set1_epi32(v); }
  // Masks the upper 32 bits of each 64-bit lane, which divideLanes keeps from the odd products.
  QZ_SSE2 static V set64High() { return _mm_set1_epi64x(int64_t(0xFFFFFFFF00000000u)); }
  QZ_SSE2 static V load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  QZ_SSE2 static void store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  // Reads only 8 bytes and zero-extends them to eight 16-bit lanes.
  QZ_SSE2 static V load8to16(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  }
  QZ_SSE2 static V add16(V a, V b) { return _mm_add_epi16(a, b); }
  QZ_SSE2 static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  QZ_SSE2 static V mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
  QZ_SSE2 static V mulhiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  // The count goes in a register; SSE2 gives 0 for counts above 15, so the Gaussian term's shift
  // of 16 - 0 drops hi entirely.
  QZ_SSE2 static V srl16(V a, int32_t n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  QZ_SSE2 static V sll16(V a, int32_t n) { return _mm_sll_epi16(a, _mm_cvtsi32_si128(n)); }
  QZ_SSE2 static V or_(V a, V b) { return _mm_or_si128(a, b); }
  QZ_SSE2 static V and_(V a, V b) { return _mm_and_si128(a, b); }
  QZ_SSE2 static V srli64(V a, int32_t n) { return _mm_srl_epi64(a, _mm_cvtsi32_si128(n)); }
  QZ_SSE2 static V mulU32(V a, V b) { return _mm_mul_epu32(a, b); }
  QZ_SSE2 static V srl32(V a, int32_t n) { return _mm_srl_epi32(a, _mm_cvtsi32_si128(n)); }
  QZ_SSE2 static V sra32(V a, int32_t n) { return _mm_sra_epi32(a, _mm_cvtsi32_si128(n)); }
  QZ_SSE2 static V add32(V a, V b) { return _mm_add_epi32(a, b); }
  QZ_SSE2 static V sub32(V a, V b) { return _mm_sub_epi32(a, b); }
  QZ_SSE2 static V cmpgt32(V a, V b) { return _mm_cmpgt_epi32(a, b); }
  QZ_SSE2 static V mullo32(V a, V b) {
    // SSE2 has no 32-bit low multiply, so even and odd lanes are multiplied into 64-bit products
    // separately.
    const V even = _mm_mul_epu32(a, b), odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    // Shuffle 0x08 gathers the low halves of the two 64-bit products, and the unpack interleaves
    // them back into lanes 0, 1, 2, 3.
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
  }
  QZ_SSE2 static void widen16(V v, V& lo, V& hi) {
    lo = _mm_unpacklo_epi16(v, _mm_setzero_si128());
    hi = _mm_unpackhi_epi16(v, _mm_setzero_si128());
  }
  QZ_SSE2 static void widenSigned16(V v, V& lo, V& hi) {
    // The arithmetic shift by 15 gives 0 or all-ones per lane, which becomes the upper half of
    // each 32-bit value.
    const V sign = _mm_srai_epi16(v, 15);
    lo = _mm_unpacklo_epi16(v, sign);
    hi = _mm_unpackhi_epi16(v, sign);
  }
  // lo, hi += v * w in 32 bits, v and w below 2^15 (the product from its halves).
  QZ_SSE2 static void mulAdd16to32(V v, int16_t w, V& lo, V& hi) {
    const V weight = _mm_set1_epi16(w);
    const V low = _mm_mullo_epi16(v, weight), high = _mm_mulhi_epu16(v, weight);
    lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(low, high));
    hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(low, high));
  }
  QZ_SSE2 static void mulAddSigned16to32(V v, int16_t w, V& lo, V& hi) {
    const V weight = _mm_set1_epi16(w);
    // The signed high half with the low half gives the signed 32-bit product.
    const V low = _mm_mullo_epi16(v, weight), high = _mm_mulhi_epi16(v, weight);
    lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(low, high));
    hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(low, high));
  }
  // k16 signed 16-bit values, limited to 0..255.
  QZ_SSE2 static void store16to8(uint8_t* p, V v) {
    // packus saturates each signed 16-bit lane to 0..255, and only the low 8 bytes are stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
  }
  // k16 signed 32-bit values (lo the first k32), limited to 0..255.
  QZ_SSE2 static void store32to8(uint8_t* p, V lo, V hi) { store16to8(p, _mm_packs_epi32(lo, hi)); }
  QZ_SSE2 static V minU8(V a, V b) { return _mm_min_epu8(a, b); }
  QZ_SSE2 static V maxU8(V a, V b) { return _mm_max_epu8(a, b); }
  QZ_SSE2 static V subsU8(V a, V b) { return _mm_subs_epu8(a, b); }
  QZ_SSE2 static V cmpeq8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  // ~a & b.
  QZ_SSE2 static V andnot(V a, V b) { return _mm_andnot_si128(a, b); }
  QZ_SSE2 static V set8(uint8_t v) { return _mm_set1_epi8(char(v)); }
  // |a - b| of 16-bit lanes holding 0..255.
  QZ_SSE2 static V absDiff16(V a, V b) { return _mm_sub_epi16(_mm_max_epi16(a, b), _mm_min_epi16(a, b)); }
};

}  // namespace
}  // namespace qz::modes

// The shared template header is included here, after Sse2Lanes, as the templates need their lane
// set defined first.
QZ_SIMD_TARGET_BEGIN("sse2")
#include "modes/neighbour_kernels_simd.h"

namespace qz::modes {
namespace {
constexpr NeighbourKernels kSse2 = simd::kernelTable<Sse2Lanes>("sse2");
}  // namespace
}  // namespace qz::modes
QZ_SIMD_TARGET_END

namespace qz::modes {
// Returns null when the processor does not report SSE2.
const NeighbourKernels* sse2NeighbourKernels() { return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr; }
}  // namespace qz::modes
