// What the compositor kernels' forms share across their files: the scalar
// reference for a vector form's last pixels, and the AVX2 form (built with
// its own target, so the rest builds for any x86-64).
#pragma once

#include <cstdint>

#include "image/compositor_kernels.h"

namespace qz {

// The scalar blends of pixels from..count-1.
void blendColourTail(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                     const uint8_t* a, int32_t from, int32_t count);
void blendRowsTail(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                   const uint8_t* a, int32_t from, int32_t count);

// The AVX2 kernels, or none when the processor lacks AVX2.
const CompositorKernels* avx2CompositorKernelsIfSupported();

}  // namespace qz
