// Settings changed on another thread while passes render: a mode takes one
// snapshot of its settings per render, so once the changes stop the picture
// is the one the last settings make, whatever the worker count.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "compositor/compositor_kit.h"

namespace qztest {

// A setter thread calls `change(i)` for i = 0, 1, ... while `passes`
// passes render on eight workers; after `last()` the picture rendered
// afresh on one worker is the same.
inline void ExpectSettingsRaceSettles(Document& doc, const std::function<void(uint32_t)>& change,
                                      const std::function<void()>& last, int passes = 12) {
  const int32_t before = Qz__SetCompositorWorkers(8);
  RerenderCounter quiet;
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    for (uint32_t i = 0; !stop.load(); ++i) change(i);
  });
  for (int pass = 0; pass < passes; ++pass) doc.Composite();
  stop.store(true);
  setter.join();
  last();
  doc.Composite();
  const std::vector<uint8_t> racing = doc.Planes();
  Qz__SetCompositorWorkers(1);
  doc.ClearResult();
  doc.Composite();
  EXPECT_EQ(doc.Planes(), racing);
  Qz__SetCompositorWorkers(before);
}

// Which of the cycled settings a mode is left with before the last render.
enum class SettleOn { kFirst, kLast };

// For each of `modes`: a panel thread cycles through the settings of the
// mode's `cases` (then `extra`, when given) while six passes render on
// eight workers; once the changes stop and the first or last of them is
// applied, one worker gives the same picture as eight.
inline void ExpectSettingsChangedWhileAPassRenders(const std::vector<ModeCase>& cases,
                                                   const std::vector<const char*>& modes,
                                                   const std::vector<ModeSetting>& extra, SettleOn settle) {
  const int32_t before = Qz__SetCompositorWorkers(8);
  for (const char* mode : modes) {
    SCOPED_TRACE(mode);
    Document doc(120, 64, NoisePixel);
    Qz_Image* layer = doc.AddPaintLayer(mode, {0, 0, 0}, 0, 0, 120, 64, [](int32_t, int32_t) { return uint8_t(255); });
    ASSERT_NE(layer, nullptr);
    std::vector<std::vector<ModeSetting>> steps;
    for (const ModeCase& c : cases)
      if (std::string(c.mode) == mode) steps.push_back(c.settings);
    if (!extra.empty()) steps.push_back(extra);
    std::atomic<bool> stop{false};
    std::thread panel([&] {
      for (size_t i = 0; !stop.load(); ++i) ApplySettings(layer->mode, steps[i % steps.size()]);
    });
    for (int pass = 0; pass < 6; ++pass) doc.Composite();
    stop.store(true);
    panel.join();
    ApplySettings(layer->mode, settle == SettleOn::kFirst ? steps.front() : steps.back());
    doc.Composite();
    const std::vector<uint8_t> settled = doc.Planes();
    Qz__SetCompositorWorkers(1);
    doc.Composite();
    EXPECT_EQ(doc.Planes(), settled);
    Qz__SetCompositorWorkers(8);
  }
  Qz__SetCompositorWorkers(before);
}

}  // namespace qztest
