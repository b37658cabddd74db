// A grey document (depth 8) composites its layers as a colour document
// whose three channels are its grey does, and shows the mean of the three:
// paint in the grey of its colour, the modes that render grey rows in each
// family as they render a colour channel, colour adjustments as the mean of
// the channels they make. A mode that renders no grey leaves the picture
// below it as it is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "compositor_kit.h"
#include "modes/qz_convolve_mode.h"
#include "modes/qz_point_modes.h"
#include "modes/qz_warp_modes.h"

namespace {

using qztest::Document;
using qztest::ModeSetting;
using qztest::Rgb;

constexpr int32_t kW = 230, kH = 24;

Rgb GreyPicture(int32_t x, int32_t y) {
  const uint8_t v = qztest::Noise(x, y, 7);
  return {v, v, v};
}

// The grey a colour paints in a grey document.
Rgb GreyOf(Rgb colour) {
  const auto m = uint8_t((colour[0] + colour[1] + colour[2]) / 3);
  return {m, m, m};
}

struct GreyCase {
  const char* name;
  const char* mode;
  Rgb colour;
  std::vector<ModeSetting> settings;
  bool rendersGrey = true;  // false: the mode leaves a grey picture as it is
  uint16_t opacity = 256;
  uint16_t strengths[3] = {256, 256, 256};
};

// Two layers over the picture, the case's over a gapped Paint layer (so a
// mode that reads around its block reads a composite), placed off the
// top-left edges: in the document of that depth, the case's layer painted
// with `colour`, or left out.
struct Scene {
  Scene(const GreyCase& c, int32_t depth, Rgb lowerColour, Rgb colour, bool withCase)
      : doc(kW, kH, GreyPicture, depth) {
    doc.AddPaintLayer("Paint", lowerColour, 0, 0, kW, kH,
                      [](int32_t x, int32_t y) { return qztest::GappedAlpha(x + 50, y); });
    if (!withCase) return;
    Qz_Image* layer = doc.AddPaintLayer(c.mode, colour, -3, -2, kW + 6, kH + 3, qztest::GappedAlpha);
    if (!layer) return;
    qztest::ApplySettings(layer->mode, c.settings);
    layer->opacity = c.opacity;
    for (int i = 0; i < 3; ++i) layer->blend[i] = c.strengths[i];
  }
  Document doc;
};

void PrintTo(const GreyCase& c, std::ostream* os) { *os << c.name; }

class GreyDocumentModes : public testing::TestWithParam<GreyCase> {};

TEST_P(GreyDocumentModes, CompositeAsTheMeanOfAColourDocumentsChannels) {
  const GreyCase& c = GetParam();
  const Rgb lower{90, 200, 30};
  Scene grey(c, 8, lower, c.colour, true);
  // Strips and blocks of any cut give the same grey.
  const std::vector<uint8_t> shown = qztest::ExpectSameHoweverCut(grey.doc);
  Scene without(c, 8, lower, c.colour, false);
  without.doc.Composite();
  if (!c.rendersGrey) {
    EXPECT_EQ(shown, without.doc.Planes()) << "the picture below the layer";
    return;
  }
  EXPECT_NE(shown, without.doc.Planes()) << "the layer changes nothing";
  Scene colour(c, 24, GreyOf(lower), GreyOf(c.colour), true);
  colour.doc.Composite();
  std::vector<uint8_t> mean(size_t(kW) * kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const Rgb p = colour.doc.Pixel(x, y);
      mean[size_t(y) * kW + size_t(x)] = uint8_t((p[0] + p[1] + p[2]) / 3);
    }
  EXPECT_EQ(shown, mean);
}

const GreyCase kCases[] = {
    {"PaintRed", "Paint", {204, 0, 0}, {}},
    {"PaintBlueAtHalfOpacity", "Paint", {0, 0, 255}, {}, true, 128},
    {"PaintWithChannelStrengths", "Paint", {30, 220, 120}, {}, true, 256, {256, 100, 20}},
    {"Blur", "Blur", {0, 0, 0}, {{kQzModeSetXRadius, 2}}},
    {"GaussianBlur", "GaussianBlur", {0, 0, 0}, {{kQzModeSetRadius, 3}}},
    {"Median", "Median", {0, 0, 0}, {}},
    {"Emboss", "Emboss", {0, 0, 0}, {{kQzModeSetColourMode, 1}}},
    {"Twirl", "Twirl", {0, 0, 0}, {{kQzTwirlSetAngle, 200}}},
    {"RadialBlur", "RadialBlur", {0, 0, 0}, {}},
    {"PolarMosaic", "PolarMosaic", {0, 0, 0}, {{2066, 3}}},
    {"AdjustBrightness", "Adjust", {0, 0, 0}, {{kQzAdjustSetBrightness, 60}, {kQzAdjustSetContrast, 30}}},
    {"NegativeRendersNoGrey", "Negative", {0, 0, 0}, {}, false},
    {"MultiplyRendersNoGrey", "Multiply", {40, 90, 200}, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Families, GreyDocumentModes, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GreyCase>& info) { return std::string(info.param.name); });

// A mode that takes the picture's statistics when it is given its layer
// reads a grey document's background, as it reads a colour one's, not what
// the layers make of it.
TEST(GreyDocumentStatistics, ComeFromTheBackground) {
  Document grey(40, 10, [](int32_t x, int32_t) { return x < 20 ? Rgb{40, 40, 40} : Rgb{200, 200, 200}; }, 8);
  Qz_Image* layer = grey.AddPaintLayer("Paint", {255, 255, 255}, 0, 0, 40, 10, [](int32_t, int32_t) { return uint8_t(255); });
  ASSERT_NE(layer, nullptr);
  grey.Composite();
  ASSERT_EQ(grey.Pixel(0, 0), (Rgb{255, 255, 255}));
  Qz_Object* histogram = qztest::MakeMode("Histogram", layer);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(Qz_DoMethod(histogram, kQzHistogramGetBlackPoint), 40u);
  EXPECT_EQ(Qz_DoMethod(histogram, kQzHistogramGetWhitePoint), 200u);
  Qz_DisposeObject(histogram);
}

}  // namespace
