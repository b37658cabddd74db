// The brightness inversion, the saturation-value swap and the adjustment's
// hue turn pinned byte for byte over pictures of awkward sizes (grey
// documents answer 0 and are left to their caller).
#include <gtest/gtest.h>

#include "compositor/mode_golden.h"
#include "modes/qz_point_modes.h"

namespace {

TEST(HsvModesGolden, OutputIsPinned) {
  const qztest::GoldenCase cases[] = {
      {{"InvertBrightness", {}}, 0xe41c558f71d8b7ddu, 0x40af3800718a680bu},
      {{"SwapSV", {}}, 0x86da965f867334a4u, 0x40af3800718a680bu},
      // The hue turned and the saturation raised or lowered, then the tone tables.
      {{"Adjust", {{kQzAdjustSetHue, 40}, {kQzAdjustSetSaturation, 90}, {kQzAdjustSetContrast, 200}}},
       0x4614cdee0be8a78au, 0},
      {{"Adjust", {{kQzAdjustSetHue, -300}, {kQzAdjustSetSaturation, -170}, {kQzAdjustSetGamma, 60}}},
       0x6059dab791f69b83u, 0},
      {{"Adjust", {{kQzAdjustSetHue, 359}, {kQzAdjustSetSaturation, 255}}}, 0xc4c0badf8b90eef8u, 0},
  };
  qztest::ExpectGolden(cases);
}

// Every colour there is, once: a 4096 x 4096 picture through an opaque
// layer of each mode in turn.
TEST(HsvModesGolden, EveryColourIsPinned) {
  qztest::Document doc(4096, 4096, [](int32_t x, int32_t y) {
    return qztest::Rgb{uint8_t(x), uint8_t(y), uint8_t((x >> 8) | (y >> 8 << 4))};
  });
  Qz_Image* layer = doc.AddPaintLayer("InvertBrightness", {0, 0, 0}, 0, 0, 4096, 4096,
                                      [](int32_t, int32_t) { return uint8_t(255); });
  ASSERT_NE(layer, nullptr);
  const std::pair<const char*, uint64_t> cases[] = {{"InvertBrightness", 0xd9ace03aa480568au},
                                                     {"SwapSV", 0xa7e58bf43c029201u}};
  for (const auto& [mode, expected] : cases) {
    SCOPED_TRACE(mode);
    Qz_DisposeObject(layer->mode);
    layer->mode = qztest::MakeMode(mode, layer);
    ASSERT_NE(layer->mode, nullptr);
    doc.Composite();
    const std::vector<uint8_t> planes = doc.Planes();
    const uint64_t hash = qztest::HashBytes(planes.data(), planes.size());
    EXPECT_EQ(hash, expected) << std::hex << "0x" << hash;
  }
}

}  // namespace
