#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// File > Preferences..., the menu waited for, then the window.
#define QZ_OPEN_PREFERENCES                                                                              \
  "region 150x30+20+335 item.png; xdotool mousemove 15 9 click 1; waitForRegionChange 150x30+20+335 "   \
  "item.png; xdotool mousemove 60 347 click 1 mousemove 1500 900; waitForRegionChange " QZ_PREFS_WINDOW \
  " closed.png; steady\n"
// Where the preferences window shows on a 1600x1000 screen, and its close box.
#define QZ_PREFS_WINDOW "390x230+605+395"
#define QZ_PREFS_CLOSE_BOX "981 406"

// Under a virtual X server, the preferences window closes at its close box
// at the first click, and again at Escape once opened anew.
TEST_F(ProgramRunOnX11, PreferencesCloseAtTheirCloseBoxAndAtEscape) {
  script << startLines("FF0000") << "region " QZ_PREFS_WINDOW " closed.png\n"
         << QZ_OPEN_PREFERENCES << "region " QZ_PREFS_WINDOW " open.png\n"
         << QZ_STEP("mousemove " QZ_PREFS_CLOSE_BOX " click 1") << "region " QZ_PREFS_WINDOW " box.png\n"
         << QZ_OPEN_PREFERENCES << QZ_STEP("key Escape") << "region " QZ_PREFS_WINDOW " escape.png\n"
         << "for f in open box escape; do same $f.png closed.png && echo $f; done > closed.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("closed.txt"), "box\nescape\n")
      << "each line names a screen without the window; \"open\" there: it never opened\n"
      << err;
  expectCleanStop(err);
}

}  // namespace
