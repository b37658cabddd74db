// Colour reduction on image buffers, behind QZIO__ComputeBestColourmapA and
// QZIO__GetBufferData: a colourmap made for a true-colour buffer, then its
// rows mapped to indices in that colourmap. The reduction made by the first
// call is kept for the second on the thread that made it, so savers on
// several threads (a batch beside the web-save estimate) never share one.
#pragma once

#include <atomic>
#include <cstdint>

#include "qzio/qzio.h"

namespace qzio {

// The GIF writer's dithering strength, 0 to 100: error diffusion maps with it.
extern std::atomic<int32_t> gGifDithering;

struct ColourmapMade {
  uint32_t result;  // 1; 2 no memory (the colourmap is left as it was); 6 no picture to read
  uint32_t count;   // colours made, in the buffer's colourmap from entry 0
};

// The colourmap of at most `colours` (2 to 256; 1 makes none) colours for the buffer's
// picture, read as R, G, B (true colour, or grey as R = G = B).
ColourmapMade ComputeBestColourmap(QZIO_ImageBuffer* buffer, uint32_t colours);

}  // namespace qzio
