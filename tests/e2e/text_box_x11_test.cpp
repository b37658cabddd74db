#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

#define QZ_TEXT_TOOL 241, 44
#define QZ_FREEHAND_TOOL 74, 44

// Under a virtual X server: File > New (640 x 480), the text tool at its
// size of 100, a click near the picture's top left and "The quick brown
// fox." typed. The box grows with the text and wraps it, so the last word
// shows on the second line, in the current colour.
TEST_F(ProgramRunOnX11, AClickedTextBoxShowsAllItsTypedText) {
  // Where "fox." goes on the screen: the second line's right half.
  const std::string lastWord = "150x70+615+230";
  script << startLines("608CFF", {}, "")
         << qztest::newPictureLines()
         << QZ_CHOOSE_TOOL(QZ_TEXT_TOOL) << "region " << lastWord
         << " empty.png\n"
         // The keys go to the window under the pointer: it stays over the box.
         << "xdotool mousemove 317 112 click 1 type --delay 60 'The quick brown fox.'\n"
         << "waitForRegionChange " << lastWord
         << " empty.png\n"
         // Another tool takes the caret and the box's handles away.
         << QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL) << "region " << lastWord << " word.png\n"
         << "convert word.png -fill black +opaque '#64B1FF' -fill white -opaque '#64B1FF' "
            "-format '%[fx:round(mean*w*h)]' info: > ink.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_GT(number("ink.txt"), 1000) << "the last word does not show\n" << err;
  expectCleanStop(err);
}

}  // namespace
