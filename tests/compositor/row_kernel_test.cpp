// The row kernels modes hand the compositor: every mode that offers one says
// it writes its whole block, and its kernel gives its render's bytes on rows
// of every awkward width at several settings and paint colours; a wide
// composite through the kernels, a piece at a time, gives the bytes of the
// same composite through the render method, in every way a layer is blended.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/class_registration.h"
#include "compositor_kit.h"
#include "modes/qz_point_modes.h"

namespace {

using qztest::Document;
using qztest::Noise;

std::vector<uint8_t> RunKernel(const Qz_ModeRowKernel& kernel, Document& doc, int32_t x0, int32_t count, int32_t y) {
  std::vector<uint8_t> out[3];
  uint8_t* rows[3];
  for (int c = 0; c < 3; ++c) {
    out[c].assign(size_t(count), 0xA5);
    rows[c] = out[c].data();
  }
  const uint8_t* const below[3] = {doc.image->undoR[y] + x0, doc.image->undoG[y] + x0, doc.image->undoB[y] + x0};
  kernel.run(kernel.settings, below, rows, count);
  std::vector<uint8_t> all;
  for (int c = 0; c < 3; ++c) all.insert(all.end(), out[c].begin(), out[c].end());
  return all;
}

// Settings tried on the modes that have them, one case a row (the defaults first).
const std::map<std::string, std::vector<std::vector<qztest::ModeSetting>>>& SettingsByMode() {
  static const std::map<std::string, std::vector<std::vector<qztest::ModeSetting>>> settings = {
      {"Solarize", {{}, {{kQzSolarizeSetThreshold, 0}}, {{kQzSolarizeSetThreshold, 255}}}},
      {"Threshold",
       {{}, {{kQzThresholdSetLevel, 256}, {kQzThresholdSetLow, 9}}, {{kQzThresholdSetLevel, 30}, {kQzThresholdSetHigh, 4}}}},
      {"ChannelThreshold", {{}, {{2059, 0}, {2079, 256}, {2099, 200}, {2119, 50}, {2199, 60}}}},
  };
  return settings;
}

TEST(RowKernels, EveryKernelGivesItsRendersBytes) {
  constexpr int32_t kWidth = 1031 + 16 + 3;
  Document doc(kWidth, 3, qztest::NoisePixel);
  const Qz_Plane background[3] = {doc.image->undoR, doc.image->undoG, doc.image->undoB};
  int32_t withKernel = 0;
  for (const char* className : qz::app::classGroup(qz::app::ClassGroup::Modes)) {
    std::string mode = className;
    if (mode.size() <= 4 || mode.compare(mode.size() - 4, 4, "Mode") != 0) continue;
    mode.resize(mode.size() - 4);
    Qz_Image* layer = doc.AddPaintLayer(mode, {200, 60, 130}, 0, 0, kWidth, 3,
                                        [](int32_t, int32_t) { return uint8_t(255); });
    if (!layer) continue;
    const auto found = SettingsByMode().find(mode);
    const std::vector<std::vector<qztest::ModeSetting>> cases =
        found != SettingsByMode().end() ? found->second : std::vector<std::vector<qztest::ModeSetting>>{{}};
    for (const auto& settings : cases) {
      qztest::ApplySettings(layer->mode, settings);
      for (const qztest::Rgb colour : {qztest::Rgb{200, 60, 130}, qztest::Rgb{0, 255, 7}}) {
        std::memcpy(layer->committedColour, colour.data(), 3);
        Qz_ModeRowKernel kernel{};
        if (Qz_DoMethod(layer->mode, kQzModeGetRowKernel, &kernel, layer) != 1) continue;
        SCOPED_TRACE(qztest::CaseName({mode.c_str(), settings}) + " colour " + std::to_string(colour[0]));
        ++withKernel;
        ASSERT_NE(kernel.run, nullptr);
        EXPECT_EQ(Qz_DoMethod(layer->mode, kQzModeWritesWholeBlock), 1u);
        for (int32_t width : {1, 7, 15, 16, 17, 31, 33, 1031})
          for (int32_t tail = 0; tail < 16; ++tail) {
            const int32_t count = width + tail, y = (width + tail) % 3;
            ASSERT_EQ(RunKernel(kernel, doc, 3, count, y), qztest::RenderDirectly(doc, layer, background, 3, 3 + count - 1, y))
                << "width " << width << " + " << tail;
          }
      }
    }
    layer->visible = 0;
  }
  EXPECT_GT(withKernel, 0) << "no mode offers a row kernel";
}

// A wide composite through the kernels and through the render method: the
// same bytes for every way a layer is blended, over runs longer than the
// kernel's piece and cut by clear spans.
TEST(RowKernels, CompositeThroughKernelsAsThroughRenders) {
  struct Case {
    const char* name;
    std::function<void(Qz_Image* layer)> prepare;
  };
  const Case kCases[] = {
      {"plain", [](Qz_Image*) {}},
      {"opacity", [](Qz_Image* l) { l->opacity = 111; }},
      {"strengths and tone", [](Qz_Image* l) { l->blend[1] = 90, l->blend[7] = 30; }},
      {"hue, saturation and value", [](Qz_Image* l) { l->blend[3] = 0, l->blend[5] = 100; }},
      {"edge frame", [](Qz_Image* l) { l->edgeShape = 1, l->edgeSize = 2, l->edgeSoftness = 60; }},
  };
  const char* const kModes[] = {"Negative", "Solarize", "Threshold", "ChannelThreshold", "Multiply", "Screen", "Tint"};
  for (const char* mode : kModes)
    for (const Case& c : kCases)
      for (int32_t depth : {8, 24}) {
        SCOPED_TRACE(std::string(mode) + ", " + c.name + ", depth " + std::to_string(depth));
        Document doc(2600, 4, qztest::NoisePixel);
        ASSERT_NE(doc.AddPaintLayer("Multiply", {90, 200, 30}, 700, 1, 1500, 2,
                                    [](int32_t x, int32_t y) { return Noise(x, y, 5); }),
                  nullptr);
        Qz_Image* layer = doc.AddPaintLayer(
            mode, {200, 60, 130}, -7, 0, 2610, 4,
            [](int32_t x, int32_t y) { return x % 1300 < 1100 ? uint8_t(Noise(x, y, 8) | 1) : uint8_t(0); }, depth);
        ASSERT_NE(layer, nullptr);
        c.prepare(layer);
        const int32_t before = Qz__UseModeRowKernels(0);
        doc.Composite();
        const std::vector<uint8_t> rendered = doc.Planes();
        Qz__UseModeRowKernels(1);
        doc.ClearResult();
        doc.Composite();
        EXPECT_EQ(doc.Planes(), rendered);
        Qz__UseModeRowKernels(before);
      }
}

}  // namespace
