// The new-image requester's arithmetic: reading a preset text into a size
// in pixels, and the memory a new document will take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/qz_export.h"

namespace qz::requesters {

struct PresetSize {
  int32_t width, height;
  int32_t unit;  // the unit to show the fields in; 0 keeps the user's
};

// "640 x 480" (pixels), "4 x 6 Inches" or "100 x 150 mm" (at the resolution
// in dots per inch). None for a text without an "x" or without two numbers
// around it. Read in the C locale.
QZ_EXPORT std::optional<PresetSize> parsePreset(const std::string& text, float resolution);

// Kilobytes a new document of that size and depth (8 grey, 24 colour) takes
// with its first layer of the kind (1 paint layer, else image layer),
// counted as the check that refuses a picture too big for memory counts it.
QZ_EXPORT int64_t newImageMemoryKB(int64_t width, int64_t height, int32_t depth, int32_t layerKind);

// "Memory: 2100KB": the label and that size.
QZ_EXPORT std::string memoryText(const char* label, int64_t width, int64_t height, int32_t depth,
                                 int32_t layerKind);

// The largest side a new image may have: that of its first layer, whose
// size and place files keep in 16-bit fields.
inline constexpr int32_t kMaxNewImageSide = 32767;

}  // namespace qz::requesters
