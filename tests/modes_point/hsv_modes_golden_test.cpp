// The brightness inversion and the saturation-value swap pinned byte for
// byte over pictures of awkward sizes (grey documents answer 0 and are left
// to their caller).
#include <gtest/gtest.h>

#include "compositor/mode_golden.h"

namespace {

struct GoldenCase {
  qztest::ModeCase mode;
  uint64_t colour, grey;
};

TEST(HsvModesGolden, OutputIsPinned) {
  const GoldenCase cases[] = {
      {{"InvertBrightness", {}}, 0xe41c558f71d8b7ddu, 0x40af3800718a680bu},
      {{"SwapSV", {}}, 0x86da965f867334a4u, 0x40af3800718a680bu},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(qztest::CaseName(c.mode));
    EXPECT_EQ(qztest::ColourGolden(c.mode), c.colour) << std::hex << "0x" << qztest::ColourGolden(c.mode);
    EXPECT_EQ(qztest::GreyGolden(c.mode), c.grey) << std::hex << "0x" << qztest::GreyGolden(c.mode);
  }
}

// Every colour there is, once: a 4096 x 4096 picture through an opaque layer.
TEST(HsvModesGolden, EveryColourIsPinned) {
  const std::pair<const char*, uint64_t> cases[] = {{"InvertBrightness", 0xd9ace03aa480568au},
                                                     {"SwapSV", 0xa7e58bf43c029201u}};
  for (const auto& [mode, expected] : cases) {
    SCOPED_TRACE(mode);
    qztest::Document doc(4096, 4096, [](int32_t x, int32_t y) {
      return qztest::Rgb{uint8_t(x), uint8_t(y), uint8_t((x >> 8) | (y >> 8 << 4))};
    });
    ASSERT_NE(doc.AddPaintLayer(mode, {0, 0, 0}, 0, 0, 4096, 4096, [](int32_t, int32_t) { return uint8_t(255); }),
              nullptr);
    doc.Composite();
    const std::vector<uint8_t> planes = doc.Planes();
    const uint64_t hash = qztest::HashBytes(planes.data(), planes.size());
    EXPECT_EQ(hash, expected) << std::hex << "0x" << hash;
  }
}

}  // namespace
