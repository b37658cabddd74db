#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

#define QZ_TEXT_TOOL 241, 44
#define QZ_FREEHAND_TOOL 74, 44

// Under a virtual X server: File > New (640 x 480), the text tool at its
// size of 100, a click near the picture's top left and "The quick brown
// fox." typed. The box grows with the text and wraps it, so the last word
// shows on the second line, in the current colour.
TEST(ProgramOnX11, AClickedTextBoxShowsAllItsTypedText) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  // Where "fox." goes on the screen: the second line's right half.
  const std::string lastWord = "150x70+615+230";
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "", "608CFF")
           << "region 150x250+715+370 none.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 none.png; "
              "steady\n"
           << "region 100x100+350+150 desktop.png; xdotool mousemove 748 634 click 1 mousemove 1500 900\n"
           << "waitForRegionChange 100x100+350+150 desktop.png; steady\n"
           << QZ_CHOOSE_TOOL(QZ_TEXT_TOOL) << "region " << lastWord << " empty.png\n"
           // The keys go to the window under the pointer: it stays over the box.
           << "xdotool mousemove 317 112 click 1 type --delay 60 'The quick brown fox.'\n"
           << "waitForRegionChange " << lastWord << " empty.png\n"
           // Another tool takes the caret and the box's handles away.
           << QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL) << "region " << lastWord << " word.png\n"
           << "convert word.png -fill black +opaque '#64B1FF' -fill white -opaque '#64B1FF' "
              "-format '%[fx:round(mean*w*h)]' info: > ink.txt\n"
           << qztest::stopLines(10, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000", 360));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("ink.txt")).c_str()), 1000)
      << "the last word does not show\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n") << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
