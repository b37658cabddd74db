// The bloom blur: its transfer, a white dot spreading, flat areas, the
// density's divisor, the mean of transferred samples however rows arrive,
// and its settings with their ranges.
#include <gtest/gtest.h>

#include "blur_test_kit.h"
#include "image/strip_pool.h"
#include "modes/blur_kernels.h"

namespace {

using namespace blurtest;
using qztest::NoisePixel;

// Method selectors passed to Qz_DoMethod: a setter and a getter for each radius and for the
// density.
constexpr uint32_t kSetXRadius = 2458, kGetXRadius = 2468, kSetYRadius = 2478, kGetYRadius = 2488;
constexpr uint32_t kSetDensity = 2498, kGetDensity = 2508;

// Sets the horizontal radius first, then the vertical one. Each call goes through the mode's own
// setter, so that setter's clamping applies.
void SetRadii(Qz_Object* mode, int32_t rx, int32_t ry) {
  Qz_DoMethod(mode, kSetXRadius, uint32_t(rx));
  Qz_DoMethod(mode, kSetYRadius, uint32_t(ry));
}

// Builds a document from pixel under one opaque BloomBlur layer, applies the radii and density,
// composites, and returns the result's planes. The density defaults to 100, which is also the
// mode's own default.
Planes RenderBloom(int32_t w, int32_t h, const qztest::PixelFn& pixel, int32_t rx, int32_t ry, int32_t density = 100) {
  Document doc(w, h, pixel);
  Qz_Image* layer = doc.AddPaintLayer("BloomBlur", {0, 0, 0}, 0, 0, w, h, Opaque);
  EXPECT_NE(layer, nullptr);
  SetRadii(layer->mode, rx, ry);
  Qz_DoMethod(layer->mode, kSetDensity, uint32_t(density));
  doc.Composite();
  return PlanesOf(doc);
}

TEST(BloomBlur, TransferAtRadiusZeroAndFlatAreas) {
  struct Case {
    uint8_t in, out;
  };
  // In this table, levels up to 200 pass unchanged and each level above adds 21. So 203 already
  // passes 255, and the output clamps.
  const Case transfer[] = {{0, 0}, {1, 1}, {200, 200}, {201, 221}, {202, 242}, {203, 255}, {255, 255}};
  for (const Case& c : transfer) {
    SCOPED_TRACE(int(c.in));
    const Planes zero = RenderBloom(3, 2, [&](int32_t, int32_t) { return Rgb{c.in, c.in, c.in}; }, 0, 0);
    EXPECT_EQ(zero.at(0, 1, 1), c.out);
    // A flat area gives the same at any radius.
    const Planes wide = RenderBloom(5, 4, [&](int32_t, int32_t) { return Rgb{c.in, c.in, c.in}; }, 7, 2);
    // On a flat field every sample in the window is the same, so the mean equals the one
    // transferred value at any radius.
    EXPECT_EQ(wide.at(2, 4, 3), c.out);
  }
  // The unclamped transfer of white, 1355, is the number the dot test below divides.
  EXPECT_EQ(qz::modes::bloomTransfer(255), 1355u);
}

TEST(BloomBlur, AWhiteDotSpreadsOverItsWindow) {
  auto dot = [](int32_t x, int32_t y) { return x == 6 && y == 5 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; };
  const Planes out = RenderBloom(13, 11, dot, 3, 3);
  for (int32_t y = 0; y < 11; ++y)
    for (int32_t x = 0; x < 13; ++x) {
      // Radius 3 makes a 7 x 7 window, so every pixel within 3 of the dot in both directions holds
      // it once among 49 samples: 1355 / 49 = 27.
      const bool near = std::abs(x - 6) <= 3 && std::abs(y - 5) <= 3;
      ASSERT_EQ(out.at(0, x, y), near ? 1355 / 49 : 0) << x << "," << y;  // 27
    }
  // Density 50: steps of 3 both ways, 3 x 3 taps counted for 49 samples summed.
  const Planes dense = RenderBloom(13, 11, dot, 3, 3, 50);
  // With 3 x 3 taps the divisor is 9, so the centre gets 1355 / 9 = 150.
  EXPECT_EQ(dense.at(1, 6, 5), 1355 / 9);
  // On grey 100, a mean over 49 samples divided by 9 clamps to white.
  EXPECT_EQ(RenderBloom(6, 6, [](int32_t, int32_t) { return Rgb{100, 100, 100}; }, 3, 3, 50).at(2, 2, 2), 255);
  // Lower densities widen the lattice's steps: 0 counts 2 x 2 taps, -100
  // one (steps of 12 over a window of 7), the farthest below 0 one too.
  struct Low {
    int32_t density, out;
  };
  // The sum always covers all 49 samples of grey 10, which is 490. Density 0 divides it by 4,
  // giving 122. Density -100 and INT32_MIN divide by 1, which clamps to 255. Density 1000 is
  // stored as 100, which gives the plain mean 10.
  const Low low[] = {{0, 490 / 4}, {-100, 255}, {INT32_MIN, 255}, {1000, 10}};
  for (const Low& l : low) {
    SCOPED_TRACE(l.density);
    EXPECT_EQ(RenderBloom(6, 6, [](int32_t, int32_t) { return Rgb{10, 10, 10}; }, 3, 3, l.density).at(0, 2, 2), l.out);
  }
}

TEST(BloomBlur, MeanOfTransferredSamplesHoweverRowsArrive) {
  constexpr int32_t kW = 47, kH = 23;
  Document doc(kW, kH, NoisePixel);
  Qz_Image* layer = doc.AddPaintLayer("BloomBlur", {0, 0, 0}, 0, 0, kW, kH, Opaque);
  ASSERT_NE(layer, nullptr);
  SetRadii(layer->mode, 4, 2);
  // The expected result passes each sample through bloomTransfer before taking the window mean of
  // 9 x 5 = 45 samples, which matches radii 4 and 2.
  const Planes want = NaiveMean(PlanesOf(kW, kH, NoisePixel), 4, 2, 9 * 5,
                                [](int64_t v) { return int64_t(qz::modes::bloomTransfer(uint32_t(v))); });
  for (int32_t workers : {1, 8}) {
    // The call returns the previous worker count, which is restored straight after the pass so
    // later tests keep it.
    const int32_t before = Qz__SetCompositorWorkers(workers);
    // Clearing first means a result left from the earlier pass cannot satisfy the comparison.
    doc.ClearResult();
    doc.Composite();
    Qz__SetCompositorWorkers(before);
    EXPECT_TRUE(SamePlanes(PlanesOf(doc), want)) << workers << ": " << FirstDifference(PlanesOf(doc), want);
  }
  doc.ClearResult();
  // Rows are processed one at a time from the last to the first, each as its own pass.
  for (int32_t y = kH - 1; y >= 0; --y) Qz_ProcessImage(doc.image, 0, y, kW - 1, y);
  EXPECT_TRUE(SamePlanes(PlanesOf(doc), want)) << "bottom up: " << FirstDifference(PlanesOf(doc), want);

  Document cut(130, 30, NoisePixel);
  ASSERT_NE(cut.AddPaintLayer("Screen", {40, 90, 10}, 5, 5, 100, 20,
                              [](int32_t x, int32_t y) { return qztest::Noise(x, y, 8); }),
            nullptr);
  Qz_Image* gapped = cut.AddPaintLayer("BloomBlur", {0, 0, 0}, 0, 0, 130, 30, qztest::GappedAlpha);
  ASSERT_NE(gapped, nullptr);
  // The second row sets a zero horizontal radius, a vertical radius of 40 and a low density. Its
  // 81-row window is taller than the 30-row document.
  const int32_t settings[][3] = {{3, 3, 100}, {0, 40, 30}};  // rx, ry, density
  for (const auto& r : settings) {
    SetRadii(gapped->mode, r[0], r[1]);
    Qz_DoMethod(gapped->mode, kSetDensity, uint32_t(r[2]));
    // Only the first three block sizes of kCutBlocks are tried.
    qztest::ExpectSameHoweverCut(cut, std::span<const qztest::BlockSize>(qztest::kCutBlocks).first(3));
    qztest::StrictRender(cut, gapped, 0, 129, 0, 0);
    qztest::StrictRender(cut, gapped, 20, 60, 14, 16);
  }
}

TEST(BloomBlur, SettersAnswerZeroAndKeepTheirRanges) {
  Document doc(4, 4, NoisePixel);
  Qz_Image* layer = doc.AddPaintLayer("BloomBlur", {0, 0, 0}, 0, 0, 4, 4, Opaque);
  ASSERT_NE(layer, nullptr);
  Qz_Object* mode = layer->mode;
  EXPECT_EQ(Qz_DoMethod(mode, kGetXRadius), 3u);
  EXPECT_EQ(Qz_DoMethod(mode, kGetYRadius), 3u);
  EXPECT_EQ(Qz_DoMethod(mode, kGetDensity), 100u);
  struct Case {
    uint32_t setter, getter;
    int32_t value, stored;
  };
  const Case cases[] = {{kSetXRadius, kGetXRadius, -7, 0},  {kSetXRadius, kGetXRadius, 900, 255},
                        {kSetYRadius, kGetYRadius, -1, 0},  {kSetYRadius, kGetYRadius, 12, 12},
                        {kSetDensity, kGetDensity, 0, 0},    {kSetDensity, kGetDensity, 140, 100},
                        {kSetDensity, kGetDensity, 64, 64},  {kSetDensity, kGetDensity, -100, -100},
                        {kSetDensity, kGetDensity, INT32_MIN, INT32_MIN}};
  qztest::RerenderCounter counter;
  for (const Case& c : cases) {
    // Every bloom setter answers 0, whatever value it stores.
    EXPECT_EQ(Qz_DoMethod(mode, c.setter, uint32_t(c.value)), 0u);
    EXPECT_EQ(int32_t(Qz_DoMethod(mode, c.getter)), c.stored) << c.value;
  }
  // Each case changes the stored value. The x radius goes 3, 0, 255. The density goes 100, 0, 100,
  // 64, -100, INT32_MIN. So each case asks for exactly one re-render.
  EXPECT_EQ(counter.Count(doc.image), std::size(cases));
  // Negative radii never make a window: the render still covers the block.
  SetRadii(mode, -3, -3);
  doc.Composite();
  EXPECT_TRUE(SamePlanes(PlanesOf(doc), PlanesOf(4, 4, [](int32_t x, int32_t y) {
    Rgb p = NoisePixel(x, y);
    for (uint8_t& v : p) v = uint8_t(std::min<uint32_t>(qz::modes::bloomTransfer(v), 255));
    return p;
  })));
}

}  // namespace
