// Picks zlib's strategy for a PNG save by trying both on a sample of the
// picture's rows. On photographs the filtered rows are short-range noise:
// run-length matching (Z_RLE) then packs them as small as the full match
// search does, several times faster; on drawn pictures with repeats far
// apart (text, patterns) the full search packs much smaller and is kept.
#pragma once

#include <cstdint>

#include "qzio/codec_rows.h"

namespace qz::codec {

// Z_RLE or Z_DEFAULT_STRATEGY for rows of `layout` with `channels` bytes a
// pixel at zlib `level`; the default when the rows cannot be fetched or the
// picture is too small for the choice to matter.
QZ_EXPORT int pngChooseStrategy(PixelRows& rows, uint32_t width, uint32_t height, uint32_t layout, int channels,
                                int level);

}  // namespace qz::codec
