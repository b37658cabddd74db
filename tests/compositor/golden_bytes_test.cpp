// The composite's bytes pinned by hashes taken from the compositor as it
// stood: every way a layer is blended (the paint colour's shortcut, a plain
// mode, opacity, the colour stages, edge masks, 24-bit layers, masks from a
// first source, image layers, a document inside another) and every mode
// class over a layer below it, on busy pictures of awkward sizes whose
// transparency holds clear runs, full groups and everything between. A
// faster compositor or kernel must give the same bytes; a hash that moves
// is a changed picture, never a number to copy into the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/class_registration.h"
#include "compositor_kit.h"

namespace {

using qztest::Document;
using qztest::Noise;

// Hashes the bytes one at a time in the 64-bit FNV-1a manner: each byte is XORed into the hash,
// and the result is multiplied by the prime. Unsigned overflow wraps modulo 2^64, so the result
// depends only on the byte order.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3u;
  return hash;
}

// Clear runs longer and shorter than the compositor's gap, groups of four
// and more at 255, and noise between.
uint8_t MixedAlpha(int32_t x, int32_t y) {
  // For non-negative x and y, band lies in 0..96. Example: x=30, y=0 gives band 30 with x%97=30,
  // so the pixel is clear. x=0, y=0 gives band 0 but fails the x%97 test, and since 0%13<5 it is
  // 255. x=10, y=0 falls through both tests to noise.
  const int32_t band = (x + 3 * y) % 97;
  if (band < 70 && band >= 0 && x % 97 > 20 && x % 97 < 90) return 0;
  if (band % 13 < 5) return 255;
  if (band % 11 == 0) return 0;
  return Noise(x, y, 9);
}

std::string Hex(uint64_t value) {
  char text[24];
  // Zero-padded to sixteen hex digits so both sides of a failed EXPECT_EQ print in the same form
  // as the table. The 18 characters and the terminator fit in 24 bytes.
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
  return text;
}

// An 8-bit mask image (grey noise) or a 24-bit one (three noises).
Qz_Image* MakeSource(int32_t width, int32_t height, int32_t depth) {
  // Returns nullptr if either creation or allocation fails. Callers store the result in owned
  // regardless, and the disposal loop skips null entries.
  auto* source = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  if (!source || !Qz_AllocImage(source, width, height, depth, kQzAllocNoThread | kQzAllocNoUndo, nullptr))
    return nullptr;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      if (depth == 8) {
        source->grey[y][x] = Noise(x, y, 21);
      } else {
        // The comma operator fills all three channels from separate noise seeds, so no two
        // channels are equal.
        source->r[y][x] = Noise(x, y, 22), source->g[y][x] = Noise(x, y, 23), source->b[y][x] = Noise(x, y, 24);
      }
    }
  return source;
}

// A case's prepare hook changes the layer after it is added and before compositing. Any images it
// creates go into owned, which the test disposes after the hash is checked.
struct LayerCase {
  const char* name;
  const char* mode;
  int32_t depth;
  // prepare receives the document so a case can attach images to the document itself, not only to
  // the layer.
  std::function<void(Document&, Qz_Image* layer, std::vector<Qz_Image*>& owned)> prepare;
  uint64_t hash;
};

TEST(GoldenBytes, EveryBlendOfALayer) {
  // Builds a prepare hook that writes each (index, word) pair into layer->blend. The cases use
  // indices 0 to 2 for channel strengths, 3 to 5 for hue, saturation and value, and 6 to 8 for
  // tone.
  const auto words = [](std::vector<std::pair<int, uint16_t>> set) {
    return [set](Document&, Qz_Image* layer, std::vector<Qz_Image*>&) {
      for (const auto& [index, word] : set) layer->blend[index] = word;
    };
  };
  const auto nothing = [](Document&, Qz_Image*, std::vector<Qz_Image*>&) {};
  const LayerCase kCases[] = {
      {"paint colour shortcut", "Paint", 8, nothing, 0xff22657c515e4330},
      {"plain through a mode", "Negative", 8, nothing, 0x6f83579f8d6d4d07},
      {"paint through its mode at opacity 173", "Paint", 8,
       [](Document&, Qz_Image* l, std::vector<Qz_Image*>&) { l->opacity = 173; }, 0x2a9da77b885286d5},
      {"opacity 90", "Multiply", 8, [](Document&, Qz_Image* l, std::vector<Qz_Image*>&) { l->opacity = 90; }, 0x0b264ccf1a15d998},
      {"channel strengths", "Negative", 8, words({{0, 100}, {2, 300}}), 0x2ca6522adfa268e5},
      {"hue, saturation and value", "Negative", 8, words({{3, 0}, {4, 128}, {5, 200}}), 0x3713cf3633b9b99e},
      {"tone", "Negative", 8, words({{6, 50}, {7, 180}, {8, 255}}), 0x820810fe2747442e},
      {"edge frame", "Negative", 8,
       [](Document&, Qz_Image* l, std::vector<Qz_Image*>&) {
         l->edgeShape = 1, l->edgeSize = 3, l->edgeSoftness = 50;
       },
       0xd97ef505d91aafae},
      {"edge circle", "Multiply", 8,
       [](Document&, Qz_Image* l, std::vector<Qz_Image*>&) {
         l->edgeShape = 2, l->edgeSize = 20, l->edgeSoftness = 40;
       },
       0xe593ba65e6905f3b},
      {"edge ellipse inverted", "Negative", 8,
       [](Document&, Qz_Image* l, std::vector<Qz_Image*>&) {
         l->edgeShape = 3, l->edgeSize = 80, l->edgeSoftness = 70, l->edgeInvert = 1;
       },
       0x13c6e4c47ff5969a},
      {"24-bit paint layer", "Negative", 24, nothing, 0xb36886b3dc004e89},
      {"8-bit first source", "Negative", 8,
       [](Document&, Qz_Image* l, std::vector<Qz_Image*>& owned) {
         // emplace_back returns a reference to the stored pointer, so the layer and owned hold the
         // same image. The layer's reference is cleared before disposal.
         l->firstSource = owned.emplace_back(MakeSource(150, 6, 8));
         l->placement.firstX = 7, l->placement.firstY = 2;
       },
       0x5fc56588ad3c87f6},
      {"24-bit first source", "Multiply", 8,
       [](Document&, Qz_Image* l, std::vector<Qz_Image*>& owned) {
         // A 24-bit source combined with opacity 200 tests the first-source path together with
         // partial opacity in one case.
         l->firstSource = owned.emplace_back(MakeSource(180, 5, 24));
         l->placement.firstX = 3, l->placement.firstY = 1;
         l->opacity = 200;
       },
       0x4325bc58ef1549ff},
      {"document inside another", "Negative", 8,
       [](Document& d, Qz_Image* l, std::vector<Qz_Image*>& owned) {
         l->opacity = 150;
         Qz_Image* parent = owned.emplace_back(MakeSource(4, 4, 24));
         // The inner image matches the document's size (203 by 11), while the 24-bit parent is
         // only 4 by 4.
         Qz_Image* inner = owned.emplace_back(MakeSource(d.width(), d.height(), 8));
         d.image->parent = parent;
         d.image->inner = inner;
       },
       0x838ec8f0100a89a0},
  };
  // Each case builds a new document, so nothing one case sets carries over to the next.
  for (const LayerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The layer runs from x -5 to 205 on a 203-wide document, so it overhangs both side edges. It
    // covers rows 1 to 9 of 11.
    Document doc(203, 11, qztest::NoisePixel);
    Qz_Image* layer = doc.AddPaintLayer(c.mode, {200, 90, 40}, -5, 1, 211, 9, MixedAlpha, c.depth);
    ASSERT_NE(layer, nullptr);
    // Only g and b are overwritten with noise. r keeps whatever AddPaintLayer gave the 24-bit
    // layer.
    if (c.depth == 24)
      for (int32_t y = 0; y < layer->height; ++y)
        for (int32_t x = 0; x < layer->width; ++x) layer->g[y][x] = Noise(x, y, 31), layer->b[y][x] = Noise(x, y, 32);
    std::vector<Qz_Image*> owned;
    c.prepare(doc, layer, owned);
    doc.Composite();
    // Both values go through Hex, so a mismatch reports two readable hex strings rather than
    // decimal integers.
    EXPECT_EQ(Hex(Fnv1a(doc.Planes())), Hex(c.hash));
    // These pointers are cleared before the owned images are disposed, so neither the layer nor
    // the document points at a freed image.
    layer->firstSource = nullptr;
    doc.image->parent = doc.image->inner = nullptr;
    for (Qz_Image* image : owned)
      if (image) Qz_DisposeObject(&image->object);
  }
}

TEST(GoldenBytes, ImageLayer) {
  Document doc(77, 9, qztest::NoisePixel);
  auto* layer = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzImageLayer));
  // Unlike MakeSource, this allocates with flags 0. The 24-bit layer carries the colour, and its
  // 8-bit inner paint layer supplies the MixedAlpha transparency.
  ASSERT_NE(Qz_AllocImage(layer, 70, 8, 24, 0, nullptr), nullptr);
  auto* inner = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzPaintLayer));
  ASSERT_NE(Qz_AllocImage(inner, 70, 8, 8, 0, nullptr), nullptr);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 70; ++x) {
      layer->r[y][x] = Noise(x, y, 41), layer->g[y][x] = Noise(x, y, 42), layer->b[y][x] = Noise(x, y, 43);
      inner->grey[y][x] = MixedAlpha(x, y);
    }
  layer->inner = inner;
  layer->opacity = 230;
  // At offset (4, 1), the 70 by 8 layer covers x 4 to 73 and y 1 to 8, which lies entirely inside
  // the 77 by 9 document.
  layer->placement.layerX = 4, layer->placement.layerY = 1;
  // The layer reaches the document only through this method call, so the test creates and
  // configures it first.
  Qz_DoMethod(&doc.image->object, kQzImageAddLayer, layer);
  doc.Composite();
  EXPECT_EQ(Hex(Fnv1a(doc.Planes())), Hex(0x1c3c888c534aae87));
}

constexpr uint32_t kNoiseSerial = 0x7E570001;

// Every mode class with its defaults, over a Multiply layer that covers part
// of the picture, so a mode that reads around its block reads a composite.
TEST(GoldenBytes, EveryModeOverALayer) {
  struct ModeHash {
    const char* mode;
    uint64_t hash;
  };
  // Equal hashes mean those modes, with their defaults, produced the same bytes on this scene.
  // Examples are AutoContrast and AutoEnhance, RubTiled and Tile, and the six entries sharing one
  // value.
  const ModeHash kHashes[] = {
      {"AddColour", 0x86a08ac13e8c85b2},
      {"AddNoise", 0xc50f6c1fede1b0f9},
      {"Adjust", 0xfd5357e5168ca7be},
      {"AutoContrast", 0x4fbbdd3917e6bd03},
      {"AutoEnhance", 0x4fbbdd3917e6bd03},
      {"AutoEqualize", 0xb327f9f2c9988730},
      {"BasRelief", 0x3f24feee3ed92178},
      {"BiColour", 0x5ee323257bc96676},
      {"BizarrePixelize", 0x34a90994ac0e2d18},
      {"BloomBlur", 0x50797bd533222d73},
      {"Blur", 0x92e0959e279f34a0},
      {"Burn", 0xa9e0b33e333596a3},
      {"BumpMap", 0xfb40716b87ca8280},
      {"BurnThru", 0x41e46a64f1d3b299},
      {"ChannelFlip", 0xb761da99f09e302d},
      {"ChannelRandomize", 0x4e2e1452e9e8f3a7},
      {"ChannelThreshold", 0x5d6e1de034b12b99},
      {"Clone", 0xfd5357e5168ca7be},
      {"Colourise", 0x177928e19bcb0116},
      {"ColourToGrey", 0x8f3f904cd79cfac3},
      {"Convolve", 0xc88fa9782e868a7e},
      {"ContourMap", 0xf713f75310eee62c},
      {"CrackedPaint", 0xb206305164a35eef},
      {"CrossBlur", 0xae6878af039563f8},
      {"Darken", 0x3a2afa3d140852ab},
      {"Deinterlace", 0xc4c7f0d71825b4bf},
      {"Despeckle", 0xbbfd72a71e762d84},
      {"DifferenceRGB", 0xd0c912a3194b5d1c},
      {"DisplaceMap", 0x2d92ace04413faa1},
      {"Dodge", 0x6427e59cb6f0e9bd},
      {"DoubleVision", 0x3efc61b0cc96db8b},
      {"EdgeDetect", 0x1fbcf37a0e869f71},
      {"Emboss", 0xaf640ea15b24b9c9},
      {"Fire", 0x309167e541a9791d},
      {"FireBlur", 0x08abf85b14dc2ca6},
      {"FlipX", 0x4958b7dbbb634261},
      {"FlipY", 0xdc34d324cf726251},
      {"GaussianBlur", 0x47bb8a3b8e1b2113},
      {"Glow", 0xb7d09668a545de75},
      {"GlowEdges", 0x838c38699dc82f09},
      {"HardLight", 0xf85e2715a2815e65},
      {"Histogram", 0x7f1bf60b854a3ac2},
      {"Honeycomb", 0xf2798e04e783b813},
      {"HSVBlur", 0xf2a78d8e5382431b},
      {"InvertBrightness", 0x0df15854fbbbd66b},
      {"Lighten", 0xddf569698b449b59},
      {"MakeSeamless", 0xd38ae0e9a6c26e1c},
      {"Median", 0xbb46b9a06a52bf8e},
      {"MotionBlur", 0x9e59a801c9d5c8b9},
      {"Multiply", 0xc44f59d12c5e2a5d},
      {"Negative", 0x7a19b9388f40a256},
      {"NonaVision", 0x26245b591fde4662},
      {"OctaVision", 0xc4d74fb177733bc8},
      {"Overlay", 0x31015632b32f408e},
      {"Paint", 0x07b8ead48116f8fc},
      {"PaintTexture", 0x2bba3839e44b6465},
      {"PanBlur", 0x2b2914fa9d5df541},
      {"PentaVision", 0x8c28f32c78b8b36f},
      {"Pixelize", 0xd7d4870a9afc7bd6},
      {"PlusBlur", 0x635220feb849b975},
      {"PolarMosaic", 0xbd95624c8e53694c},
      {"Posterize", 0x07afb54840083aa8},
      {"QuadVision", 0xdb369f668f32b124},
      {"RadialBlur", 0x06aafde76a516942},
      {"Randomize", 0xba575102545a6147},
      {"RemoveColourCast", 0xfd5357e5168ca7be},
      {"RemoveNoise", 0x90fe8a740d072ee9},
      {"RemoveRedEye", 0xc7547b6f6b4d3d20},
      {"Roll", 0x0719d48a5264b22b},
      {"RollBlur", 0xb0bfd2a103a72b79},
      {"Root", 0xfd5357e5168ca7be},
      {"RubAdd", 0x50973576ccb01549},
      {"RubBrightness", 0x4f5a242120e42fd2},
      {"RubDarken", 0x2e864ddf0093be80},
      {"RubDifference", 0x1b9b8037c442d20a},
      {"RubEmboss", 0xa4ba9ef9db6274ef},
      {"RubLighten", 0xed8198504b1517b7},
      {"RubMultiply", 0x442d0f833851f8c4},
      {"RubOr", 0x8d186cb0cbeb1213},
      {"RubPaint", 0x02136e1efca3e1ee},
      {"RubSubtract", 0x87ffabc651db21b7},
      {"RubThru", 0xfd5357e5168ca7be},
      {"RubTiled", 0x4c0a5a0655c35509},
      {"RubXOr", 0xe4f02413720a957e},
      {"Sepia", 0xd3530bc920c3e200},
      {"Screen", 0x6fd0646950d7a2c4},
      {"Sharpen", 0x2ff214fd615ae787},
      {"SoftLight", 0x8861cada67f3a183},
      {"Solarize", 0x8ce65e80de42abd3},
      {"Spherize", 0xfd5357e5168ca7be},
      {"StarBlur", 0xc317cee20826040e},
      {"Stellate", 0x1e4770a3daf41e04},
      {"SubtractColour", 0x264fe59a157a7907},
      {"SuperNova", 0xdd31d19a02364895},
      {"SwapSV", 0x80e4ea143f56e462},
      {"Swirl", 0x3c18d22fa15b9a28},
      {"ThickPaint", 0x05a84ec448ee6e86},
      {"Threshold", 0x66db804e4a0c22e2},
      {"Tile", 0x4c0a5a0655c35509},
      {"Tint", 0x1306cdf031f5dc06},
      {"TripleVision", 0x80aba7aafcde3202},
      {"TVScanlines", 0x306c8c1ab66047d9},
      {"Twirl", 0xd5fbad86aacb4124},
      {"UnsharpMask", 0x5424350b1d1c87ff},
      {"Min", 0xae2effb4ffe8b101},
      {"Max", 0xe9bee134f0dc5893},
  };
  // Walks every registered mode class. Only names ending in "Mode" are used, with the suffix
  // removed, so "BlurMode" is looked up as "Blur".
  for (const char* className : qz::app::classGroup(qz::app::ClassGroup::Modes)) {
    std::string mode = className;
    // A name of four characters or fewer, including "Mode" itself, cannot carry a mode name before
    // the suffix and is skipped.
    if (mode.size() <= 4 || mode.compare(mode.size() - 4, 4, "Mode") != 0) continue;
    mode.resize(mode.size() - 4);
    Document doc(97, 17, qztest::NoisePixel);
    // At (3, 2), the 60 by 12 Multiply layer covers x 3 to 62 and y 2 to 13 of the 97 by 17
    // picture. The rest of the picture stays as the background.
    ASSERT_NE(doc.AddPaintLayer("Multiply", {90, 200, 30}, 3, 2, 60, 12,
                                [](int32_t x, int32_t y) { return Noise(x, y, 5); }),
              nullptr);
    // At (-2, -1), the 101 by 19 layer spans x -2 to 98 and y -1 to 17, covering the whole
    // document with a margin on every side.
    Qz_Image* layer = doc.AddPaintLayer(mode, {200, 60, 130}, -2, -1, 101, 19, MixedAlpha);
    // A mode that AddPaintLayer cannot build is skipped here. It is never hashed and never
    // reported as unlisted.
    if (!layer) continue;
    // The noise modes draw from the layer's serial: one of its own, however
    // many images the tests made before.
    layer->serial = kNoiseSerial;
    doc.Composite();
    const uint64_t hash = Fnv1a(doc.Planes());
    bool listed = false;
    // The whole table is scanned without stopping at the first match, so a name listed twice is
    // checked against each of its entries.
    for (const ModeHash& h : kHashes)
      if (mode == h.mode) {
        listed = true;
        EXPECT_EQ(Hex(hash), Hex(h.hash)) << mode;
      }
    // A newly registered mode class with no row in the table fails here, so every mode that builds
    // must have a hash recorded.
    EXPECT_TRUE(listed) << mode << " has no hash";
  }
}

}  // namespace
