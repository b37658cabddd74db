// Scaling: nearest and smooth resampling by table, the in-place scaling with
// its size rules, and the undoable scaling through the undo list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "actions/qz_actions.h"
#include "app/class_registration.h"
#include "image/qz_scaling.h"
#include "objects/qz_planes.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

// Registers the image base, the image class and the action classes once for every test in this
// file. TearDown releases them in reverse order.
class ScalingEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    ASSERT_EQ(Qz_InitImageClass(Qz_GetGlobalData()), 1u);
    ASSERT_GT(qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Actions), Qz_GetGlobalData()), 0u);
  }
  void TearDown() override {
    qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Actions));
    Qz_CleanupImageClass();
    Qz_CleanupImageBase();
  }
};
// Registering at static initialisation lets gtest run SetUp before any test. gtest takes ownership
// of the environment object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ScalingEnvironment);

// Builds an 8-bit w x h document from row-major pixels, where pixel (x, y) is pixels[y * w + x];
// for w = 4, (1, 2) is index 6. An empty vector leaves the allocated pixels untouched. It returns
// null if creation or allocation fails.
Qz_Image* Grey(int32_t w, int32_t h, const std::vector<uint8_t>& pixels) {
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  if (!image || !Qz_AllocImage(image, w, h, 8, kQzAllocNoThread, nullptr)) return nullptr;
  for (int32_t y = 0; y < h && !pixels.empty(); ++y)
    for (int32_t x = 0; x < w; ++x) image->grey[y][x] = pixels[size_t(y * w + x)];
  return image;
}

// A colour picture with a picture alpha, every sample of every plane `value`.
Qz_Image* Colour(int32_t w, int32_t h, uint8_t value) {
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  if (!image || !Qz_AllocImage(image, w, h, 24, kQzAllocNoThread, nullptr)) return nullptr;
  // The picture alpha is allocated on its own. A failure there also returns null.
  image->pictureAlpha = Qz_AllocImageData(w, h, 8);
  if (!image->pictureAlpha) return nullptr;
  for (Qz_Plane plane : {image->r, image->g, image->b, image->pictureAlpha})
    for (int32_t y = 0; y < h; ++y) std::fill(plane[y], plane[y] + w, value);
  return image;
}

// Flattens a plane row by row into the same order Grey takes.
std::vector<uint8_t> Pixels(Qz_Plane plane, int32_t w, int32_t h) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < h; ++y) out.insert(out.end(), plane[y], plane[y] + w);
  return out;
}

TEST(Scaling, ResamplesByTable) {
  struct Case {
    const char* name;
    int32_t sw, sh;
    std::vector<uint8_t> src;
    int32_t dw, dh;
    uint32_t flags;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"identity, nearest", 2, 2, {1, 2, 3, 4}, 2, 2, 0, {1, 2, 3, 4}},
      {"2x up, nearest repeats blocks", 2, 2, {1, 2, 3, 4}, 4, 4, 0,
       {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
      {"2x down, nearest", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, 0, {1, 3}},
      // Source i adds to (i * 2 + 15 * 4 / 16) / 4: 0 alone, then 1, 2 and 3 (clamped).
      {"2x down, smooth averages", 4, 1, {0, 100, 200, 40}, 2, 1, kQzScaleSmooth, {0, 113}},
      {"1 pixel to 3 x 2, nearest", 1, 1, {7}, 3, 2, 0, std::vector<uint8_t>(6, 7)},
      {"3 x 2 to 1 pixel", 3, 2, {10, 20, 30, 40, 50, 60}, 1, 1, kQzScaleSmooth, {35}},
      {"grow x, shrink y", 1, 2, {10, 30}, 2, 1, kQzScaleSmooth, {20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* src = Grey(c.sw, c.sh, c.src);
    Qz_Image* dst = Grey(c.dw, c.dh, {});
    ASSERT_TRUE(src && dst);
    // The scaler returns 1 on success.
    EXPECT_EQ(Qz__ScaleImageToImage(dst, src, c.flags), 1);
    EXPECT_EQ(Pixels(dst->grey, c.dw, c.dh), c.expected);
    Qz_DisposeObject(&src->object);
    Qz_DisposeObject(&dst->object);
  }
}

// A picture of one colour, opaque or clear, scaled smoothly by any factor
// keeps exactly that colour and that alpha: an opaque picture must not turn
// slightly clear, nor white slightly grey. The sizes walk every pairing of
// growing and shrinking on the two axes.
TEST(Scaling, SmoothScalingKeepsAUniformPictureExactly) {
  struct Case {
    const char* name;
    int32_t sw, sh, dw, dh;
  } const cases[] = {
      {"halve", 8, 6, 4, 3},          {"double", 4, 3, 8, 6},           {"3/7", 7, 14, 3, 6},
      {"7/3", 3, 6, 7, 14},           {"1 pixel to many", 1, 1, 9, 5},  {"many to 1 pixel", 9, 5, 1, 1},
      {"2 x 2 to 5 x 3", 2, 2, 5, 3}, {"grow x, shrink y", 3, 7, 7, 3}, {"shrink x, grow y", 7, 3, 3, 7},
      {"13/8 by 8/13", 8, 13, 13, 8},
  };
  for (const Case& c : cases)
    for (const uint8_t value : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
      SCOPED_TRACE(testing::Message() << c.name << ", value " << int(value));
      Qz_Image* src = Colour(c.sw, c.sh, value);
      // The destination starts at 0, so any pixel the scaler misses fails the 128 and 255 runs.
      Qz_Image* dst = Colour(c.dw, c.dh, 0);
      ASSERT_TRUE(src && dst);
      ASSERT_EQ(Qz__ScaleImageToImage(dst, src, kQzScaleSmooth), 1);
      const std::vector<uint8_t> uniform(size_t(c.dw * c.dh), value);
      EXPECT_EQ(Pixels(dst->r, c.dw, c.dh), uniform) << "red";
      EXPECT_EQ(Pixels(dst->g, c.dw, c.dh), uniform) << "green";
      EXPECT_EQ(Pixels(dst->b, c.dw, c.dh), uniform) << "blue";
      EXPECT_EQ(Pixels(dst->pictureAlpha, c.dw, c.dh), uniform) << "alpha";
      Qz_DisposeObject(&src->object);
      Qz_DisposeObject(&dst->object);
    }
}

// Enlarging blends the four nearest pixels bilinearly at i x S / D (in
// pixel edges) for destination index i. ImageMagick's bilinear
// interpolation asked for at the same points, read at 16 bits, is the
// exact blend: ours is rounded to nearest (half a level) from weights in
// whole 256ths, which on this gentle gradient (5 and 4 levels a pixel)
// costs under a tenth of a level more. Its -resize samples at the pixels'
// centres instead, a quarter of a pixel apart when doubling, so it is not
// the reference.
TEST(Scaling, SmoothEnlargingAgreesWithImageMagicksBilinearInterpolation) {
  if (!qztest::haveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  constexpr int32_t sw = 23, sh = 17, dw = 61, dh = 40;
  std::vector<uint8_t> ramp;
  for (int32_t y = 0; y < sh; ++y)
    for (int32_t x = 0; x < sw; ++x) ramp.push_back(uint8_t(x * 5 + y * 4 + 40));
  qztest::TempDir dir;
  {
    std::ofstream out(dir.file("in.pgm"), std::ios::binary);
    out << "P5\n" << sw << " " << sh << "\n255\n";
    out.write(reinterpret_cast<const char*>(ramp.data()), std::streamsize(ramp.size()));
  }
  // Samples the source at i * S / D minus half a pixel on each axis. The shift moves ImageMagick's
  // pixel coordinates onto the edge positions described above.
  const std::string at = "v.p{i*" + std::to_string(sw) + "/" + std::to_string(dw) + "-0.5,j*" + std::to_string(sh) +
                         "/" + std::to_string(dh) + "-0.5}";
  // The xc: canvas of the destination size supplies i and j, and the loaded picture is v. The
  // result is written as raw 16-bit big-endian grey.
  const std::string command = "convert -size " + std::to_string(dw) + "x" + std::to_string(dh) + " xc: '" +
                              dir.file("in.pgm") + "' -interpolate bilinear -fx '" + at +
                              "' -colorspace gray -depth 16 -endian MSB 'gray:" + dir.file("out.gray") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir.file("out.gray"), std::ios::binary);
  // Two bytes per destination pixel.
  std::vector<uint8_t> magick(size_t(dw * dh) * 2);
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(magick.data()), std::streamsize(magick.size())));

  Qz_Image* src = Grey(sw, sh, ramp);
  Qz_Image* dst = Grey(dw, dh, {});
  ASSERT_TRUE(src && dst);
  ASSERT_EQ(Qz__ScaleImageToImage(dst, src, kQzScaleSmooth), 1);
  const std::vector<uint8_t> ours = Pixels(dst->grey, dw, dh);
  double worst = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    // Joins the big-endian pair and divides by 257, which maps 65535 to 255; for example, 0x8080 =
    // 32896 becomes exactly 128.
    const double exact = (magick[2 * i] << 8 | magick[2 * i + 1]) / 257.0;
    worst = std::max(worst, std::abs(ours[i] - exact));
  }
  // The 0.6 bound is half a level of rounding plus the under-a-tenth weight error.
  EXPECT_LT(worst, 0.6) << "levels from the exact blend";
  Qz_DisposeObject(&src->object);
  Qz_DisposeObject(&dst->object);
}

TEST(Scaling, ShrinkingByMoreThanASixteenthStaysInsideTheDestination) {
  // The shrink ratios are 2, 7/3 and 33/2 = 16.5.
  for (auto [s, d] : {std::pair{100, 50}, std::pair{7, 3}, std::pair{33, 2}}) {
    SCOPED_TRACE(s);
    std::vector<uint8_t> ramp(static_cast<size_t>(s));
    // The ramp runs from 0 to 255 with integer division; for s = 7 it is 0, 42, 85, 127, 170, 212,
    // 255. A rising ramp must leave the last destination pixel above the first.
    for (int i = 0; i < s; ++i) ramp[size_t(i)] = uint8_t(i * 255 / (s - 1));
    Qz_Image* src = Grey(s, 1, ramp);
    Qz_Image* dst = Grey(d, 1, {});
    ASSERT_EQ(Qz__ScaleImageToImage(dst, src, kQzScaleSmooth), 1);
    EXPECT_GT(dst->grey[0][d - 1], dst->grey[0][0]);
    Qz_DisposeObject(&src->object);
    Qz_DisposeObject(&dst->object);
  }
}

TEST(Scaling, ScalesInPlaceAndUndoRestoresTheOldSize) {
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  ASSERT_NE(Qz_AllocImage(image, 4, 4, 24, kQzAllocNoThread, nullptr), nullptr);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) image->g[y][x] = uint8_t(16 * (y * 4 + x));
  Qz_CopyImageToUndoData(image, 0, 0, 3, 3, 0, 0);
  const auto before = Pixels(image->g, 4, 4);
  // A width of 0 comes out as 1. Going from 4 to 8 rows, the last row takes source row 3, so
  // g[7][0] equals before[12], the bottom-left pixel.
  ASSERT_EQ(Qz__ScaleImage(image, 0, 8, kQzScaleNoProgress), 1);
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->height, 8);
  EXPECT_EQ(image->g[7][0], before[12]);
  // This return to 4 x 4 is not undoable. The undo data is copied again so the undo below returns
  // to this flattened picture.
  ASSERT_EQ(Qz__ScaleImage(image, 4, 4, kQzScaleNoProgress), 1);
  Qz_CopyImageToUndoData(image, 0, 0, 3, 3, 0, 0);
  const auto flat = Pixels(image->g, 4, 4);
  // The undoable flag lets Qz_UndoImageAction restore both the 4-pixel width and the exact pixels.
  ASSERT_EQ(Qz__ScaleImage(image, 2, 2, kQzScaleNoProgress | kQzScaleUndoable), 1);
  EXPECT_EQ(image->width, 2);
  ASSERT_EQ(Qz_UndoImageAction(image), 1u);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(Pixels(image->g, 4, 4), flat);
  Qz_DisposeObject(&image->object);
}

TEST(Scaling, LayersScaleWithTheDocumentAndABreakLeavesEverythingAsItWas) {
  auto* doc = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  ASSERT_NE(Qz_AllocImage(doc, 8, 6, 24, kQzAllocNoThread, nullptr), nullptr);
  auto* layer = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzPaintLayer));
  // A 4 x 6 8-bit layer placed at x = 2 inside the 8 x 6 document.
  layer->parent = doc;
  ASSERT_NE(Qz_AllocImage(layer, 4, 6, 8, kQzAllocNoThread, nullptr), nullptr);
  Qz_DoMethod(&doc->object, kQzImageAddLayer, layer);
  layer->placement.layerX = 2;
  layer->grey[5][3] = 200;
  const auto grey = Pixels(layer->grey, 4, 6);

  // With the break signal set, scaling returns 0 and changes neither the document nor the layer.
  // The second call sets no new break and succeeds.
  SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
  EXPECT_EQ(Qz__ScaleImage(doc, 16, 12, kQzScaleLayers), 0);
  EXPECT_EQ(doc->width, 8);
  EXPECT_EQ(layer->width, 4);
  EXPECT_EQ(Pixels(layer->grey, 4, 6), grey);

  ASSERT_EQ(Qz__ScaleImage(doc, 16, 12, kQzScaleLayers), 1);
  EXPECT_EQ(doc->width, 16);
  EXPECT_EQ(doc->height, 12);
  EXPECT_EQ(layer->width, 8);
  EXPECT_EQ(layer->height, 12);
  // Doubling scales the layer's size and place: 4 x 6 at x 2 becomes 8 x 12 at x 4. Without the
  // smooth flag, destination (7, 11) takes source (3, 5), which holds 200.
  EXPECT_EQ(layer->placement.layerX, 4);
  EXPECT_EQ(layer->grey[11][7], 200);
  Qz_DisposeObject(&doc->object);
}

}  // namespace
