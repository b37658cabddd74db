// The scalar form of the layer blends, which the vector form's last pixels go
// through, and the transparency row's run search (SSE2, which every x86-64
// has). The vector form is compositor_kernels_hwy.cpp.
#include "image/compositor_kernels.h"

#include <emmintrin.h>

#include "image/compositor_kernel_forms.h"

namespace qz {
namespace {

// Arithmetic shift floors negative sums, so the blend stays within the channel's byte: below 255,
// k 0, a 255 gives 255 + (-16711168 >> 16) = 255 - 255 = 0; with a 0 the sum is 257 >> 16 = 0 and
// below is kept.
inline uint8_t Qz__Blend(int32_t below, int32_t k, int32_t a) {
  return uint8_t(below + (((k - below) * (a * 257) + 257) >> 16));
}

// Each pixel is read before it is written at the same index, so dst may be below itself.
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

// In the struct's order: blendColour, blendRows, name.
const CompositorKernels kScalar = {Qz__BlendColourScalar, Qz__BlendRowsScalar, "scalar"};

// Sixteen bytes' zero mask, bit i for byte i.
inline uint32_t Qz__ZeroMask(const uint8_t* p) {
  // An unaligned load, so sixteen bytes from p must be readable.
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

}  // namespace

void blendColourTail(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                     const uint8_t* a, int32_t from, int32_t count) {
  // Shifted by from, the scalar loop starts at pixel from and runs count - from pixels; from equal
  // to count blends nothing.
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

int32_t firstNonZero(const uint8_t* a, int32_t from, int32_t count) {
  int32_t i = from;
  for (; i + 16 <= count; i += 16) {
    const uint32_t zeros = Qz__ZeroMask(a + i);
    // With zeros not 0xFFFF, one of ~zeros' low sixteen bits is set, so ctz is below 16: bytes 0–2
    // zero and byte 3 not gives i + 3.
    if (zeros != 0xFFFF) return i + __builtin_ctz(~zeros);
  }
  while (i < count && a[i] == 0) ++i;
  return i;
}

int32_t runEnd(const uint8_t* a, int32_t from, int32_t count) {
  // Carried across blocks, so a gap may begin in one block and end in the next.
  int32_t zeros = 0;  // zero bytes just before i
  int32_t i = from;
  for (; i + 16 <= count; i += 16) {
    const uint32_t mask = Qz__ZeroMask(a + i);
    if (mask == 0) {
      zeros = 0;
      continue;
    }
    // A zero block is skipped only while it cannot complete the gap: with 48 zeros before it, 64
    // is not below kRunGap, and the bytes are scanned to find where the gap's sixty-fourth zero
    // falls.
    if (mask == 0xFFFF && zeros + 16 < kRunGap) {
      zeros += 16;
      continue;
    }
    for (int32_t j = i; j < i + 16; ++j) {
      zeros = a[j] ? 0 : zeros + 1;
      // j + 1 - kRunGap is the gap's first zero byte, where the run ends.
      if (zeros == kRunGap) return j + 1 - kRunGap;
    }
  }
  // The last fewer than sixteen bytes, one by one.
  for (; i < count; ++i) {
    zeros = a[i] ? 0 : zeros + 1;
    if (zeros == kRunGap) return i + 1 - kRunGap;
  }
  return count;
}

}  // namespace qz
