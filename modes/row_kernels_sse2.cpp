// The SSE2 row kernels: the HSV rows eight pixels a step, widened to 16-bit
// lanes, and the row combines sixteen bytes a step.
#include <immintrin.h>

#include <cstdint>

#include "modes/hsv_rows.h"
#include "modes/row_combine.h"
#include "modes/simd_target.h"

// Everything included below is compiled for SSE2. Its kernels are reached only through the tables
// that sse2HsvRowKernels and sse2CombineKernels hand out once Qz__HasSse2 finds the unit.
QZ_SIMD_TARGET_BEGIN("sse2")

#include "modes/combine_lanes.h"
#include "modes/hsv_lanes.h"
#include "modes/row_kernel_entries.h"

namespace qz::modes {
namespace {

struct Sse2Lanes {
  using V = __m128i;
  // One pixel per 16-bit lane, so eight pixels fill the 128-bit vector.
  static constexpr int32_t kLanes = 8;
  static V zero() { return _mm_setzero_si128(); }
  static V load(const uint8_t* p) {
    // Reads only eight bytes and zero-extends them to lanes, so a byte of 200 becomes the lane
    // value 200.
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero());
  }
  // Packs v with itself, saturating to 0..255, and writes only the low eight bytes. A lane of -3
  // stores 0 and one of 260 stores 255.
  static void store(uint8_t* p, V v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v)); }
  static V set1(int16_t v) { return _mm_set1_epi16(v); }
  static V add(V a, V b) { return _mm_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
  static V mullo(V a, V b) { return _mm_mullo_epi16(a, b); }
  // The high 16 bits of the unsigned product, so 65535 * 2 gives 1.
  static V mulhiu(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static V subsu(V a, V b) { return _mm_subs_epu16(a, b); }
  // The shift count goes through a register, so it may vary at run time. A count of 16 or more
  // clears every lane.
  static V shl(V a, int n) { return _mm_sll_epi16(a, _mm_cvtsi32_si128(n)); }
  static V shr(V a, int n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static V max(V a, V b) { return _mm_max_epi16(a, b); }
  static V min(V a, V b) { return _mm_min_epi16(a, b); }
  static V cmpeq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  // Signed 16-bit compare, so a lane of -1 counts as below 0.
  static V cmpgt(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  static V andv(V a, V b) { return _mm_and_si128(a, b); }
  static V andnot(V a, V b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static V orv(V a, V b) { return _mm_or_si128(a, b); }
  static V xorv(V a, V b) { return _mm_xor_si128(a, b); }
  using Bytes = __m128i;
  // Sixteen bytes a step for the combines, twice the pixels of a lane vector; widenLow and
  // widenHigh split them.
  static constexpr int32_t kBytes = 16;
  static Bytes loadBytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void storeBytes(uint8_t* p, Bytes v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Bytes minBytes(Bytes a, Bytes b) { return _mm_min_epu8(a, b); }
  static Bytes maxBytes(Bytes a, Bytes b) { return _mm_max_epu8(a, b); }
  static Bytes addsBytes(Bytes a, Bytes b) { return _mm_adds_epu8(a, b); }
  static Bytes subsBytes(Bytes a, Bytes b) { return _mm_subs_epu8(a, b); }
  static Bytes orBytes(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
  static Bytes xorBytes(Bytes a, Bytes b) { return _mm_xor_si128(a, b); }
  // Bytes 0-7 and 8-15 are zero-extended to lanes, and narrow packs them back with unsigned
  // saturation in the same order.
  static V widenLow(Bytes v) { return _mm_unpacklo_epi8(v, zero()); }
  static V widenHigh(Bytes v) { return _mm_unpackhi_epi8(v, zero()); }
  static Bytes narrow(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
};

using Entries = RowKernelEntries<Sse2Lanes>;
// Built during static initialization. The name "sse2" labels this set in the kernel tables.
const HsvRowKernels kSse2Hsv = Entries::hsv("sse2");
const CombineKernels kSse2Combine = Entries::combine("sse2");

}  // namespace
}  // namespace qz::modes

QZ_SIMD_TARGET_END

namespace qz::modes {
namespace {

bool Qz__HasSse2() {
  // Called before __builtin_cpu_supports so the answer holds even during static initialization.
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") != 0;
}

}  // namespace

const HsvRowKernels* sse2HsvRowKernels() {
  // Checked once, on the first call. A processor without SSE2 gets null.
  static const bool available = Qz__HasSse2();
  return available ? &kSse2Hsv : nullptr;
}

const CombineKernels* sse2CombineKernels() {
  static const bool available = Qz__HasSse2();
  return available ? &kSse2Combine : nullptr;
}

}  // namespace qz::modes
