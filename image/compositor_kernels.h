// The compositor's hottest kernels: a plain layer of one paint colour, or of
// a colour per pixel (a mode's output), over what lies below it, weighted by
// the layer's transparency; and the search of a transparency row for the
// runs a layer paints. A scalar reference that follows the formula, and a
// vector form that gives the same bytes, built for every instruction set and
// picked at run time from what the processor has.
#pragma once

#include <cstdint>

#include "host/qz_export.h"

namespace qz {

struct CompositorKernels {
  // Per channel: dst = below + ((colour - below) * (a * 257) + 257) >> 16
  // (arithmetic shift). below may be dst itself (the blend in place); every
  // pixel of dst is written unless below is dst.
  void (*blendColour)(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3],
                      const uint8_t* a, int32_t count);
  // The same with a colour per pixel: out[c][i] in place of colour[c].
  void (*blendRows)(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3],
                    const uint8_t* a, int32_t count);
  const char* name;
};

QZ_EXPORT const CompositorKernels& scalarCompositorKernels();
// The vector form for the best instruction set the processor has (and the
// build holds); name says which.
QZ_EXPORT const CompositorKernels& compositorKernels();

// The first index from `from` on whose byte is not 0, or count.
QZ_EXPORT int32_t firstNonZero(const uint8_t* a, int32_t from, int32_t count);
// The end of the run of a transparency row that starts at `from`: the start
// of the next span of at least kRunGap zero bytes, or count. Shorter gaps
// stay inside a run, so a row is not cut into many small mode calls.
inline constexpr int32_t kRunGap = 64;
QZ_EXPORT int32_t runEnd(const uint8_t* a, int32_t from, int32_t count);

}  // namespace qz
