// The AVX2 form of the point modes' kernels, built with its own target so
// the rest builds for any x86-64.
#pragma once

#include "modes/point_kernels.h"

namespace qz::modes {

// The AVX2 kernels, or none when the processor lacks AVX2.
const PointKernels* avx2PointKernelsIfSupported();

}  // namespace qz::modes
