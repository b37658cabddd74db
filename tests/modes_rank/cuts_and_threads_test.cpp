// Every mode of the family gives the same bytes however the document is cut
// into blocks and strips and however many workers render it, reads nothing
// it did not fetch, and takes settings changed while a pass renders without
// a race.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "compositor/mode_case_cuts.h"
#include "compositor/settings_race.h"
#include "image/strip_pool.h"

namespace {

using qztest::ModeCase;

// Defaults, and settings that widen the reach or take another path.
const std::vector<ModeCase>& Cases() {
  static const std::vector<ModeCase> cases = {
      {"Median", {}},
      {"Median", {{kQzModeSetRadius, 4}}},
      {"RemoveNoise", {}},
      {"Despeckle", {}},
      {"Despeckle", {{0x814, 3}, {0x832, 1}, {0x83C, 30}}},
      {"Despeckle", {{0x814, 2}, {0x850, 1}, {0x83C, 60}}},
      {"Max", {}},
      {"Max", {{0x9FE, 7}, {0xA12, 0}}},
      {"Min", {{0x9FE, 0}, {0xA12, 5}}},
      {"CrackedPaint", {}},
      {"Honeycomb", {}},
      {"Honeycomb", {{kQzModeSetRadius, 1}}},
      {"Honeycomb", {{kQzModeSetRadius, 9}}},
      {"TVScanlines", {}},
      {"TVScanlines", {{0x820, 7}, {0x834, 5}, {0x848, 200}}},
      {"Deinterlace", {}},
      {"Deinterlace", {{0x820, 1}}},
      {"Deinterlace", {{0x820, 2}}},
      {"MakeSeamless", {}},
      {"MakeSeamless", {{0x820, 100}}},
      {"GlowEdges", {}},
      {"GlowEdges", {{0x86E, 7}, {0x878, 40}}},
      {"Stellate", {}},
      {"Stellate", {{0x826, 30}, {0x83A, 195}, {0x84E, 7}}},
      {"Stellate", {{0x826, 40}, {0x83A, 33}, {0x84E, 100}}},
      {"Fire", {}},
  };
  return cases;
}

QZ_MODE_CASE_CUT_TESTS(ModesCutsAndThreads, Cases());

// A panel thread changes the settings while the workers render: the
// renders take a snapshot each, and once the changes stop the picture is
// the one the last settings make.
TEST(ModesCutsAndThreads, SettingsChangedWhileAPassRenders) {
  const std::vector<const char*> modes = {"Median",      "RemoveNoise", "Despeckle",    "Max",       "Min",     "Honeycomb",
                                          "TVScanlines", "Deinterlace", "MakeSeamless", "GlowEdges", "Stellate"};
  qztest::ExpectSettingsChangedWhileAPassRenders(Cases(), modes, {{kQzModeSetRadius, 2}, {kQzModeSetThreshold, 40}},
                                                 qztest::SettleOn::kFirst);
}

}  // namespace
