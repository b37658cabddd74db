// What the compositor kernels' forms share across their files: the scalar
// reference for the vector form's last pixels, and the read-ahead.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

#include "image/compositor_kernels.h"

namespace qz {

// The scalar blends of pixels from..count-1.
void blendColourTail(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                     const uint8_t* a, int32_t from, int32_t count);
void blendRowsTail(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                   const uint8_t* a, int32_t from, int32_t count);

// The blends compute more than they move, so while one runs it asks for the
// rows the pass reads next: a row kernel's next piece below (the same columns
// a piece on), its transparency, and the destination it writes. One line of
// each a call per 64 pixels; prefetches never fault, past a row's end they
// reach the next row.
inline constexpr int32_t kPrefetchAhead = 1024;
inline void prefetchAhead(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* a, int32_t i) {
  // Addresses, not pointers: they may lie past the end of the rows' block.
  auto ask = [i](const void* row) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(row) + uintptr_t(i + kPrefetchAhead)),
                 _MM_HINT_T0);
  };
  for (int c = 0; c < 3; ++c) {
    ask(below[c]);
    if (dst[c] != below[c]) ask(dst[c]);
  }
  ask(a);
}

}  // namespace qz
