// An 8-bit document renders on its grey rows: each mode of the family gives
// there what it gives on the green channel of a colour document holding the
// same values (the contour map, which needs colour, writes nothing).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "convolve_fixture.h"
#include "modes/qz_convolve_mode.h"
#include "modes/qz_relief_modes.h"

namespace {

using convolvetest::ModeScene;
using convolvetest::Rgb;

TEST(GreyDocuments, RenderTheirGreyRowsAsAColourChannel) {
  constexpr int32_t kW = 13, kH = 7;
  auto value = [](int32_t x, int32_t y) { return qztest::Noise(x, y, 5); };
  qztest::GreyDocument grey(kW, kH, value);
  ASSERT_NE(grey.image, nullptr);
  struct Case {
    const char* mode;
    std::function<void(Qz_Object*)> setUp;
  };
  const Case cases[] = {
      {"Convolve", [](Qz_Object*) {}},
      {"Convolve",
       [](Qz_Object* m) {
         Qz_DoMethod(m, kQzConvolveSetMatrixSize, 4);
         Qz_DoMethod(m, kQzConvolveSetMatrixEntry, 3, 0, 3);
         Qz_DoMethod(m, kQzConvolveSetMatrixEntry, 1, 2, uint32_t(uint16_t(-1)));
       }},
      {"Sharpen", [](Qz_Object* m) { Qz_DoMethod(m, kQzSharpenSetAmount, 70); }},
      {"Sharpen", [](Qz_Object* m) { Qz_DoMethod(m, kQzSharpenSetRadius, 2); }},
      {"EdgeDetect", [](Qz_Object* m) { Qz_DoMethod(m, kQzEdgeSetInvert, 1); }},
      {"Emboss", [](Qz_Object* m) { Qz_DoMethod(m, kQzModeSetColourMode, 1); }},
      {"BasRelief", [](Qz_Object* m) { Qz_DoMethod(m, kQzModeSetRadius, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ModeScene colour(c.mode, kW, kH, [&](int32_t x, int32_t y) { return Rgb{value(x, y), value(x, y), value(x, y)}; },
                     c.setUp);
    ASSERT_NE(colour.mode(), nullptr);
    const std::vector<uint8_t> green = colour.Channel(1);
    QzWord answer = 0;
    // The layer goes with the block for the paint colour.
    EXPECT_EQ(grey.Render(colour.mode(), colour.layer, &answer), green);
    EXPECT_EQ(answer, 1u);
  }
  // The contour map moves colour pixels only.
  ModeScene contours("ContourMap", kW, kH, convolvetest::Busy);
  QzWord answer = 0;
  EXPECT_EQ(grey.Render(contours.mode(), nullptr, &answer), std::vector<uint8_t>(size_t(kW) * kH, 7));
  EXPECT_EQ(answer, 1u);
}

}  // namespace
