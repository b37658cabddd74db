// The channel, noise and flip modes: the generator's numbers, identities,
// the ranges noise and scatter keep to, the mirrors, thresholds and the
// settings stored in object text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "compositor/mode_golden.h"
#include "modes/row_random.h"
#include "objects/object_text.h"

namespace {

using qztest::Document;
using qztest::NoisePixel;
using qztest::Rgb;

// Per-pixel alpha source for every painted layer here: full coverage everywhere, so each output
// pixel is purely the mode's result.
uint8_t Opaque(int32_t, int32_t) { return 255; }

// The whole document rendered by one opaque layer of the mode.
struct Scene {
  // Builds a document of w by h over the given background and one full-size layer with black paint
  // and full alpha, so every rendered pixel comes from the mode.
  Scene(const char* mode, int32_t w, int32_t h, const qztest::PixelFn& background = NoisePixel)
      : doc(w, h, background), layer(doc.AddPaintLayer(mode, {0, 0, 0}, 0, 0, w, h, Opaque)) {}
  // Renders the whole document as one block, from (0, 0) to (width-1, height-1), in row-major
  // order, so pixel (x, y) sits at index y * width + x.
  std::vector<Rgb> Render() { return qztest::StrictRender(doc, layer, 0, doc.width() - 1, 0, doc.height() - 1); }
  // Always answers from NoisePixel, whatever background the constructor was given, so only scenes
  // built on the default background may compare against it.
  Rgb Below(int32_t x, int32_t y) const { return NoisePixel(x, y); }
  Qz_Object* mode() const { return layer->mode; }
  Document doc;
  Qz_Image* layer;
};

TEST(RowRandom, DrawsTheRuntimeGeneratorsNumbersFromSeedOne) {
  qz::modes::RowRandom random;
  // Each next() advances the generator's state, so the five values must come out in exactly this
  // order from a freshly constructed generator.
  for (int32_t expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(random.next(), expected);
}

TEST(AddNoise, SpacingNinetyNineCopiesEveryPixel) {
  Scene s("AddNoise", 60, 9);
  // Setting method 0x848 to 99 must leave every pixel equal to the noise background beneath.
  Qz_DoMethod(s.mode(), 0x848, 99u);
  const std::vector<Rgb> out = s.Render();
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 60; ++x) ASSERT_EQ(out[size_t(y * 60 + x)], s.Below(x, y)) << x << "," << y;
}

// On mid grey nothing clamps: the noise is the output less 128.
TEST(AddNoise, NoiseStaysWithinMinusAmountToAmountLessOne) {
  struct Case {
    int32_t amount, colour;
  };
  // Amounts 1, 5 and 90, grey and colour; with amount 1 the noise can only be -1 or 0.
  for (const Case c : {Case{5, 0}, Case{5, 1}, Case{1, 1}, Case{90, 0}}) {
    SCOPED_TRACE(std::to_string(c.amount) + (c.colour ? " colour" : " grey"));
    Scene s("AddNoise", 200, 20, [](int32_t, int32_t) { return Rgb{128, 128, 128}; });
    Qz_DoMethod(s.mode(), kQzModeSetAmount, QzWord(c.amount));
    Qz_DoMethod(s.mode(), kQzModeSetColourMode, QzWord(c.colour));
    Qz_DoMethod(s.mode(), 0x848, 0u);
    // The starting extremes lie outside any reachable difference (-128..127), so the first channel
    // seen always replaces them.
    int32_t lowest = 999, highest = -999, copied = 0, channelsDiffer = 0;
    for (const Rgb& p : s.Render()) {
      for (int ch = 0; ch < 3; ++ch) {
        lowest = std::min(lowest, p[ch] - 128);
        highest = std::max(highest, p[ch] - 128);
      }
      copied += p == Rgb{128, 128, 128};
      // Counts pixels whose three channels disagree: this must happen in colour mode and never in
      // grey mode, where one draw feeds all channels.
      channelsDiffer += p[0] != p[1] || p[1] != p[2];
    }
    EXPECT_EQ(lowest, -c.amount);
    EXPECT_EQ(highest, c.amount - 1);
    EXPECT_GT(copied, 0);  // the draws that are multiples of 100, and noise 0
    if (c.colour)
      EXPECT_GT(channelsDiffer, 0);
    else
      EXPECT_EQ(channelsDiffer, 0);
  }
}

TEST(AddNoise, AmountZeroIsClampedAndSettingsLiveInObjectText) {
  Qz_Object* mode = Qz_CreateObject("AddNoiseMode");
  ASSERT_NE(mode, nullptr);
  // The defaults on creation are amount 30, method 0x852 reading 10, and colour mode on.
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetAmount), 30u);
  EXPECT_EQ(Qz_DoMethod(mode, 0x852), 10u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetColourMode), 1u);
  Qz_DoMethod(mode, kQzModeSetAmount, 0u);
  // An amount of 0 is stored as 1.
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetAmount), 1u);
  Qz_DoMethod(mode, kQzModeSetAmount, 77u);
  Qz_DoMethod(mode, 0x848, 42u);
  Qz_DoMethod(mode, kQzModeSetColourMode, 0u);
  size_t length = 0;
  // The returned buffer is the caller's to release with std::free once it has been parsed.
  char* text = Qz_StoreObjectToBuffer(mode, &length, 0);
  ASSERT_NE(text, nullptr);
  const std::string stored(text, length);
  for (const char* name : {"Qz_SetModeAmount", "Qz_SetAddNoiseSpacing", "Qz_SetModeColourMode"})
    EXPECT_NE(stored.find(name), std::string::npos) << name << " in\n" << stored;
  // Parsing the stored text builds a separate object, which must read back 77, the 42 given to
  // 0x848, and grey mode.
  Qz_Object* restored = Qz_CreateObjectsFromString(text);
  ASSERT_NE(restored, nullptr) << Qz_GetObjectTextError();
  EXPECT_EQ(Qz_DoMethod(restored, kQzModeGetAmount), 77u);
  EXPECT_EQ(Qz_DoMethod(restored, 0x852), 42u);
  EXPECT_EQ(Qz_DoMethod(restored, kQzModeGetColourMode), 0u);
  Qz_DisposeObject(restored);
  std::free(text);
  Qz_DisposeObject(mode);
}

// Ranges and biases, and the picks each keeps to (offsets from the pixel).
TEST(Randomize, PicksStayInTheBiasedWindowAndOneByOneIsTheIdentity) {
  struct Case {
    int32_t rx, ry, px, py, dxMin, dxMax, dyMin, dyMax;
  };
  // ox = px * rx / 100 + rx / 2; picks x - ox .. x - ox + rx - 1.
  for (const Case c : {Case{1, 1, 0, 0, 0, 0, 0, 0}, Case{5, 3, 0, 0, -2, 2, -1, 1},
                       Case{4, 4, -400, 0, 14, 17, -2, 1}, Case{3, 6, 100, -100, -4, -2, 3, 8}}) {
    SCOPED_TRACE(std::to_string(c.rx) + " " + std::to_string(c.ry) + " " + std::to_string(c.px) + " " +
                 std::to_string(c.py));
    // Each pixel's colour names its own position.
    Document doc(64, 40, [](int32_t x, int32_t y) { return Rgb{uint8_t(x), uint8_t(y), 7}; });
    Qz_Image* layer = doc.AddPaintLayer("Randomize", {0, 0, 0}, 0, 0, 64, 40, Opaque);
    // Methods 2080, 2100, 2120 and 2140 take rx, ry, px and py in that order; negative biases
    // travel as their two's-complement word.
    for (auto [id, v] : {std::pair{2080u, c.rx}, {2100u, c.ry}, {2120u, c.px}, {2140u, c.py}})
      Qz_DoMethod(layer->mode, id, QzWord(int64_t(v)));
    // A block from x 20 to 43 and y 12 to 27, 24 pixels wide, away from the edges so that no
    // clamping hides the window. As a worked case, rx 4 and px -400 give ox = -16 + 2 = -14, so
    // picks fall from x+14 to x+17.
    const std::vector<Rgb> out = qztest::StrictRender(doc, layer, 20, 43, 12, 27);
    for (int32_t y = 12; y <= 27; ++y)
      for (int32_t x = 20; x <= 43; ++x) {
        const Rgb p = out[size_t((y - 12) * 24 + x - 20)];
        ASSERT_GE(p[0] - x, c.dxMin);
        ASSERT_LE(p[0] - x, c.dxMax);
        ASSERT_GE(p[1] - y, c.dyMin);
        ASSERT_LE(p[1] - y, c.dyMax);
      }
  }
}

// A negative bias pushes the window past the block: what it reads lies in
// what it fetched, at the image's edges too.
TEST(Randomize, NegativeBiasReadsOnlyWhatItFetched) {
  Document doc(50, 30, NoisePixel);
  ASSERT_NE(doc.AddPaintLayer("Multiply", {90, 200, 30}, 0, 0, 50, 30,
                              [](int32_t x, int32_t y) { return qztest::Noise(x, y, 5); }),
            nullptr);
  Qz_Image* layer = doc.AddPaintLayer("Randomize", {0, 0, 0}, 0, 0, 50, 30, Opaque);
  // Each bias pair is rendered in three blocks: the top-left corner, the interior and the
  // bottom-right corner. Their outputs are dropped, so only the renders themselves are exercised.
  for (auto [px, py] : {std::pair{-400, -400}, {-400, 400}, {400, -150}}) {
    Qz_DoMethod(layer->mode, 2080u, 7u);
    Qz_DoMethod(layer->mode, 2100u, 5u);
    Qz_DoMethod(layer->mode, 2120u, QzWord(int64_t(px)));
    Qz_DoMethod(layer->mode, 2140u, QzWord(int64_t(py)));
    qztest::StrictRender(doc, layer, 0, 9, 0, 3);
    qztest::StrictRender(doc, layer, 20, 30, 10, 14);
    qztest::StrictRender(doc, layer, 44, 49, 26, 29);
  }
  Qz_DoMethod(layer->mode, 2080u, 0u);  // 0 would divide by zero
  // Method 2090 reads back what 2080 stored.
  EXPECT_EQ(Qz_DoMethod(layer->mode, 2090u), 1u);
}

TEST(ChannelRandomize, EachChannelKeepsToItsOwnRanges) {
  Document doc(80, 50, [](int32_t x, int32_t y) { return Rgb{uint8_t(x), uint8_t(y), uint8_t(x + 100)}; });
  Qz_Image* layer = doc.AddPaintLayer("ChannelRandomize", {0, 0, 0}, 0, 0, 80, 50, Opaque);
  // Red X 3, green Y 5, blue 1 by 1: blue is the identity.
  for (auto [id, v] : {std::pair{2080u, 3}, {2100u, 1}, {2120u, 1}, {2140u, 5}, {2160u, 1}, {2180u, 1}})
    Qz_DoMethod(layer->mode, id, QzWord(v));
  const std::vector<Rgb> out = qztest::StrictRender(doc, layer, 10, 69, 10, 39);
  int32_t redMoved = 0;
  for (int32_t y = 10; y <= 39; ++y)
    for (int32_t x = 10; x <= 69; ++x) {
      const Rgb p = out[size_t((y - 10) * 60 + x - 10)];
      ASSERT_GE(p[0] - x, -1);
      ASSERT_LE(p[0] - x, 1);
      ASSERT_GE(p[1] - y, -2);
      ASSERT_LE(p[1] - y, 2);
      // Blue with range 1 by 1 must be the exact source value, x+100, which stays at or below 179
      // and so fits a byte.
      ASSERT_EQ(p[2], uint8_t(x + 100));
      redMoved += p[0] != x;
    }
  // This guards against red quietly being the identity too: at least one red sample must come from
  // a neighbour.
  EXPECT_GT(redMoved, 0);
}

TEST(ChannelFlip, DefaultsMirrorRedAcrossGreenDownAndBlueBoth) {
  Scene s("ChannelFlip", 13, 7);
  const std::vector<Rgb> out = s.Render();
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 13; ++x) {
      const Rgb p = out[size_t(y * 13 + x)];
      // In the 13 by 7 scene, x maps to 12-x and y to 6-y, so for example (0, 0) reads red from
      // (12, 0).
      ASSERT_EQ(p[0], s.Below(12 - x, y)[0]);
      ASSERT_EQ(p[1], s.Below(x, 6 - y)[1]);
      ASSERT_EQ(p[2], s.Below(12 - x, 6 - y)[2]);
    }
  // The setters set or clear their bit; the flag word reads from either getter.
  Qz_DoMethod(s.mode(), 2078u, 0u);
  Qz_DoMethod(s.mode(), 2138u, 0u);
  Qz_DoMethod(s.mode(), 2158u, 5u);
  EXPECT_EQ(Qz_DoMethod(s.mode(), 2088u), 0u);
  EXPECT_EQ(Qz_DoMethod(s.mode(), 2148u), 0u);
  EXPECT_EQ(Qz_DoMethod(s.mode(), 2188u), 3u);
  const std::vector<Rgb> red = s.Render();
  // After these settings, red and green at (0, 0) come straight from the pixel below and are no
  // longer mirrored.
  EXPECT_EQ(red[0][0], s.Below(0, 0)[0]);
  EXPECT_EQ(red[0][1], s.Below(0, 0)[1]);
}

TEST(ChannelThreshold, DefaultsAndPerChannelValues) {
  Scene s("ChannelThreshold", 16, 16, [](int32_t x, int32_t y) {
    // x * 16 + y walks every byte value from 0 to 255 exactly once over the 16 by 16 grid. Green
    // is its complement, so each channel meets every value.
    return Rgb{uint8_t(x * 16 + y), uint8_t(255 - x * 16 - y), uint8_t(x * 16 + y)};
  });
  auto value = [&](int32_t x, int32_t y) { return uint8_t(x * 16 + y); };
  std::vector<Rgb> out = s.Render();
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint8_t v = value(x, y);
      const Rgb p = out[size_t(y * 16 + x)];
      // The default threshold is 127: value 127, at x 7 and y 15, is the first to give 255.
      ASSERT_EQ(p[0], v >= 127 ? 255 : 0) << int(v);
      ASSERT_EQ(p[1], 255 - v >= 127 ? 255 : 0) << int(v);
    }
  // Red: 256 always low; blue: low 40, high 90 from 200.
  for (auto [id, v] : {std::pair{2059u, 256}, {2119u, 11}, {2099u, 200}, {2159u, 40}, {2219u, 90}})
    Qz_DoMethod(s.mode(), id, QzWord(v));
  out = s.Render();
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const Rgb p = out[size_t(y * 16 + x)];
      // A threshold of 256 is out of reach of any byte, so red always takes its low value, 11, set
      // through 2119.
      ASSERT_EQ(p[0], 11);
      ASSERT_EQ(p[2], value(x, y) >= 200 ? 90 : 40);
    }
}

TEST(Flips, MirrorTheWholeImageAndTwiceGiveItBack) {
  for (const char* mode : {"FlipX", "FlipY", "ChannelFlip"}) {
    SCOPED_TRACE(mode);
    Document doc(31, 17, NoisePixel);
    Qz_Image* first = doc.AddPaintLayer(mode, {0, 0, 0}, 0, 0, 31, 17, Opaque);
    ASSERT_NE(first, nullptr);
    doc.Composite();
    const std::vector<uint8_t> once = doc.Planes();
    // A single flip must change the noisy picture, or the identity checks below would prove
    // nothing.
    EXPECT_NE(once, Document(31, 17, NoisePixel).Planes());
    // FlipX mirrors columns only, FlipY rows only, and ChannelFlip both, through its blue channel.
    const bool x = std::string(mode) != "FlipY", y = std::string(mode) != "FlipX";
    // The middle column and row (odd sizes) map to themselves.
    if (std::string(mode) != "ChannelFlip") {
      for (int32_t j = 0; j < 17; ++j)
        for (int32_t i = 0; i < 31; ++i) {
          ASSERT_EQ(doc.Pixel(i, j), NoisePixel(x ? 30 - i : i, y ? 16 - j : j)) << i << "," << j;
        }
    }
    // A second layer of the same mode, stacked on the first, mirrors the mirrored image back to
    // the original planes.
    ASSERT_NE(doc.AddPaintLayer(mode, {0, 0, 0}, 0, 0, 31, 17, Opaque), nullptr);
    doc.Composite();
    EXPECT_EQ(doc.Planes(), Document(31, 17, NoisePixel).Planes());
  }
}

// A grey document is left as it is: each row answers 1 with nothing written.
TEST(Flips, GreyDocumentsAreLeftAsTheyAre) {
  for (const char* mode : {"FlipX", "FlipY"}) {
    SCOPED_TRACE(mode);
    const std::vector<uint8_t> out = qztest::GreyRender({mode, {}}, {9, 4});
    // Each row's record is 10 bytes: one answer byte followed by the 9 grey pixels.
    ASSERT_EQ(out.size(), size_t(4 * (1 + 9)));
    for (size_t row = 0; row < 4; ++row) {
      EXPECT_EQ(out[row * 10], 1) << row;
      for (size_t i = 1; i < 10; ++i) EXPECT_EQ(out[row * 10 + i], 7) << row << " " << i;
    }
  }
}

TEST(Flips, AOnePixelBlockAtColumnZeroShowsTheLastColumn) {
  Document doc(40, 21, NoisePixel);
  Qz_Image* layer = doc.AddPaintLayer("FlipX", {0, 0, 0}, 0, 0, 40, 21, Opaque);
  ASSERT_NE(layer, nullptr);
  // A block one pixel wide at column 0 must still reach column 39, the far edge of a 40-wide
  // image, and the same holds the other way round.
  EXPECT_EQ(qztest::StrictRender(doc, layer, 0, 0, 3, 3)[0], NoisePixel(39, 3));
  EXPECT_EQ(qztest::StrictRender(doc, layer, 39, 39, 20, 20)[0], NoisePixel(0, 20));
}

}  // namespace
