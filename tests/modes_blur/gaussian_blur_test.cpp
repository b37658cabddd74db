// The Gaussian blur: its kernel's sums, impulse responses, the flat values
// its truncated terms give, edges, the radius range, and a comparison with
// the same integer kernel applied by ImageMagick's convolution.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "blur_test_kit.h"
#include "modes/blur_kernels.h"
#include "objects/object_text.h"
#include "compositor/magick_kit.h"

namespace {

using namespace blurtest;
using qztest::NoisePixel;

TEST(GaussianBlur, KernelSumsAndNormalisers) {
  // Each pair is the kernel sum S and the normaliser N for radii 0 to 7. N sits a little below S^2
  // / w[r]: for radius 2, 19 * 19 / 9 is about 40, against 39.
  const uint32_t expected[][2] = {{1, 1}, {6, 8}, {19, 39}, {44, 118}, {85, 285}, {146, 588}, {231, 1081}, {344, 1844}};
  for (int32_t r = 0; r < 8; ++r) {
    const qz::modes::GaussianWeights k = qz::modes::gaussianWeights(r);
    EXPECT_EQ(k.sum, expected[r][0]) << r;
    EXPECT_EQ(k.normaliser, expected[r][1]) << r;
  }
  const qz::modes::GaussianWeights two = qz::modes::gaussianWeights(2);
  // Radius 2's weights are symmetric with the largest in the centre, and they sum to the 19 above.
  EXPECT_EQ(std::vector<uint32_t>(two.w, two.w + 5), (std::vector<uint32_t>{1, 4, 9, 4, 1}));
  // gaussianWeights itself clamps the radius to 0..29.
  EXPECT_EQ(qz::modes::gaussianWeights(40).radius, 29);
  EXPECT_EQ(qz::modes::gaussianWeights(-2).radius, 0);
}

// Builds a document from pixel under one opaque GaussianBlur layer of the given radius,
// composites, and returns its planes.
Planes RenderGaussian(int32_t w, int32_t h, const qztest::PixelFn& pixel, int32_t radius) {
  Document doc(w, h, pixel);
  Qz_Image* layer = doc.AddPaintLayer("GaussianBlur", {0, 0, 0}, 0, 0, w, h, Opaque);
  EXPECT_NE(layer, nullptr);
  Qz_DoMethod(layer->mode, kQzModeSetRadius, uint32_t(radius));
  doc.Composite();
  return PlanesOf(doc);
}

TEST(GaussianBlur, ImpulseResponses) {
  auto impulse = [](int32_t x, int32_t y) { return x == 3 && y == 3 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; };
  // Radius 1 (binomial): centre 255 * 4 / 16, edge 2 / 16, diagonal 1 / 16.
  const Planes one = RenderGaussian(7, 7, impulse, 1);
  // 255 * 4 / 16 is 63.75, truncated to 63. The edge and diagonal values come the same way from
  // 31.875 and 15.9.
  EXPECT_EQ(one.at(1, 3, 3), 63);
  EXPECT_EQ(one.at(1, 2, 3), 31);
  EXPECT_EQ(one.at(1, 3, 4), 31);
  EXPECT_EQ(one.at(1, 4, 4), 15);
  // Two pixels away lies outside the radius-1 window, so nothing reaches it.
  EXPECT_EQ(one.at(1, 5, 3), 0);
  // Radius 2: the separable weights (w[i] w[j]) over S^2, through the truncated terms.
  const Planes two = RenderGaussian(9, 9, [](int32_t x, int32_t y) { return x == 4 && y == 4 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; }, 2);
  const qz::modes::GaussianWeights k = qz::modes::gaussianWeights(2);
  for (int32_t dy = -2; dy <= 2; ++dy)
    for (int32_t dx = -2; dx <= 2; ++dx) {
      // Vertical pass: the impulse's column carries 255 times the weight of its row offset.
      const uint32_t column = 255 * k.w[dy + 2];
      // Horizontal pass: each term is multiplied by its weight and divided by the centre weight
      // w[2] = 9 on its own, so truncation happens term by term.
      const uint32_t a = column * k.w[dx + 2] / k.w[2];
      EXPECT_EQ(two.at(0, 4 + dx, 4 + dy), std::min<uint32_t>(a / k.normaliser, 255)) << dx << "," << dy;
    }
  // At the centre this is 255 * 9 * 9 / 9 / 39 = 2295 / 39, which truncates to 58.
  EXPECT_EQ(two.at(0, 4, 4), 255 * 9 * 9 / 9 / 39);
}

TEST(GaussianBlur, FlatAreasByRadius) {
  // The general kernel truncates each term on its own, so small radii
  // brighten a flat area; the binomial kernel of radius 1 keeps it.
  struct Case {
    int32_t radius;
    uint8_t values[7];
  };
  const uint8_t flats[7] = {1, 50, 100, 128, 200, 254, 255};
  // Worked for radius 2 on flat 100: the column sum is 1900, and the terms 1900 * w / 9 truncate
  // to 211, 844, 1900, 844 and 211. They total 4010, and 4010 / 39 gives 102. On flat 255 the same
  // steps give 262, clamped to 255.
  const Case cases[] = {{0, {1, 50, 100, 128, 200, 254, 255}}, {1, {1, 50, 100, 128, 200, 254, 255}},
                        {2, {1, 51, 102, 131, 205, 255, 255}}, {3, {1, 51, 102, 131, 205, 255, 255}},
                        {4, {1, 50, 101, 129, 202, 255, 255}}, {5, {1, 50, 100, 128, 201, 255, 255}},
                        {7, {1, 50, 100, 128, 200, 254, 255}}, {29, {1, 50, 100, 128, 200, 254, 255}}};
  for (const Case& c : cases)
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(testing::Message() << "radius " << c.radius << " flat " << int(flats[i]));
      const Rgb flat{flats[i], flats[i], flats[i]};
      const Planes out = RenderGaussian(6, 5, [&](int32_t, int32_t) { return flat; }, c.radius);
      // A corner and an inner pixel agree, so with edges repeated the flat value holds at the
      // border too.
      EXPECT_EQ(out.at(0, 0, 0), c.values[i]);
      EXPECT_EQ(out.at(2, 3, 2), c.values[i]);
    }
}

TEST(GaussianBlur, RadiusRangeAndObjectText) {
  Qz_Object* mode = Qz_CreateObject("GaussianBlurMode");
  ASSERT_NE(mode, nullptr);
  // The default radius is 3. Unlike the bloom setters, this setter answers the value it stored
  // after clamping to 0..29.
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetRadius), 3u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeSetRadius, 40u), 29u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeSetRadius, 300u), 29u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeSetRadius, uint32_t(-4)), 0u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeSetRadius, 12u), 12u);
  size_t length = 0;
  char* text = Qz_StoreObjectToBuffer(mode, &length, 0);
  ASSERT_NE(text, nullptr);
  // The stored text carries the radius line, and parsing it back gives an object with the same
  // radius.
  EXPECT_NE(std::string(text, length).find("Qz_SetModeRadius,\t\t\t12,"), std::string::npos) << text;
  Qz_Object* restored = Qz_CreateObjectsFromString(text);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(Qz_DoMethod(restored, kQzModeGetRadius), 12u);
  Qz_DisposeObject(restored);
  std::free(text);
  Qz_DisposeObject(mode);
}

TEST(GaussianBlur, StrictAndTheSameHoweverCut) {
  // The radii are 0, the binomial radius 1, the default 3 and the largest allowed, 29. Each runs
  // over a Multiply layer, so the blur reads a composite.
  for (int32_t radius : {0, 1, 3, 29}) {
    SCOPED_TRACE(radius);
    Document doc(140, 36, NoisePixel);
    ASSERT_NE(doc.AddPaintLayer("Multiply", {90, 200, 30}, 4, 3, 120, 30,
                                [](int32_t x, int32_t y) { return qztest::Noise(x, y, 5); }),
              nullptr);
    Qz_Image* layer = doc.AddPaintLayer("GaussianBlur", {0, 0, 0}, 0, 0, 140, 36, qztest::GappedAlpha);
    ASSERT_NE(layer, nullptr);
    Qz_DoMethod(layer->mode, kQzModeSetRadius, uint32_t(radius));
    qztest::ExpectSameHoweverCut(doc, std::span<const qztest::BlockSize>(qztest::kCutBlocks).first(3));
    qztest::StrictRender(doc, layer, 0, 139, 0, 0);
    qztest::StrictRender(doc, layer, 100, 139, 33, 35);
  }
}

// ImageMagick's convolution with the same separable integer kernel and
// edge pixels repeated: the mode's terms are truncated one by one against a
// normaliser a little below S^2 / w[r], so it is ImageMagick's value times
// S^2 / (w[r] N) to within a level or two.
TEST(GaussianBlur, CloseToImageMagicksConvolution) {
  if (!qztest::haveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  constexpr int32_t kW = 40, kH = 30, kRadius = 3;
  const Planes out = RenderGaussian(kW, kH, NoisePixel, kRadius);
  // convolve:scale=! normalises the kernel to sum 1, so ImageMagick gives a true weighted mean.
  // Its 7-tap kernel is radius 3's weights, which sum to 44.
  const std::vector<Rgb> theirs = qztest::MagickOf(
      kW, kH, NoisePixel,
      "-virtual-pixel edge -define convolve:scale=! -morphology Convolve '7x1:1,4,9,16,9,4,1'"
      " -morphology Convolve '1x7:1,4,9,16,9,4,1'");
  ASSERT_EQ(theirs.size(), size_t(kW) * kH);
  const qz::modes::GaussianWeights k = qz::modes::gaussianWeights(kRadius);
  // For radius 3, S^2 / (w[3] N) is 44 * 44 / 16 / 118, about 1.025. That is the factor by which
  // the mode's result sits above a true mean.
  const double bias = double(k.sum) * k.sum / k.w[kRadius] / k.normaliser;
  double worst = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) {
        // The mode clamps at 255, so the scaled ImageMagick value is clamped the same way before
        // the comparison.
        const double magick = std::min(255.0, theirs[size_t(y * kW + x)][size_t(c)] * bias);
        worst = std::max(worst, std::abs(magick - out.at(c, x, y)));
      }
  // The two levels absorb the per-term truncation that remains after the bias.
  EXPECT_LE(worst, 2.0);
}

}  // namespace
