// The roll blur: angle 0 and the pixels next to the centre unchanged, the
// ring tables' shape, each pixel the mean of its arc, the table and direct
// evaluations alike, tables built once per centre and size, the picture
// worked out again when what lies below changes, and the centre following
// a scaled picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "image/qz_scaling.h"
#include "image/strip_pool.h"
#include "modes/qz_roll_blur_mode.h"
#include "modes/roll_rings.h"

namespace {

using qztest::Document;
using qztest::NoisePixel;
using qztest::Rgb;

using qztest::RenderAll;

Qz_Image* OpaqueLayer(Document& doc) { return qztest::OpaqueLayer(doc, "RollBlur"); }

void SetCentre(Qz_Image* layer, int32_t x, int32_t y) {
  Qz_DoMethod(layer->mode, kQzRollBlurSetX, QzWord(x));
  Qz_DoMethod(layer->mode, kQzRollBlurSetY, QzWord(y));
}

TEST(RollBlur, RingsRunRoundTheCircleAndReachEveryPixel) {
  for (const qz::modes::RollKey& key : {qz::modes::RollKey{13, 17, 32, 32}, qz::modes::RollKey{0, 0, 40, 9},
                                        qz::modes::RollKey{-20, 50, 30, 30}}) {
    SCOPED_TRACE(std::to_string(key.centreX) + "," + std::to_string(key.centreY));
    const auto t = qz::modes::buildRollRings(key);
    ASSERT_NE(t, nullptr);
    const int32_t last = qz::modes::rollOuterRadius(key);
    for (int32_t r = t->first; r <= last; ++r) {
      const uint32_t n = t->count(r);
      ASSERT_EQ(n % 8, 0u);
      for (uint32_t i = 0; i < n; ++i) {
        const qz::modes::RollPoint p = t->point(r, i), q = t->point(r, (i + 1) % n);
        // Neighbours on the ring touch, and every point lies on the circle within a pixel.
        ASSERT_LE(std::abs(p.x - q.x), 1) << r << " " << i;
        ASSERT_LE(std::abs(p.y - q.y), 1) << r << " " << i;
        ASSERT_NEAR(std::hypot(p.x, p.y), r, 1.0) << r << " " << i;
      }
    }
    // Every pixel from radius 3 on has a ring whose point there is itself or a neighbour.
    for (int32_t y = 0; y < key.height; ++y)
      for (int32_t x = 0; x < key.width; ++x) {
        const double d = std::hypot(x - key.centreX, y - key.centreY);
        const size_t at = size_t(y * key.width + x);
        if (d < 2.5) {
          EXPECT_EQ(t->ring[at], 0) << x << "," << y;
          continue;
        }
        ASSERT_NE(t->ring[at], 0) << x << "," << y;
        const int32_t r = t->radius(t->ring[at]);
        const qz::modes::RollPoint p = t->point(r, t->index[at]);
        EXPECT_LE(std::abs(p.y + key.centreY - y), 1) << x << "," << y;
        EXPECT_LE(std::abs(p.x + key.centreX - x), 1) << x << "," << y;
      }
  }
}

TEST(RollBlur, AngleZeroAndThePixelsByTheCentreAreUnchanged) {
  Document doc(33, 27, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kQzRollBlurGetX), 16u);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kQzRollBlurGetY), 13u);
  for (int32_t direct : {0, 1}) {
    SCOPED_TRACE(direct);
    Qz_DoMethod(layer->mode, kQzRollBlurSetDirect, QzWord(direct));
    Qz_DoMethod(layer->mode, kQzRollBlurSetAngle, 0);
    std::vector<Rgb> out = RenderAll(doc, layer);
    for (int32_t y = 0; y < 27; ++y)
      for (int32_t x = 0; x < 33; ++x) ASSERT_EQ(out[size_t(y * 33 + x)], NoisePixel(x, y)) << x << "," << y;
    Qz_DoMethod(layer->mode, kQzRollBlurSetAngle, 100);
    out = RenderAll(doc, layer);
    size_t changed = 0;
    for (int32_t y = 0; y < 27; ++y)
      for (int32_t x = 0; x < 33; ++x) {
        if (std::hypot(x - 16, y - 13) < 2.5) {
          EXPECT_EQ(out[size_t(y * 33 + x)], NoisePixel(x, y)) << x << "," << y;
        }
        changed += out[size_t(y * 33 + x)] != NoisePixel(x, y);
      }
    EXPECT_GT(changed, size_t(33 * 27 / 2));
  }
}

TEST(RollBlur, EachPixelIsTheMeanOfItsArc) {
  // The pixel, the ring points h either side of its place (h = r * arc / 2)
  // and every step'th one between, the step growing as the quality falls.
  struct ArcCase {
    int32_t angle, quality;
  };
  for (const ArcCase& c : {ArcCase{40, 100}, ArcCase{100, 60}, ArcCase{25, 1}, ArcCase{100, 97}, ArcCase{70, 85}}) {
    SCOPED_TRACE(std::to_string(c.angle) + " degrees, quality " + std::to_string(c.quality));
    Document doc(32, 32, NoisePixel);
    Qz_Image* layer = OpaqueLayer(doc);
    ASSERT_NE(layer, nullptr);
    SetCentre(layer, 11, 19);
    Qz_DoMethod(layer->mode, kQzRollBlurSetAngle, QzWord(c.angle));
    Qz_DoMethod(layer->mode, kQzRollBlurSetQuality, QzWord(c.quality));
    const std::vector<Rgb> out = RenderAll(doc, layer);
    const qz::modes::RollKey key{11, 19, 32, 32};
    const auto t = qz::modes::buildRollRings(key);
    ASSERT_NE(t, nullptr);
    const int32_t outer = qz::modes::rollOuterRadius(key);
    const double arc = std::floor(c.angle * 0.017453292519943295 * outer) / outer;
    const double q = (100 - c.quality) * 0.010101010101010102;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const size_t at = size_t(y * 32 + x);
        if (!t->ring[at]) continue;
        const int32_t r = t->radius(t->ring[at]), n = int32_t(t->count(r)), i = int32_t(t->index[at]);
        const int32_t h = int32_t(r * arc * 0.5);
        int sum[3] = {NoisePixel(x, y)[0], NoisePixel(x, y)[1], NoisePixel(x, y)[2]}, count = 1;
        auto add = [&](int32_t offset) {
          const qz::modes::RollPoint p = t->point(r, uint32_t(((i + offset) % n + n) % n));
          const int32_t px = 11 + p.x, py = 19 + p.y;
          if (px < 0 || py < 0 || px >= 32 || py >= 32) return;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += NoisePixel(px, py)[ch];
          ++count;
        };
        if (h >= 1) {
          const int32_t step = std::clamp(int32_t(std::floor((h - 1) * q + 1.0)), 1, h);
          add(-h), add(h);
          for (int32_t k = 1; k * step < h; ++k) add(-k * step), add(k * step);
        }
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(out[at][ch], sum[ch] / count) << x << "," << y << " c" << ch;
      }
  }
}

TEST(RollBlur, TheDirectEvaluationAgreesWithTheTablesOnASmoothPicture) {
  auto smooth = [](int32_t x, int32_t y) {
    return Rgb{uint8_t(128 + 100 * std::sin(x * 0.11)), uint8_t(128 + 100 * std::cos(y * 0.07)), uint8_t(2 * x + y)};
  };
  Document doc(90, 70, smooth);
  Qz_Image* layer = OpaqueLayer(doc);
  ASSERT_NE(layer, nullptr);
  Qz_DoMethod(layer->mode, kQzRollBlurSetAngle, 30);
  Qz_DoMethod(layer->mode, kQzRollBlurSetQuality, 60);
  const std::vector<Rgb> tables = RenderAll(doc, layer);
  Qz_DoMethod(layer->mode, kQzRollBlurSetDirect, 1);
  const std::vector<Rgb> direct = RenderAll(doc, layer);
  // The rings step a diagonal pixel as one, so their arcs differ a little
  // from the true ones; near the edges each skips its own samples.
  double total = 0;
  size_t far = 0;
  for (size_t i = 0; i < tables.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(tables[i][c]) - int(direct[i][c]));
      total += d;
      far += d > 12;
    }
  EXPECT_LT(total / double(tables.size() * 3), 4.0);
  EXPECT_LT(far, tables.size() * 3 / 50);
}

TEST(RollBlur, TablesAreBuiltOncePerCentreAndSize) {
  Document doc(48, 40, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc);
  ASSERT_NE(layer, nullptr);
  const int64_t start = Qz__RollBlurTableBuilds();
  doc.Composite();
  doc.Composite();
  EXPECT_EQ(Qz__RollBlurTableBuilds() - start, 1);
  Qz_DoMethod(layer->mode, kQzRollBlurSetAngle, 55);
  Qz_DoMethod(layer->mode, kQzRollBlurSetQuality, 20);
  doc.Composite();
  EXPECT_EQ(Qz__RollBlurTableBuilds() - start, 1);
  SetCentre(layer, 5, 6);
  doc.Composite();
  EXPECT_EQ(Qz__RollBlurTableBuilds() - start, 2);
  SetCentre(layer, 24, 20);
  doc.Composite();
  EXPECT_EQ(Qz__RollBlurTableBuilds() - start, 2);
  Qz_DoMethod(layer->mode, kQzRollBlurSetDirect, 1);
  SetCentre(layer, 1, 1);
  doc.Composite();
  EXPECT_EQ(Qz__RollBlurTableBuilds() - start, 2);
}

TEST(RollBlur, SettingsAreLimitedAndAPlacedCentreSurvivesTheLayer) {
  Qz_Object* mode = Qz_CreateObject("RollBlurMode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetAngle), 10u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetQuality), 100u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetDirect), 0u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurSetAngle, 500), 0u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetAngle), 100u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurSetQuality, 0), 0u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetQuality), 1u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurSetDirect, 7), 1u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurSetX, 9), 9u);
  Document doc(50, 30, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc);
  ASSERT_NE(layer, nullptr);
  Qz_DoMethod(mode, kQzModeSetImage, layer);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetX), 9u);
  Qz_DoMethod(mode, kQzRollBlurCentre);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetX), 25u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzRollBlurGetY), 15u);
  Qz_DisposeObject(mode);
}

// The blurred picture is worked out once while the settings and what lies
// below stay; a dab on a layer below is seen at once.
TEST(RollBlur, WorksOutThePictureAgainWhenWhatLiesBelowChanges) {
  Document doc(37, 29, NoisePixel);
  qztest::DabBelow seen;
  qztest::ExpectADabBelowIsSeen(doc, {"RollBlur", {{kQzRollBlurSetAngle, 60}}}, 20, 3, 26, 10, seen);
}

// Scaling the picture takes the centre along, each coordinate in proportion
// to its own side, once however many strips render the first pass at the
// new size; the entries show where it went, and it renders as a centre
// placed there would.
TEST(RollBlur, TheCentreFollowsThePictureWhenItIsScaled) {
  const int32_t before = Qz__SetCompositorWorkers(8);
  Document doc(60, 40, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc);
  ASSERT_NE(layer, nullptr);
  SetCentre(layer, 21, 10);
  Qz_DoMethod(layer->mode, kQzRollBlurSetAngle, 30);
  doc.Composite();
  struct Step {
    int32_t width, height, x, y;
  };
  for (const Step& step : {Step{120, 100, 42, 25}, Step{120, 100, 42, 25}, Step{60, 40, 21, 10}, Step{7, 39, 2, 9}}) {
    SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
    ASSERT_EQ(Qz__ScaleImage(doc.image, step.width, step.height, kQzScaleLayers | kQzScaleNoProgress), 1);
    doc.Composite();
    EXPECT_EQ(Qz_DoMethod(layer->mode, kQzRollBlurGetX), uint32_t(step.x));
    EXPECT_EQ(Qz_DoMethod(layer->mode, kQzRollBlurGetY), uint32_t(step.y));
    const std::vector<uint8_t> scaled = doc.Planes();
    Qz_Object* kept = layer->mode;
    layer->mode = qztest::MakeMode("RollBlur", layer);
    ASSERT_NE(layer->mode, nullptr);
    Qz_DoMethod(layer->mode, kQzRollBlurSetAngle, 30);
    SetCentre(layer, step.x, step.y);
    doc.Composite();
    EXPECT_EQ(doc.Planes(), scaled);
    Qz_DisposeObject(layer->mode);
    layer->mode = kept;
  }
  Qz__SetCompositorWorkers(before);
}

}  // namespace
