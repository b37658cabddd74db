#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

// File > Convert Files..., the menu waited for.
#define QZ_CONVERT_FILES                                                                              \
  "region 80x30+40+310 menu.png; xdotool mousemove 18 9 click 1; waitForRegionChange 80x30+40+310 "  \
  "menu.png; xdotool mousemove 60 320 click 1 mousemove 1500 900; steady\n"

// Under a virtual X server, as a user: PNG chosen on the Load & Save panel's
// save page, File > Convert Files... opens on PNG. Its "File Format" frame
// shows as it does when PNG is chosen by hand in the window's own pop-up,
// and not as the window first showed it (on Quillantrix's own format).
TEST(ProgramOnX11, TheBatchWindowStartsOnTheFormatChosenInTheLoadAndSavePanel) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + dir.file("photo.png") + "'").c_str()), 0);
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  const char* frame = "-crop 440x85+80+385";  // the window's "File Format" frame
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "photo.png", "00FF00")
           << QZ_CONVERT_FILES << "shot first.xwd\n"
           << QZ_HOLD_AND_RELEASE(88, 448, "60x200+55+420", "88", "478") << "steady; shot by-hand.xwd\n"  // PNG
           << QZ_STEP("key Escape")
           << QZ_STEP("mousemove 10 725 click 1")   // the panel column's Load & Save tab
           << QZ_STEP("mousemove 67 104 click 1")   // its save page
           << QZ_STEP("mousemove 154 227 click 1")  // PNG
           << QZ_CONVERT_FILES << "shot started.xwd\n"
           << "for s in first by-hand started; do convert $s.xwd " << frame << " +repage $s-frame.png; done\n"
           << "compare -metric AE by-hand-frame.png started-frame.png null: 2> same.txt\n"
           << "compare -metric AE first-frame.png started-frame.png null: 2> differs.txt\n"
           << QZ_STEP("key Escape") << qztest::stopLines(5, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000"));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_EQ(qztest::fileContents(dir.file("same.txt")), "0") << "the window did not start on PNG\n" << err;
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("differs.txt")).c_str()), 500)
      << "the window first showed PNG already\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n") << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
