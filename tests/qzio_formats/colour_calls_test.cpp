// The library's colour-reduction calls as a caller outside it reaches them,
// by their exported names: the colourmap they make and answer, nearest
// colour and error diffusion checked against the arithmetic done here, the
// GIF writer's colour table made by the same calls, and reductions on two
// threads at once.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "class_test_support.h"
#include "codec_test_support.h"
#include "objects/qz_object.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"

namespace {

using qztest::Buffer;
using qztest::RgbImage;

using ComputeCall = int32_t (*)(QZIO_ImageBuffer*, uint32_t, QzWord, const TagItem*);
using MapCall = int32_t (*)(QZIO_ImageBuffer*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, void*);

// Never made by a reduction: its colours have bits 24-31 clear.
constexpr uint32_t kUntouched = 0xFF000000;
constexpr uint32_t kSetDithering = 7033;

RgbImage pictureOf(const std::vector<uint32_t>& colours, uint32_t width) {
  RgbImage image(width, uint32_t(colours.size() + width - 1) / width);
  for (size_t i = 0; i < image.rgb.size() / 3; ++i) {
    const uint32_t c = colours[i % colours.size()];
    uint8_t* p = image.rgb.data() + i * 3;
    p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
  }
  return image;
}

std::vector<uint32_t> made(const QZIO_ImageBuffer* b) {
  std::vector<uint32_t> colours;
  for (uint32_t c : b->colourmap)
    if (c != kUntouched) colours.push_back(c);
  return colours;
}

class ColourCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen("libQZIO.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library_, nullptr) << dlerror();
    compute_ = reinterpret_cast<ComputeCall>(dlsym(library_, "QZIO__ComputeBestColourmapA"));
    map_ = reinterpret_cast<MapCall>(dlsym(library_, "QZIO__GetBufferData"));
    ASSERT_NE(compute_, nullptr);
    ASSERT_NE(map_, nullptr);
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitGIFQZIOClass(nullptr);
    QZIO_Init(nullptr);
    setDithering(70);
  }
  void TearDown() override {
    setDithering(70);
    QZIO_Cleanup();
    Qz_CleanupGIFQZIOClass();
    Qz_CleanupRootQZIOClass();
    if (library_) dlclose(library_);
  }
  // The dithering strength is the GIF class's option.
  static void setDithering(int32_t strength) {
    Qz_Object* gif = Qz_CreateObject("GIFQZIO");
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(Qz_DoMethod(gif, kSetDithering, strength), QzWord(strength));
    Qz_DisposeObject(gif);
  }
  Buffer bufferOf(const RgbImage& image) {
    Buffer b = qztest::rgbBufferOf(image);
    std::fill(std::begin(b->colourmap), std::end(b->colourmap), kUntouched);
    return b;
  }
  std::vector<uint8_t> mapRow(QZIO_ImageBuffer* b, uint32_t y, uint32_t mode) {
    std::vector<uint8_t> target(b->width * 3);
    EXPECT_EQ(map_(b, 0, y, b->width, 1, b->width * 3, mode, target.data()), 1);
    target.resize(b->width);
    return target;
  }

  void* library_ = nullptr;
  ComputeCall compute_ = nullptr;
  MapCall map_ = nullptr;
  qztest::TempDir dir_;
};

TEST_F(ColourCalls, ColourmapsMadeAndAnswered) {
  struct Case {
    const char* name;
    std::vector<uint32_t> pixels;
    uint32_t n;
    int32_t answer;
    std::set<uint32_t> colours;  // what the colourmap holds afterwards; empty: as it was
    size_t most;                 // at most this many (when colours is empty but some are made)
  } cases[] = {
      {"three colours at 256 are kept", {0x0000FF, 0x00FF00, 0x804020, 0x0000FF}, 256, 1,
       {0x0000FF, 0x00FF00, 0x804020}, 3},
      {"a leaf's mean rounds half up", {0x000000, 0x010101}, 2, 1, {0x010101}, 1},
      {"eight octants at 2", {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF}, 2, 1,
       {}, 2},
      {"n 1 makes none", {0x102030, 0x405060}, 1, 0, {}, 0},
      {"n 0 makes none", {0x102030}, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer b = bufferOf(pictureOf(c.pixels, uint32_t(c.pixels.size())));
    EXPECT_EQ(compute_(b.get(), c.n, 0, nullptr), c.answer);
    const std::vector<uint32_t> colours = made(b.get());
    EXPECT_LE(colours.size(), c.most);
    if (!c.colours.empty()) {
      EXPECT_EQ(std::set<uint32_t>(colours.begin(), colours.end()), c.colours);
    }
    if (c.answer) {
      EXPECT_GE(colours.size(), 1u);
      // Made from entry 0 on, nothing after.
      for (size_t i = 0; i < colours.size(); ++i) EXPECT_NE(b->colourmap[i], kUntouched);
    }
  }
  // A grey picture is read as R = G = B; a colour-mapped buffer cannot be
  // read at all and keeps its colourmap.
  Buffer grey(QZIO_AllocBuffer(2, 1, 8, 0, kQzioFormatGrey));
  grey->grey[0] = 40, grey->grey[1] = 200;
  EXPECT_EQ(compute_(grey.get(), 256, 0, nullptr), 1);
  EXPECT_EQ((std::set<uint32_t>{grey->colourmap[0], grey->colourmap[1]}), (std::set<uint32_t>{0x282828, 0xC8C8C8}));
  Buffer indexed(QZIO_AllocBuffer(2, 1, 8, 0, kQzioFormatIndexed));
  std::fill(std::begin(indexed->colourmap), std::end(indexed->colourmap), kUntouched);
  EXPECT_EQ(compute_(indexed.get(), 256, 0, nullptr), 0);
  EXPECT_TRUE(made(indexed.get()).empty());
}

// Black and white make a map of two: every grey finds its nearest of the two
// and no grey is as near to both, so the search has one right answer, worked
// out here from the colourmap alone.
TEST_F(ColourCalls, NearestColourAndErrorDiffusionAsWorkedOutHere) {
  Buffer two = bufferOf(pictureOf({0x000000, 0xFFFFFF}, 2));
  ASSERT_EQ(compute_(two.get(), 2, 0, nullptr), 1);
  ASSERT_EQ(made(two.get()).size(), 2u);
  auto nearest = [&](int v) {
    int best = 0;
    for (int i = 1; i < 2; ++i)
      if (std::abs(int(two->colourmap[i] & 0xFF) - v) < std::abs(int(two->colourmap[best] & 0xFF) - v)) best = i;
    return best;
  };
  // A grey ramp, three rows, to map.
  RgbImage ramp(23, 3);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 23; ++x) std::fill_n(ramp.at(x, y), 3, uint8_t(x * 11 + y * 5));
  Buffer rows = qztest::rgbBufferOf(ramp);

  for (uint32_t mode : {0u, 1u, 0x12345u}) {
    SCOPED_TRACE(mode);
    for (uint32_t y = 0; y < 3; ++y) {
      const std::vector<uint8_t> got = mapRow(rows.get(), y, mode);
      for (uint32_t x = 0; x < 23; ++x) EXPECT_EQ(got[x], nearest(ramp.at(x, y)[0])) << x;
    }
  }

  for (int32_t strength : {0, 70, 100}) {
    SCOPED_TRACE(strength);
    setDithering(strength);
    // A new colourmap starts the diffusion again: no error, left to right.
    ASSERT_EQ(compute_(two.get(), 2, 0, nullptr), 1);
    int error = 0;
    bool leftToRight = true;
    for (uint32_t y = 0; y < 3; ++y) {
      std::vector<int> expected(23);
      for (uint32_t step = 0; step < 23; ++step) {
        const uint32_t x = leftToRight ? step : 22 - step;
        const int in = ramp.at(x, y)[0];
        const int i = nearest(std::clamp(in - error, 0, 255));
        error = ((error * 70) / 100 + (int(two->colourmap[i] & 0xFF) - in)) * strength / 100;
        expected[x] = i;
      }
      leftToRight = !leftToRight;
      const std::vector<uint8_t> got = mapRow(rows.get(), y, kQzioErrorDiffusion);
      EXPECT_EQ(std::vector<int>(got.begin(), got.end()), expected) << "row " << y;
    }
  }
}

// The GIF writer reduces with the same calls: the colour table it writes is
// the colourmap QZIO__ComputeBestColourmapA makes for the picture.
TEST_F(ColourCalls, TheGifWriterWritesTheColourmapTheCallsMake) {
  const RgbImage picture = pictureOf({0x1030F0, 0x20A010, 0xF0F0F0, 0x000000, 0x808040}, 7);
  Buffer b = bufferOf(picture);
  ASSERT_EQ(compute_(b.get(), 256, 0, nullptr), 1);
  const std::vector<uint32_t> colourmap = made(b.get());
  ASSERT_EQ(colourmap.size(), 5u);

  const std::string path = dir_.file("five.gif");
  Buffer saved = qztest::rgbBufferOf(picture);
  ASSERT_EQ(qztest::saveAs(saved.get(), path, "GIF"), kQzioSuccess);
  const std::vector<uint8_t> file = qztest::readFile(path);
  ASSERT_GE(file.size(), 13u + 8 * 3);
  EXPECT_EQ(file[10], 0x80 | 2 << 4 | 2);  // 3 bits: a table of 8
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const uint32_t written = file[13 + i * 3] | file[14 + i * 3] << 8 | file[15 + i * 3] << 16;
    EXPECT_EQ(written, colourmap[i]);
  }
  uint32_t result = 0;
  Buffer back = qztest::loadDetected(path, result);
  ASSERT_NE(back, nullptr) << result;
  EXPECT_EQ(qztest::maxDifference(qztest::imageFrom(back.get()), picture), 0);
}

// Each thread maps with the colourmap it made, whatever another makes meanwhile.
TEST_F(ColourCalls, ThreadsKeepTheirOwnReductions) {
  auto work = [this](uint32_t base, bool& right) {
    const RgbImage picture = pictureOf({base, base + 0x40, base + 0x4000}, 5);
    Buffer b = bufferOf(picture);
    right = true;
    for (int round = 0; round < 50 && right; ++round) {
      right = compute_(b.get(), 256, 0, nullptr) == 1;
      for (uint32_t y = 0; y < picture.height && right; ++y) {
        std::vector<uint8_t> target(picture.width * 3);
        right = map_(b.get(), 0, y, picture.width, 1, picture.width * 3, 0, target.data()) == 1;
        for (uint32_t x = 0; x < picture.width && right; ++x) {
          const uint8_t* p = picture.at(x, y);
          right = b->colourmap[target[x]] == (p[0] | p[1] << 8 | uint32_t(p[2]) << 16);
        }
      }
    }
  };
  bool first = false, second = false;
  std::thread other(work, 0x100000u, std::ref(second));
  work(0x000010u, first);
  other.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

}  // namespace
