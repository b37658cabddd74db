// The page the PostScript writers place a picture on: the paper, its
// borders, the picture's size on paper, its resolution and whether it is
// fitted. One page for the process, shared by PSQZIO and EPSQZIO, so what
// the user sets in any options panel holds for every later save.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/qz_export.h"
#include "qzio/codec_postscript.h"

namespace qz::codec {

// The entries of the paper pop-up, in order.
enum PostScriptPaper : uint32_t { kPaperLetter, kPaperLegal, kPaperA4, kPaperCustomInches, kPaperCustomCentimetres };
inline constexpr uint32_t kPaperCount = 5;

// Units as the measurement fields count them.
inline constexpr int32_t kUnitCentimetres = 1, kUnitMillimetres = 2, kUnitInches = 3, kUnitDotsPerInch = 5;

struct PaperRow {
  const char* label;  // as the pop-up shows it
  float width;        // millimetres; 0 for a custom row, whose size stays as typed
  float height;
  int32_t unit;       // the page fields show the paper in this unit
};
// The row of a pop-up entry; index must be below kPaperCount.
QZ_EXPORT const PaperRow& paperRow(uint32_t index);

enum PostScriptBorder : uint32_t { kBorderLeft, kBorderRight, kBorderTop, kBorderBottom };
inline constexpr uint32_t kBorderCount = 4;

// Lengths in millimetres, the resolution in dots per inch. Written by the
// options methods on the panel's thread and read by saves on others.
struct QZ_EXPORT PostScriptPage {
  std::atomic<uint32_t> paper{kPaperLetter};
  std::atomic<float> pageWidth{215.90044f};  // Letter
  std::atomic<float> pageHeight{279.4f};
  std::atomic<float> borders[kBorderCount] = {10.0f, 10.0f, 10.0f, 10.0f};
  std::atomic<float> imageWidth{0.0f};  // on paper; 0 until a picture is placed
  std::atomic<float> imageHeight{0.0f};
  std::atomic<float> resolution{72.0f};
  std::atomic<bool> fit{true};

  // The writer's settings from this page.
  PostScriptSettings settings(bool encapsulated) const;
  // Back to Letter, 10 mm borders, 72 dpi, fitted.
  void restoreDefaults();
};

// The process's page.
QZ_EXPORT PostScriptPage& postScriptPage();

}  // namespace qz::codec
