// What the point and tonal mode tests share: a mode with settings on an
// opaque layer over a document, rendered through the compositor and through
// the strict direct render, and a grey document rendered directly.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "compositor/compositor_kit.h"

namespace pointtest {

using qztest::Document;
using qztest::Rgb;

// (setter id, value) pairs sent to the mode before it renders.
using Settings = std::vector<std::pair<uint32_t, int32_t>>;

inline void Apply(Qz_Object* mode, const Settings& settings) {
  for (const auto& [setter, value] : settings) Qz_DoMethod(mode, setter, uint32_t(value));
}

inline uint8_t Opaque(int32_t, int32_t) { return 255; }

// The mode's output for each pixel of `below` (one row), through the
// compositor and through the strict render, which must agree.
inline std::vector<Rgb> RenderRow(const std::string& mode, const Settings& settings,
                                  const std::vector<Rgb>& below) {
  const auto width = int32_t(below.size());
  Document doc(width, 2, [&](int32_t x, int32_t) { return below[size_t(x)]; });
  Qz_Image* layer = doc.AddPaintLayer(mode, {0, 0, 0}, 0, 0, width, 2, Opaque);
  if (!layer) return {};
  Apply(layer->mode, settings);
  doc.Composite();
  const std::vector<Rgb> strict = qztest::StrictRender(doc, layer, 0, width - 1, 1, 1);
  for (int32_t x = 0; x < width; ++x) EXPECT_EQ(doc.Pixel(x, 1), strict[size_t(x)]) << "column " << x;
  return strict;
}

// A grey document's row rendered directly: the answer and the grey row
// written (7 where nothing was written).
struct GreyResult {
  QzWord answer;
  std::vector<uint8_t> out;
};
inline GreyResult RenderGrey(Qz_Object* mode, const std::vector<uint8_t>& row) {
  const qztest::GreyDocument grey(int32_t(row.size()), 1, [&](int32_t x, int32_t) { return row[size_t(x)]; });
  GreyResult result{0, {}};
  if (grey.image) result.out = grey.Render(mode, nullptr, &result.answer);
  return result;
}

// A row of pixels below a mode with its settings, and what the mode makes of them.
struct PixelCase {
  const char* name;
  const char* mode;
  Settings settings;
  std::vector<Rgb> below, expected;
};

// A busy document 230 x 24 with one layer of the mode painted in bands with
// long clear gaps, so rows are cut into several runs.
struct BandedScene {
  explicit BandedScene(const std::string& mode, const Settings& settings = {})
      : doc(230, 24, qztest::NoisePixel) {
    layer = doc.AddPaintLayer(mode, {200, 120, 40}, 0, 0, 230, 24, qztest::GappedAlpha);
    if (layer) Apply(layer->mode, settings);
  }
  Document doc;
  Qz_Image* layer = nullptr;
};

}  // namespace pointtest

#include "compositor/magick_kit.h"

namespace pointtest {

// What ImageMagick's convert makes of the document's background with the
// given operators (PPM in and out); empty when it cannot tell.
inline std::vector<Rgb> MagickOf(const Document& doc, const std::string& operators) {
  const Qz_Image* image = doc.image;
  return qztest::MagickOf(
      doc.width(), doc.height(),
      [image](int32_t x, int32_t y) { return Rgb{image->undoR[y][x], image->undoG[y][x], image->undoB[y][x]}; },
      operators);
}

// The document's composite, row after row.
inline std::vector<Rgb> Pixels(const Document& doc) {
  std::vector<Rgb> pixels;
  for (int32_t y = 0; y < doc.height(); ++y)
    for (int32_t x = 0; x < doc.width(); ++x) pixels.push_back(doc.Pixel(x, y));
  return pixels;
}

}  // namespace pointtest
