// GIF codec core: reads the first picture that covers the whole screen (later
// whole-screen frames replace it, so an animation loads as its last frame),
// global and local colour tables, interlaced or not; writes one-picture
// GIF89a files of a picture already mapped to its colourmap.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qzio/codec_rows.h"

namespace qz::codec {

// The picture the writer codes, already reduced to a colourmap: each row as
// indices into it.
class IndexedRows {
 public:
  virtual ~IndexedRows() = default;
  // Row y (top row 0) as `width` colourmap indices; false when it cannot be had.
  virtual bool indices(uint32_t y, uint8_t* row) = 0;
  // Called after each row coded with the rows done so far; false asks to stop.
  virtual bool progress(uint32_t done, uint32_t total) = 0;
};

// 1 with `info` (24-bit true colour) from the first 13 bytes of a file of
// fileSize bytes; 8 when it is not GIF; 3 when the file is far too short.
QZ_EXPORT uint32_t gifIdentify(std::span<const uint8_t> head, uint64_t fileSize, ImageInfo& info);

// Decodes a whole file into R, G, B rows sized as identify said. 1 (a broken
// later frame keeps the last whole one, reported as partial); 3 damaged data;
// 11 a first picture smaller than the screen; 2 no memory; 8 not GIF;
// 9 stopped.
QZ_EXPORT uint32_t gifDecode(std::span<const uint8_t> file, PixelRows& rows);

// Appends a one-picture GIF89a file to `out`: the first colourCount (1 to
// 256) entries of colourmap (red | green << 8 | blue << 16) as its colour
// table, the rows coded in order or in the four interlace passes. 1; 6 bad
// size, colour count or rows; 2 no memory; 9 stopped.
QZ_EXPORT uint32_t gifEncodeIndexed(uint32_t width, uint32_t height, const uint32_t* colourmap, uint32_t colourCount,
                                    bool interlaced, IndexedRows& rows, std::vector<uint8_t>& out);

}  // namespace qz::codec
