// The bytes a GIF save writes are pinned: small pictures of several kinds and
// awkward sizes, saved through the GIF class with its colour counts,
// dithering strengths and interlace, each file's hash against the one the
// reduction and coder wrote when the table was made. Nearest-colour answers
// over a grid of the whole colour cube are pinned the same way, colours no
// pixel of the picture came near included. A faster reduction, search or
// coder must leave every hash as it is. QZ_PRINT_GOLDEN=1 prints the hashes
// the code gives now. Saves on one worker and on eight give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "class_test_support.h"
#include "image/strip_pool.h"
#include "objects/qz_object.h"
#include "qzio/colour_reduction.h"
#include "qzio/qzio_format_classes.h"

namespace {

using qztest::RgbImage;

constexpr uint32_t kSetColours = 7013, kSetDithering = 7033, kSetInterlaced = 7053;

uint64_t fnv1a(const std::vector<uint8_t>& bytes, uint64_t hash = 0xcbf29ce484222325u) {
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3u;
  return hash;
}

bool printing() { return std::getenv("QZ_PRINT_GOLDEN") != nullptr; }

// Smooth shapes, hard-edged blocks and grain, as a camera gives them: far
// more colours than any colourmap holds.
RgbImage photo(uint32_t width, uint32_t height) {
  RgbImage image(width, height);
  std::mt19937 grain(11);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        double v = 120 + 70 * std::sin(x * 0.023 + c) * std::cos(y * 0.019 - 0.5 * c) +
                   30 * std::sin((x * 0.7 + y) * 0.11 * (c + 1));
        if ((x / 37 + y / 23) % 3 == 0) v *= 0.6;
        v += int(grain() % 7) - 3;
        image.at(x, y)[c] = uint8_t(std::clamp(v, 0.0, 255.0));
      }
  return image;
}

// Five flat colours in stripes.
RgbImage fewColours(uint32_t width, uint32_t height) {
  static constexpr uint32_t kColours[] = {0x000000, 0xFFFFFF, 0x2080C0, 0xC04010, 0x10F010};
  RgbImage image(width, height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = kColours[(x / 3 + y / 2) % 5];
      image.at(x, y)[0] = uint8_t(c), image.at(x, y)[1] = uint8_t(c >> 8), image.at(x, y)[2] = uint8_t(c >> 16);
    }
  return image;
}

// Dark noise with a few bright spots: the error diffusion carries colours
// into octants no pixel reached, where the search covers the whole tree.
RgbImage darkWithSpots(uint32_t width, uint32_t height) {
  RgbImage image(width, height);
  std::mt19937 noise(3);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        image.at(x, y)[c] = (x * 7 + y * 3) % 41 == 0 ? uint8_t(200 + c * 20) : uint8_t(noise() % 90);
  return image;
}

struct Picture {
  const char* name;
  RgbImage image;
  // Counted in the table of every cell, in strips on the workers: saved on
  // one worker and on eight, at a few settings (the small pictures try them
  // all).
  bool large = false;
};

std::vector<Picture> pictures() {
  return {{"photo 211x97", photo(211, 97)},
          {"gradient 67x29", qztest::makeGradient(67, 29)},
          {"few colours 23x17", fewColours(23, 17)},
          {"dark with spots 53x41", darkWithSpots(53, 41)},
          {"one pixel", photo(1, 1)},
          {"wide photo 1203x61", photo(1203, 61)},
          // Large enough to be counted in the table of every cell, in strips
          // on the workers.
          {"photo 640x480", photo(640, 480), true},
          {"dark with spots 601x449", darkWithSpots(601, 449), true}};
}

struct Settings {
  uint32_t colours, dithering;
  bool interlaced;
};

constexpr Settings kSettings[] = {{256, 70, false}, {256, 0, false}, {256, 100, true}, {255, 35, false},
                                  {100, 70, true},  {16, 70, false}, {16, 0, true},    {3, 70, false},
                                  {2, 100, false},  {2, 0, false}};

class GifBytes : public qztest::FormatClassesTest {
 protected:
  GifBytes() : FormatClassesTest({{Qz_InitGIFQZIOClass, Qz_CleanupGIFQZIOClass}}) {}
  void TearDown() override {
    set({256, 70, false});
    Qz__SetCompositorWorkers(0);
    FormatClassesTest::TearDown();
  }
  static void set(const Settings& s) {
    Qz_Object* gif = Qz_CreateObject("GIFQZIO");
    ASSERT_NE(gif, nullptr);
    Qz_DoMethod(gif, kSetColours, s.colours);
    Qz_DoMethod(gif, kSetDithering, s.dithering);
    Qz_DoMethod(gif, kSetInterlaced, s.interlaced ? 1 : 0);
    Qz_DisposeObject(gif);
  }
  uint64_t savedHash(const RgbImage& image, const Settings& s) {
    set(s);
    qztest::Buffer buffer = qztest::rgbBufferOf(image);
    const std::string path = dir_.file("pinned.gif");
    EXPECT_EQ(save(buffer.get(), path, "GIF"), kQzioSuccess);
    return fnv1a(qztest::readFile(path));
  }
};

// Hashes of the files, picture by picture, in the order of kSettings.
const uint64_t kSavedHashes[][std::size(kSettings)] = {
    {0x8cc7c9d3dd9e3d2au, 0xfeabfa9c48a3b9aeu, 0x0af1bd1326380a0fu, 0x91f22586ffc5a6c4u, 0x3aa4629b358bed68u,
     0x1b297816424bee75u, 0xc2e99fa5e16dfbcdu, 0x971a7fd585c56beeu, 0xb25b2f9e4cb07a38u, 0xf63cea2a4d285907u},
    {0x165107e9454118dau, 0xc0deda35b8bd0387u, 0xefea37c0d6edcec8u, 0xe4a8d0b33408182du, 0x2146bc58d6d1cbd8u,
     0x839b8576450c8966u, 0x36ecede8078b6fc6u, 0x184f130c55cf2dbcu, 0xa0b3ce6fa65e83e9u, 0x119a4d51c5cb3d83u},
    {0xad5139b249ea8ad2u, 0xad5139b249ea8ad2u, 0x45c924943d9e7f3au, 0xad5139b249ea8ad2u, 0x45c924943d9e7f3au,
     0xad5139b249ea8ad2u, 0x45c924943d9e7f3au, 0x3ce74288741f7047u, 0xf7fd1bc9963cd3a2u, 0x2151f367dbcae145u},
    {0xd68a822cd36e0fbcu, 0xcf7c9584c8bc5c6fu, 0x1fd4bbeed7e9036eu, 0x68216074fb9b6474u, 0xc975f8482c76a2feu,
     0x630f793d85822323u, 0x1f61250b3b3827c4u, 0x24ba5a36ad6ed2a2u, 0xa83b93e828fcdbe0u, 0x24ba5a36ad6ed2a2u},
    {0x8bccafc6ce3b1de7u, 0x8bccafc6ce3b1de7u, 0x39d7c9073e681ea7u, 0x8bccafc6ce3b1de7u, 0x39d7c9073e681ea7u,
     0x8bccafc6ce3b1de7u, 0x39d7c9073e681ea7u, 0x8bccafc6ce3b1de7u, 0x8bccafc6ce3b1de7u, 0x8bccafc6ce3b1de7u},
    {0x3a33b3f35da98459u, 0xe6fb6f1aa42bed62u, 0x327d9eedae61d41au, 0x588947bb0d300e3eu, 0xd383c7f94d3ae7e1u,
     0x006d260418ff1f19u, 0x62c4d83cbbbca317u, 0x1d6263604d600235u, 0x566f18e268a7d8f0u, 0x23860a1cfc5e4020u},
    {0x182f074f61b00fa9u, 0xff2f519951b75daau, 0xf2428329f8f10f8bu, 0xb7060a1bd2a6ab46u, 0x7ee7e124a12575b1u,
     0x953f3ae7c4b28ba3u, 0x33f632b502974c39u, 0xf631b4ab9f83f731u, 0x9777c0ce3e90e95au, 0x669eca756172b29au},
    {0x8d641b3f09f493b1u, 0x29f4143104aa9ed6u, 0x2811c1c5c08197b1u, 0x41a211a54518a39cu, 0xa7f7e85002bb231bu,
     0x01da0801fc9cbbc1u, 0x6f3a68a5bb806fdeu, 0x2f5b9956c92f0f85u, 0x4a6f6495e4724201u, 0x2f5b9956c92f0f85u},
};

TEST_F(GifBytes, SavedFilesKeepTheirBytes) {
  const std::vector<Picture> all = pictures();
  if (printing()) {
    for (const Picture& picture : all) {
      std::printf("    {");
      for (size_t s = 0; s < std::size(kSettings); ++s)
        std::printf("0x%016llxu,%s", static_cast<unsigned long long>(savedHash(picture.image, kSettings[s])),
                    s % 5 == 4 ? "\n     " : " ");
      std::printf("},\n");
    }
    return;
  }
  constexpr size_t kLargeSettings[] = {0, 6, 8};
  for (int32_t workers : {1, 8}) {
    Qz__SetCompositorWorkers(workers);
    for (size_t p = 0; p < all.size(); ++p)
      for (size_t s = 0; s < std::size(kSettings); ++s) {
        const bool tried = all[p].large ? std::find(std::begin(kLargeSettings), std::end(kLargeSettings), s) !=
                                              std::end(kLargeSettings)
                                        : workers == 8;
        if (!tried) continue;
        const Settings& settings = kSettings[s];
        SCOPED_TRACE(std::string(all[p].name) + ", " + std::to_string(settings.colours) + " colours, dithering " +
                     std::to_string(settings.dithering) + (settings.interlaced ? ", interlaced" : "") + ", " +
                     std::to_string(workers) + " workers");
        EXPECT_EQ(savedHash(all[p].image, settings), kSavedHashes[p][s]);
      }
  }
}

// Every colour on a grid through the cube, mapped by nearest colour to the
// colourmaps made for a picture at several counts.
TEST(GifNearestColour, AnswersOverTheCubeKeepTheirBytes) {
  struct Case {
    const char* name;
    RgbImage image;
    uint32_t colours;
    uint64_t hash;
  } cases[] = {
      {"photo, 256", photo(211, 97), 256, 0xa77b3d8149ce5564u},
      {"photo, 16", photo(211, 97), 16, 0x8300fd6c7f188fdeu},
      {"photo, 2", photo(211, 97), 2, 0x23165f06c2647538u},
      {"dark with spots, 256", darkWithSpots(53, 41), 256, 0x79a015f803165a4cu},
      {"few colours, 256", fewColours(23, 17), 256, 0x62655988636ef8a8u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qz::codec::ColourReduction reduction;
    ASSERT_EQ(reduction.build(c.image.rgb.data(), c.image.width, c.image.height, c.colours), qz::codec::kOk);
    std::vector<uint8_t> answers;
    for (uint32_t r = 0; r < 256; r += 5)
      for (uint32_t g = 0; g < 256; g += 5)
        for (uint32_t b = 0; b < 256; b += 5) answers.push_back(reduction.nearest(uint8_t(r), uint8_t(g), uint8_t(b)));
    std::vector<uint8_t> colourmap;
    for (uint32_t i = 0; i < reduction.colourCount(); ++i)
      for (int shift : {0, 8, 16}) colourmap.push_back(uint8_t(reduction.colourmap()[i] >> shift));
    const uint64_t hash = fnv1a(answers, fnv1a(colourmap));
    if (printing())
      std::printf("%s: 0x%016llxu\n", c.name, static_cast<unsigned long long>(hash));
    else
      EXPECT_EQ(hash, c.hash);
  }
}

}  // namespace
