// Every mosaic mode gives the same bytes however the document is cut into
// blocks and strips and however many workers render it, reads nothing it did
// not fetch, and takes settings changed while a pass renders without a race.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "compositor/mode_case_cuts.h"
#include "compositor/settings_race.h"
#include "image/strip_pool.h"

namespace {

using qztest::ModeCase;

const std::vector<ModeCase>& Cases() {
  static const std::vector<ModeCase> cases = {
      {"Pixelize", {}},
      {"Pixelize", {{0x820, 13}, {0x834, 5}}},
      {"Pixelize", {{0x820, 256}, {0x834, 1}}},
      {"PolarMosaic", {}},
      {"PolarMosaic", {{2066, 1}, {2136, 7}, {2086, 40}, {2106, 3}}},
      {"PolarMosaic", {{2066, 255}, {2136, 1}, {2086, -900}, {2106, 30}}},
      {"BizarrePixelize", {}},
      {"BizarrePixelize", {{2086, 9}, {2126, 100}, {2196, 40}, {2216, 97}, {2146, 200}, {2166, -5}}},
      {"BizarrePixelize", {{2086, -6}, {2146, 20}, {2166, 12}}},
  };
  return cases;
}

QZ_MODE_CASE_CUT_TESTS(MosaicCutsAndThreads, Cases());

// A panel thread changes the settings while the workers render; once the
// changes stop, the picture is the one the last settings make.
TEST(MosaicCutsAndThreads, SettingsChangedWhileAPassRenders) {
  qztest::ExpectSettingsChangedWhileAPassRenders(Cases(), {"Pixelize", "PolarMosaic", "BizarrePixelize"}, {},
                                                 qztest::SettleOn::kLast);
}

}  // namespace
