// The radial and roll blurs give the same bytes however the document is cut
// into blocks and strips and however many workers render it, read nothing
// they did not fetch, and take settings changed while a pass renders.
#include <gtest/gtest.h>

#include <vector>

#include "compositor/compositor_kit.h"
#include "compositor/mode_case_cuts.h"
#include "compositor/settings_race.h"
#include "image/qz_mode_protocol.h"
#include "modes/qz_roll_blur_mode.h"

namespace {

using qztest::ModeCase;

// Centres inside, on an edge and at the ends of their range; a strength of
// 0, and arcs shorter than the step between their samples, give back the
// picture below.
const std::vector<ModeCase>& Cases() {
  auto radial = [](int32_t strength, int32_t quality, int32_t x, int32_t y) {
    return ModeCase{"RadialBlur",
                    {{kQzModeSetRadius, strength}, {kQzModeSetQuality, quality}, {kQzModeSetXPosition, x},
                     {kQzModeSetYPosition, y}}};
  };
  auto roll = [](int32_t angle, int32_t quality, int32_t direct, int32_t x, int32_t y) {
    return ModeCase{"RollBlur",
                    {{kQzRollBlurSetAngle, angle}, {kQzRollBlurSetQuality, quality}, {kQzRollBlurSetDirect, direct},
                     {kQzRollBlurSetX, x}, {kQzRollBlurSetY, y}}};
  };
  auto belowAgain = [](ModeCase c) {
    c.givesBackBelow = true;
    return c;
  };
  static const std::vector<ModeCase> cases = {
      radial(30, 7, 115, 12),
      radial(-60, 100, 3, 40),
      radial(255, 1, 30000, -30000),
      radial(-255, 50, -32768, 32767),
      belowAgain(radial(0, 7, 60, 5)),
      roll(10, 100, 0, 115, 12),
      roll(60, 30, 0, 3, 40),
      roll(45, 70, 1, 115, 12),
      belowAgain(roll(100, 1, 0, 30000, -30000)),
      belowAgain(roll(20, 50, 1, -32768, 32767)),
      roll(80, 100, 0, -40, 10),
  };
  return cases;
}

QZ_MODE_CASE_CUT_TESTS(RadialCutsAndThreads, Cases());

// A panel thread changes the settings while the workers render; once the
// changes stop, the picture is the one the first settings make.
TEST(RadialCutsAndThreads, SettingsChangedWhileAPassRenders) {
  qztest::ExpectSettingsChangedWhileAPassRenders(Cases(), {"RadialBlur", "RollBlur"}, {}, qztest::SettleOn::kFirst);
}

}  // namespace
