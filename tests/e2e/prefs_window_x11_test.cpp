#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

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
TEST(ProgramOnX11, PreferencesCloseAtTheirCloseBoxAndAtEscape) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.png")));
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "photo.png", "FF0000")
           << "region " QZ_PREFS_WINDOW " closed.png\n"
           << QZ_OPEN_PREFERENCES << "region " QZ_PREFS_WINDOW " open.png\n"
           << QZ_STEP("mousemove " QZ_PREFS_CLOSE_BOX " click 1")
           << "region " QZ_PREFS_WINDOW " box.png\n"
           << QZ_OPEN_PREFERENCES << QZ_STEP("key Escape")
           << "region " QZ_PREFS_WINDOW " escape.png\n"
           << "for f in open box escape; do same $f.png closed.png && echo $f; done > closed.txt\n"
           << qztest::stopLines(10, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000", 360));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_EQ(qztest::fileContents(dir.file("closed.txt")), "box\nescape\n")
      << "each line names a screen without the window; \"open\" there: it never opened\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n") << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
