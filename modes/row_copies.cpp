// Shifted and mirrored row copies, and the reversed copy with its SSE2 form.
#include "modes/row_copies.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace qz::modes {
namespace {

#define QZ_SSE2 __attribute__((target("sse2")))

// Sixteen bytes at a time: the dwords reversed, then the words in each
// dword, then the bytes in each word.
QZ_SSE2 void Qz__ReverseBytesSse2(const uint8_t* last, uint8_t* dst, int32_t count) {
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last - k - 15));
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
  }
  for (; k < count; ++k) dst[k] = last[-k];
}

#undef QZ_SSE2

ReverseKernel Qz__ChosenReverse() {
  const ReverseKernel sse2 = reverseBytesSse2();
  return sse2 ? sse2 : reverseBytes;
}

}  // namespace

void reverseBytes(const uint8_t* last, uint8_t* dst, int32_t count) {
  for (int32_t k = 0; k < count; ++k) dst[k] = last[-k];
}

ReverseKernel reverseBytesSse2() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return available ? Qz__ReverseBytesSse2 : nullptr;
}

void copyShifted(const SourceRow& row, int64_t start, int32_t width, int32_t count, uint8_t* dst) {
  const auto left = int32_t(std::clamp<int64_t>(-start, 0, count));
  const auto right = int32_t(std::clamp<int64_t>(start + count - width, 0, count - left));
  const int32_t middle = count - left - right;
  if (left > 0) std::memset(dst, row[0], size_t(left));
  if (middle > 0) std::memcpy(dst + left, row.from(int32_t(start + left), middle), size_t(middle));
  if (right > 0) std::memset(dst + left + middle, row[width - 1], size_t(right));
}

const uint8_t* shiftedRow(const SourceRow& row, int64_t start, int32_t width, int32_t count, uint8_t* dst) {
  if (start >= 0 && start + count <= width) return row.from(int32_t(start), count);
  copyShifted(row, start, width, count, dst);
  return dst;
}

void copyMirrored(const SourceRow& row, int64_t start, int32_t width, int32_t count, uint8_t* dst) {
  static const ReverseKernel reverse = Qz__ChosenReverse();
  // Columns past the right edge come first, then the reversed middle, then
  // those before the left edge.
  const auto lead = int32_t(std::clamp<int64_t>(start - (width - 1), 0, count));
  const auto trail = int32_t(std::clamp<int64_t>(int64_t(count) - 1 - start, 0, count - lead));
  const int32_t middle = count - lead - trail;
  if (lead > 0) std::memset(dst, row[width - 1], size_t(lead));
  if (middle > 0) {
    const auto first = int32_t(start - lead - (middle - 1));  // the lowest column read
    reverse(row.from(first, middle) + (middle - 1), dst + lead, middle);
  }
  if (trail > 0) std::memset(dst + lead + middle, row[0], size_t(trail));
}

}  // namespace qz::modes
