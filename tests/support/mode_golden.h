// Golden hashes of what a mode makes: a mode with its settings renders a few
// busy pictures of awkward sizes, colour documents through the compositor
// (an opaque layer over the whole picture, and one over a Multiply layer, so
// the data below is a composite) and a grey document through one direct
// render of the whole picture; the bytes of all of them fold into one hash.
// A case table pins a mode's output, so a faster kernel that changes a
// single byte fails with the case's name. QZ_PRINT_GOLDEN=1 prints every
// case's hash (to fill a new table from the code as it stands).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "modes/neighbour_kernels.h"
#include "support/each_vector_target.h"

namespace qztest {
// The golden kits of the mode test folders share names; each lives in an
// inline namespace of its own, so a program linking both keeps them apart.
inline namespace neighbourhoods {

// A picture of four kinds of area in bands: noise, a smooth ramp, a
// checker of 0 and 255 (every kernel's clamps) and flat areas near the ends.
inline Rgb GoldenPixel(int32_t x, int32_t y) {
  switch ((x / 9 + y / 5) % 4) {
    case 0: return NoisePixel(x, y);
    case 1: return {uint8_t(x * 3 + y), uint8_t(255 - x * 2), uint8_t(y * 7 + 40)};
    case 2: {
      const uint8_t v = (x + y) % 2 ? 255 : 0;
      return {v, uint8_t(255 - v), v};
    }
    default: return {254, 1, uint8_t((x * 5) % 3 == 0 ? 255 : 0)};
  }
}

// FNV-1a over bytes, continuing from `hash`.
inline uint64_t FoldBytes(uint64_t hash, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3u;
  return hash;
}

struct GoldenSize {
  int32_t width, height;
};
// Widths around the vector lengths and past a run's 64 columns.
inline constexpr GoldenSize kGoldenSizes[] = {{1, 3}, {7, 5}, {17, 9}, {33, 4}, {70, 6}, {1031, 3}};

// The grey picture rendered by one call over the whole of it (what a caller
// that renders a grey image does), the output rows row after row.
inline std::vector<uint8_t> GreyRender(const ModeCase& c, const std::function<void(Qz_Object*)>& setUp,
                                       int32_t width, int32_t height) {
  GreyDocument grey(width, height, [](int32_t x, int32_t y) { return GoldenPixel(x, y)[size_t((x + y) % 3)]; });
  if (!grey.image) return {};
  Qz_Object* mode = MakeMode(c.mode, nullptr);
  if (!mode) {
    ADD_FAILURE() << "no mode " << c.mode;
    return std::vector<uint8_t>(size_t(width) * size_t(height), 7);
  }
  ApplySettings(mode, c.settings);
  if (setUp) setUp(mode);
  const std::vector<uint8_t> out = grey.Render(mode);
  Qz_DisposeObject(mode);
  return out;
}

// The hash of the case's renders over every size; setUp, when given, sets
// what a plain setting cannot (a matrix) after the settings.
inline uint64_t GoldenHash(const ModeCase& c, const std::function<void(Qz_Object*)>& setUp = {}) {
  uint64_t hash = 0xcbf29ce484222325u;
  // The case on an opaque layer over all of `doc`, composited and folded in.
  auto fold = [&](Document& doc, Rgb colour) {
    Qz_Image* layer = doc.AddPaintLayer(c.mode, colour, 0, 0, doc.width(), doc.height(),
                                        [](int32_t, int32_t) { return uint8_t(255); });
    if (!layer) return false;
    ApplySettings(layer->mode, c.settings);
    if (setUp) setUp(layer->mode);
    doc.Composite();
    hash = FoldBytes(hash, doc.Planes());
    return true;
  };
  for (const GoldenSize& size : kGoldenSizes) {
    {
      Document doc(size.width, size.height, GoldenPixel);
      if (!fold(doc, {200, 60, 30})) return 0;
    }
    {
      Document doc(size.width, size.height, GoldenPixel);
      doc.AddPaintLayer("Multiply", {90, 200, 30}, 0, 0, size.width, size.height,
                        [](int32_t x, int32_t y) { return Noise(x, y, 5); });
      if (!fold(doc, {10, 220, 90})) return 0;
    }
    hash = FoldBytes(hash, GreyRender(c, setUp, size.width, size.height));
  }
  return hash;
}

struct GoldenCase {
  ModeCase mode;
  uint64_t hash;
  std::function<void(Qz_Object*)> setUp = {};
};

// Every case's hash must be the one written beside it, with the row
// kernels of every target this build compiles and the processor has (the
// scalar references under Highway's one-lane fallback).
inline void ExpectGoldenHashes(const std::vector<GoldenCase>& cases) {
  const bool print = std::getenv("QZ_PRINT_GOLDEN") != nullptr;
  forEachVectorTarget([&](const char*) {
    for (const GoldenCase& g : cases) {
      SCOPED_TRACE(testing::Message() << CaseName(g.mode) << " (" << qz::modes::neighbourKernels().name << ")");
      const uint64_t got = GoldenHash(g.mode, g.setUp);
      if (print) std::printf("%s: 0x%016llxu\n", CaseName(g.mode).c_str(), static_cast<unsigned long long>(got));
      EXPECT_EQ(got, g.hash) << "0x" << std::hex << got;
    }
  });
}

}  // namespace neighbourhoods
}  // namespace qztest
