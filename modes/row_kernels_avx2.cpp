// The AVX2 row kernels: the HSV rows sixteen pixels a step, widened to
// 16-bit lanes, and the row combines thirty-two bytes a step (the widening
// unpacks and the narrowing pack both work within each 16-byte half, so the
// bytes come back in their order).
#include <immintrin.h>

#include <cstdint>

#include "modes/hsv_rows.h"
#include "modes/row_combine.h"
#include "modes/simd_target.h"

// Everything included below is compiled for AVX2. Its kernels are reached only through the tables
// that avx2HsvRowKernels and avx2CombineKernels hand out once Qz__HasAvx2 finds the unit.
QZ_SIMD_TARGET_BEGIN("avx2")

#include "modes/combine_lanes.h"
#include "modes/hsv_lanes.h"
#include "modes/row_kernel_entries.h"

namespace qz::modes {
namespace {

struct Avx2Lanes {
  using V = __m256i;
  // One pixel per 16-bit lane, so sixteen pixels fill the 256-bit vector.
  static constexpr int32_t kLanes = 16;
  static V zero() { return _mm256_setzero_si256(); }
  // Reads exactly sixteen bytes and zero-extends each one to a lane, so a byte of 200 becomes the
  // lane value 200, not a negative one.
  static V load(const uint8_t* p) { return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
  static void store(uint8_t* p, V v) {
    // Packs with unsigned saturation: lanes 0-7 come from the low half and 8-15 from the high
    // half, so the sixteen bytes keep their order. A lane of -3 stores 0 and one of 300 stores
    // 255.
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
  }
  static V set1(int16_t v) { return _mm256_set1_epi16(v); }
  static V add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V mullo(V a, V b) { return _mm256_mullo_epi16(a, b); }
  // The high 16 bits of the lanes' unsigned 32-bit product, so 65535 * 2 gives 1.
  static V mulhiu(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  static V subsu(V a, V b) { return _mm256_subs_epu16(a, b); }
  // The count goes in through a vector register, so it may vary at run time. A count of 16 or more
  // clears every lane.
  static V shl(V a, int n) { return _mm256_sll_epi16(a, _mm_cvtsi32_si128(n)); }
  static V shr(V a, int n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static V max(V a, V b) { return _mm256_max_epi16(a, b); }
  static V min(V a, V b) { return _mm256_min_epi16(a, b); }
  static V cmpeq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  static V cmpgt(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  static V andv(V a, V b) { return _mm256_and_si256(a, b); }
  static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static V orv(V a, V b) { return _mm256_or_si256(a, b); }
  static V xorv(V a, V b) { return _mm256_xor_si256(a, b); }
  using Bytes = __m256i;
  static constexpr int32_t kBytes = 32;
  static Bytes loadBytes(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void storeBytes(uint8_t* p, Bytes v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Bytes minBytes(Bytes a, Bytes b) { return _mm256_min_epu8(a, b); }
  static Bytes maxBytes(Bytes a, Bytes b) { return _mm256_max_epu8(a, b); }
  static Bytes addsBytes(Bytes a, Bytes b) { return _mm256_adds_epu8(a, b); }
  static Bytes subsBytes(Bytes a, Bytes b) { return _mm256_subs_epu8(a, b); }
  static Bytes orBytes(Bytes a, Bytes b) { return _mm256_or_si256(a, b); }
  static Bytes xorBytes(Bytes a, Bytes b) { return _mm256_xor_si256(a, b); }
  // Unpacks within each 128-bit half: widenLow takes bytes 0-7 and 16-23, and widenHigh takes
  // bytes 8-15 and 24-31. narrow's pack puts each byte back in its place.
  static V widenLow(Bytes v) { return _mm256_unpacklo_epi8(v, zero()); }
  static V widenHigh(Bytes v) { return _mm256_unpackhi_epi8(v, zero()); }
  static Bytes narrow(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
};

using Entries = RowKernelEntries<Avx2Lanes>;
// Filled during static initialization with the entry points. The name "avx2" labels this set in
// the kernel tables.
const HsvRowKernels kAvx2Hsv = Entries::hsv("avx2");
const CombineKernels kAvx2Combine = Entries::combine("avx2");

}  // namespace
}  // namespace qz::modes

QZ_SIMD_TARGET_END

namespace qz::modes {
namespace {

bool Qz__HasAvx2() {
  // Called before __builtin_cpu_supports so the answer holds even when it is asked during static
  // initialization.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace

const HsvRowKernels* avx2HsvRowKernels() {
  // Checked once, on the first call. A processor without AVX2 gets null, so callers must fall back
  // to another table.
  static const bool available = Qz__HasAvx2();
  return available ? &kAvx2Hsv : nullptr;
}

const CombineKernels* avx2CombineKernels() {
  static const bool available = Qz__HasAvx2();
  return available ? &kAvx2Combine : nullptr;
}

}  // namespace qz::modes
