// The nearest colour among a run of colourmap entries: the smallest squared
// distance, the lowest index among equals. A scalar reference, an SSE2 form
// that gives the same answers four colours at a time, and the form the
// search uses.
#pragma once

#include <array>
#include <cstdint>

#include "host/qz_export.h"

namespace qz::codec {

// A colourmap laid out for the search: the red and green of colour i at 2i
// and 2i + 1 of redGreen, its blue at 2i of blueZero (2i + 1 stays 0), and
// room after the last colour for reads four colours wide.
struct QZ_EXPORT SearchColours {
  static constexpr uint32_t kMost = 256;
  alignas(16) std::array<int16_t, 2 * (kMost + 4)> redGreen{};
  alignas(16) std::array<int16_t, 2 * (kMost + 4)> blueZero{};
  // Entries red | green << 8 | blue << 16; at most kMost of them.
  void set(const uint32_t* colours, uint32_t count);
};

// The index of the colour nearest to (r, g, b) among first to last - 1;
// first < last <= SearchColours::kMost.
using NearestInRun = uint8_t (*)(const SearchColours& colours, uint32_t first, uint32_t last, uint8_t r, uint8_t g,
                                 uint8_t b);

QZ_EXPORT uint8_t nearestInRunScalar(const SearchColours& colours, uint32_t first, uint32_t last, uint8_t r,
                                     uint8_t g, uint8_t b);
// Null where the build has no SSE2 form.
QZ_EXPORT NearestInRun nearestInRunSse2();
// The form the search uses.
QZ_EXPORT NearestInRun nearestInRun();

}  // namespace qz::codec
