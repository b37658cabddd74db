// Colour reduction for colour-mapped writers: an octree builds a colourmap of
// at most n colours for a true-colour picture, then maps pixels to it by
// nearest colour or with a one-row error diffusion of a given strength.
// Everything lives in the object, so reductions on several threads never meet.
#pragma once

#include <array>
#include <cstdint>

#include "host/qz_export.h"
#include "qzio/codec_rows.h"
#include "qzio/nearest_colour.h"
#include "qzio/octree_cells.h"

namespace qz::codec {

class QZ_EXPORT ColourReduction {
 public:
  // Row y of the picture as R, G, B; may be called from several threads at once.
  using RowFetch = OctreeCells::RowFetch;

  // Builds the colourmap for the picture's rows with at most n colours (n
  // limited to 1..256; 1 makes none, as a tree of no levels has no leaf).
  // 1; 2 no memory; 6 when a row cannot be had. An earlier colourmap is
  // dropped first.
  uint32_t build(const RowFetch& fetch, uint32_t width, uint32_t height, uint32_t n);
  // The same from one R, G, B picture in memory, width * height pixels.
  uint32_t build(const uint8_t* rgb, uint32_t width, uint32_t height, uint32_t n);

  uint32_t colourCount() const { return count_; }
  // Entry i = red | green << 8 | blue << 16.
  const std::array<uint32_t, 256>& colourmap() const { return colourmap_; }

  // The index of the colour nearest to (r, g, b).
  uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) const { return search_.nearest(r, g, b); }
  // Maps one row of R, G, B to indices with error diffusion at strength 0 to
  // 100 (0 is plain nearest colour). Rows alternate direction and the error
  // carries from row to row until restartDither.
  void mapRow(const uint8_t* rgb, uint32_t width, uint32_t strength, uint8_t* indices);
  void restartDither();

 private:
  struct Levels;

  void makeColours(const OctreeCells& cells, uint32_t depth, uint32_t limit);

  uint32_t count_ = 0;
  std::array<uint32_t, 256> colourmap_{};
  NearestColour search_;
  int32_t error_[3] = {0, 0, 0};
  bool leftToRight_ = true;
};

}  // namespace qz::codec
