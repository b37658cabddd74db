// The vector blend kernels against each mode's own scalar formula, on every
// vector unit they are built for that the processor has: every mode renders
// every (channel, paint) byte pair both ways, and blocks of every width 1-40
// (all tail lengths) match the whole-row scalar result.
#include <gtest/gtest.h>

#include "compositor/compositor_kit.h"
#include "modes/blend_kernels.h"
#include "support/each_vector_target.h"

namespace {

using qztest::Document;
using qztest::Rgb;

// Channel values 0..255 along the row, in a different order per channel.
Rgb Ramp(int32_t x, int32_t) { return {uint8_t(x), uint8_t(255 - x), uint8_t(x ^ 0xA5)}; }

// The mode's output for columns x0..x1 of row 0, rendered straight through the mode.
std::vector<Rgb> Render(Document& doc, Qz_Image* layer, int32_t x0, int32_t x1) {
  const Qz_Plane planes[3] = {doc.image->r, doc.image->g, doc.image->b};
  const std::vector<uint8_t> bytes = qztest::RenderDirectly(doc, layer, planes, x0, x1, 0);
  const size_t count = size_t(x1 - x0 + 1);
  std::vector<Rgb> pixels;
  for (size_t i = 0; i < count; ++i) pixels.push_back({bytes[i], bytes[count + i], bytes[2 * count + i]});
  return pixels;
}

class BlendKernels : public testing::Test {
 protected:
  void TearDown() override { Qz__UseBlendKernels(1); }
};

TEST_F(BlendKernels, EveryBytePairAndEveryTailAsTheScalarFormula) {
  const char* const modes[] = {"AddColour", "SubtractColour", "Darken",  "Lighten",
                               "DifferenceRGB", "Multiply",   "Screen",  "Burn",
                               "Dodge",     "Overlay",        "SoftLight", "HardLight"};
  qztest::forEachVectorTarget([&](const char* target) {
    SCOPED_TRACE(target);
    ASSERT_STREQ(qz::modes::blendKernels().name, target) << "the kernels do not follow the dispatch";
    for (const char* name : modes) {
      SCOPED_TRACE(name);
      Document doc(256, 1, Ramp);
      Qz_Image* layer = doc.AddPaintLayer(name, {0, 0, 0}, 0, 0, 256, 1,
                                          [](int32_t, int32_t) { return uint8_t(255); });
      ASSERT_NE(layer, nullptr);
      for (int32_t k = 0; k < 256; ++k) {
        const uint8_t paint[3] = {uint8_t(k), uint8_t(k), uint8_t(255 - k)};
        std::memcpy(layer->committedColour, paint, 3);
        Qz__UseBlendKernels(0);
        const std::vector<Rgb> scalar = Render(doc, layer, 0, 255);
        Qz__UseBlendKernels(1);
        ASSERT_EQ(Render(doc, layer, 0, 255), scalar) << "paint " << k;
        if (k % 51 != 7) continue;  // a few colours for the tails
        for (int32_t width = 1; width <= 40; ++width) {
          const int32_t x0 = 200 - width;
          const std::vector<Rgb> part = Render(doc, layer, x0, x0 + width - 1);
          ASSERT_EQ(part, std::vector<Rgb>(scalar.begin() + x0, scalar.begin() + x0 + width))
              << "paint " << k << " width " << width;
        }
      }
    }
  });
}

}  // namespace
