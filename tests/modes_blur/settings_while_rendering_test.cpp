// Settings changed on another thread while passes render on eight workers
// (each mode with its panel, which shows every change): no render sees a
// torn state, and once the changes stop a pass gives the bytes a fresh
// document gives with the final settings.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "compositor/mode_panel_kit.h"
#include "blur_test_kit.h"
#include "image/strip_pool.h"

namespace {

using namespace blurtest;

// A setter cycled through low..high inclusive while passes render, then given its final value.
// Several lows are negative and several highs exceed the panels' ranges, so clamping also races
// the render.
struct Setting {
  uint32_t setter;
  int32_t low, high, final;
};

struct Case {
  const char* mode;
  std::vector<Setting> settings;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"Blur", {{kQzModeSetXRadius, -3, 40, 5}, {kQzModeSetYRadius, 0, 300, 2}}},
      {"Glow", {{kQzModeSetXRadius, 0, 9, 1}, {kQzModeSetYRadius, 0, 9, 4}}},
      {"UnsharpMask", {{kQzModeSetRadius, 0, 30, 2}, {kQzModeSetAmount, 0, 100, 50}, {kQzModeSetThreshold, 0, 9, 3}}},
      {"GaussianBlur", {{kQzModeSetRadius, -2, 40, 4}}},
      {"BloomBlur", {{2458, -1, 30, 2}, {2478, 0, 30, 5}, {2498, 0, 120, 70}}},
      {"MotionBlur", {{2086, -2, 40, 9}, {2106, -400, 400, 33}}},
      {"PanBlur", {{2086, -2, 40, 6}, {2106, -400, 400, 100}}},
      {"CrossBlur", {{2086, 0, 40, 12}, {2106, -400, 400, 20}, {2126, 0, 120, 45}}},
      {"PlusBlur", {{2066, 0, 40, 8}, {2086, 0, 120, 70}}},
      {"StarBlur", {{2086, 0, 40, 11}, {2106, -400, 400, 75}, {2126, 0, 120, 80}}},
  };
  return cases;
}

// The value is cast to uint32_t, so a negative low such as -400 wraps before it reaches the mode.
void Apply(Qz_Object* mode, const Setting& s, int32_t value) { Qz_DoMethod(mode, s.setter, uint32_t(value)); }

TEST(SettingsWhileRendering, PassesStayWholeAndEndOnTheFinalSettings) {
  qztest::RerenderCounter quiet;  // nothing is queued for the documents' absent threads
  ASSERT_EQ(Qz_InitRootPluginClass(nullptr), 1u);
  // The previous worker count is kept so it can be restored once every case has run.
  const int32_t before = Qz__SetCompositorWorkers(8);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.mode);
    Document doc(160, 48, qztest::NoisePixel);
    Qz_Image* layer = doc.AddPaintLayer(c.mode, {200, 120, 40}, 0, 0, 160, 48, qztest::GappedAlpha);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(Qz_DoMethod(layer->mode, kQzModeGetPanel), 0u);
    std::atomic<bool> stop{false};
    // On loop number step, each setting takes low + step mod (high - low + 1). For Blur's X radius
    // (-3..40, span 44), step 50 gives -3 + 6 = 3.
    std::thread hammer([&] {
      uint32_t step = 0;
      while (!stop.load()) {
        for (const Setting& s : c.settings) Apply(layer->mode, s, s.low + int32_t(step % uint32_t(s.high - s.low + 1)));
        ++step;
      }
    });
    for (int pass = 0; pass < 6; ++pass) doc.Composite();
    // The thread is stopped and joined before the final values are applied, so no late change from
    // it can follow them.
    stop = true;
    hammer.join();
    for (const Setting& s : c.settings) Apply(layer->mode, s, s.final);
    // The result is cleared so the comparison rests on the last pass alone, not on anything left
    // from the raced passes.
    doc.ClearResult();
    doc.Composite();

    // A second document with the same picture and layer, given only the final settings, supplies
    // the bytes the raced document must end on.
    Document fresh(160, 48, qztest::NoisePixel);
    Qz_Image* freshLayer = fresh.AddPaintLayer(c.mode, {200, 120, 40}, 0, 0, 160, 48, qztest::GappedAlpha);
    ASSERT_NE(freshLayer, nullptr);
    for (const Setting& s : c.settings) Apply(freshLayer->mode, s, s.final);
    fresh.Composite();
    EXPECT_EQ(doc.Planes(), fresh.Planes());
  }
  // The worker count is restored after the last case and before the plugin class is cleaned up.
  Qz__SetCompositorWorkers(before);
  Qz_CleanupRootPluginClass();
}

}  // namespace
