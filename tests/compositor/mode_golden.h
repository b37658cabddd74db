// Pins what a mode makes, byte for byte: its output over busy pictures of
// awkward sizes, 24-bit through the compositor (an opaque layer, on the
// bottom and over a layer below) and grey rendered directly, folded into
// one hash per case. A change of any byte of any case changes the hash.
//   qztest::ExpectGolden({{{"Clone", {{kQzCloneSetX, 5}}}, 0x...u, 0x...u}, ...});
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "compositor/compositor_kit.h"

namespace qztest {
// The golden kits of the mode test folders share names; each lives in an
// inline namespace of its own, so a program linking both keeps them apart.
inline namespace moved_pixels {

// FNV-1a over bytes, continued from `hash`.
inline uint64_t HashBytes(const uint8_t* bytes, size_t count, uint64_t hash = 14695981039346656037ull) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// A busy picture with the colours modes treat apart mixed in: runs of grey,
// pure primaries and secondaries, black and white, beside plain noise.
inline Rgb GoldenPixel(int32_t x, int32_t y, int32_t salt) {
  const uint8_t n = Noise(x, y, salt + 7);
  const Rgb noise{Noise(x, y, salt), Noise(x, y, salt + 1), Noise(x, y, salt + 2)};
  switch (n % 11) {
    case 0: return {noise[0], noise[0], noise[0]};
    case 1: return {uint8_t(n & 1 ? 255 : 0), uint8_t(n & 2 ? 255 : 0), uint8_t(n & 4 ? 255 : 0)};
    case 2: return {noise[0], noise[0], noise[1]};
    default: return noise;
  }
}

// The sizes every golden case runs at: one pixel, widths below, at and past
// a vector's width, and pictures whose sides differ.
struct GoldenSize {
  int32_t width, height;
};
inline constexpr GoldenSize kGoldenSizes[] = {{1, 1}, {7, 3}, {16, 5}, {33, 17}, {67, 41}, {130, 12}};

// The 24-bit output of the case at every golden size: an opaque layer of the
// mode over the whole document, then (67 x 41) the same layer over a
// Multiply layer, so that it reads a composite below it.
inline uint64_t ColourGolden(const ModeCase& c) {
  uint64_t hash = HashBytes(nullptr, 0);
  auto opaque = [](int32_t, int32_t) { return uint8_t(255); };
  for (const GoldenSize& size : kGoldenSizes) {
    Document doc(size.width, size.height, [&](int32_t x, int32_t y) { return GoldenPixel(x, y, size.width); });
    Qz_Image* layer = doc.AddPaintLayer(c.mode, {200, 60, 30}, 0, 0, size.width, size.height, opaque);
    EXPECT_NE(layer, nullptr);
    if (!layer) return 0;
    ApplySettings(layer->mode, c.settings);
    doc.Composite();
    const std::vector<uint8_t> planes = doc.Planes();
    hash = HashBytes(planes.data(), planes.size(), hash);
  }
  Document doc(67, 41, [](int32_t x, int32_t y) { return GoldenPixel(x, y, 3); });
  EXPECT_NE(doc.AddPaintLayer("Multiply", {90, 200, 30}, 3, 2, 50, 30,
                              [](int32_t x, int32_t y) { return Noise(x, y, 5); }),
            nullptr);
  Qz_Image* layer = doc.AddPaintLayer(c.mode, {10, 220, 90}, 0, 0, 67, 41, opaque);
  EXPECT_NE(layer, nullptr);
  if (!layer) return 0;
  ApplySettings(layer->mode, c.settings);
  doc.Composite();
  const std::vector<uint8_t> planes = doc.Planes();
  return HashBytes(planes.data(), planes.size(), hash);
}

// The mode's render on a grey document of the size, row by row at full
// width as the compositor would cut it, through a bottom layer: the answers
// and the grey rows (7 where nothing was written).
inline std::vector<uint8_t> GreyRender(const ModeCase& c, GoldenSize size) {
  auto* doc = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  EXPECT_NE(doc, nullptr);
  if (!doc || !Qz_AllocImage(doc, size.width, size.height, 8, kQzAllocNoThread, nullptr)) return {};
  for (int32_t y = 0; y < size.height; ++y)
    for (int32_t x = 0; x < size.width; ++x) doc->grey[y][x] = doc->undoGrey[y][x] = GoldenPixel(x, y, 9)[0];
  auto* layer = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzPaintLayer));
  EXPECT_NE(layer, nullptr);
  std::vector<uint8_t> out;
  if (layer && Qz_AllocImage(layer, size.width, size.height, 8, 0, nullptr) &&
      Qz_DoMethod(&doc->object, kQzImageAddLayer, layer)) {
    Qz_Object* mode = MakeMode(std::string(c.mode), layer);
    EXPECT_NE(mode, nullptr);
    if (mode) {
      ApplySettings(mode, c.settings);
      std::vector<uint8_t> row(size_t(size.width));
      for (int32_t y = 0; y < size.height; ++y) {
        std::fill(row.begin(), row.end(), uint8_t(7));
        uint8_t* outRow = row.data();
        Qz_ImageLock block{};
        block.image = doc;
        block.layer = layer;
        block.x0 = 0, block.x1 = size.width - 1, block.y0 = block.y1 = y;
        block.grey = doc->grey;
        Qz_ImageLock spare{};
        spare.image = doc;
        spare.layer = layer;
        Qz_ModeRenderMessage message{&block, &spare, nullptr, nullptr, nullptr, &outRow};
        out.push_back(uint8_t(Qz_RenderMode(mode, &message)));
        Qz_FreeImageLock(&spare);
        out.insert(out.end(), row.begin(), row.end());
      }
      Qz_DisposeObject(mode);
    }
  } else if (layer) {
    Qz_DisposeObject(&layer->object);
    layer = nullptr;
  }
  Qz_DisposeObject(&doc->object);
  return out;
}

// The grey output of the case at every golden size.
inline uint64_t GreyGolden(const ModeCase& c) {
  uint64_t hash = HashBytes(nullptr, 0);
  for (const GoldenSize& size : kGoldenSizes) {
    const std::vector<uint8_t> out = GreyRender(c, size);
    EXPECT_FALSE(out.empty());
    hash = HashBytes(out.data(), out.size(), hash);
  }
  return hash;
}

// A case and the hashes its output must have (grey 0: the grey output is
// pinned elsewhere).
struct GoldenCase {
  ModeCase mode;
  uint64_t colour, grey;
};

inline void ExpectGolden(std::span<const GoldenCase> cases) {
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(CaseName(c.mode));
    const uint64_t colour = ColourGolden(c.mode);
    EXPECT_EQ(colour, c.colour) << std::hex << "0x" << colour;
    if (c.grey == 0) continue;
    const uint64_t grey = GreyGolden(c.mode);
    EXPECT_EQ(grey, c.grey) << std::hex << "0x" << grey;
  }
}

}  // namespace moved_pixels
}  // namespace qztest
