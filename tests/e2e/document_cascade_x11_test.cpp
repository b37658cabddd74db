#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server (1600x1000): a red picture opened at start, a
// green and a yellow one of the same size handed over by two more starts.
// Each window opens a step down and right of the one before, so some of
// every picture stays in sight.
TEST_F(ProgramRunOnX11, NewPictureWindowsLeaveTheEarlierOnesInSight) {
  for (const char* colour : {"FF0000", "00FF00", "FFFF00"})
    ASSERT_EQ(std::system(("convert -size 300x200 xc:'#" + std::string(colour) + "' '" + dir.file(colour) + ".png'")
                              .c_str()),
              0);
  script << qztest::programStartLines(program, state, dir.path(), "FF0000.png", "FF0000");
  for (const char* colour : {"00FF00", "FFFF00"})
    script << "'" << program << "' " << colour << ".png 2>>handover.log\n"
           << "waitForColour " << colour << " 1000; xdotool mousemove 1500 900; steady\n";
  script << "shot all.xwd\n";
  for (const char* colour : {"FF0000", "00FF00", "FFFF00"})
    script << "convert all.xwd -fill black +opaque '#" << colour << "' -fill white -opaque '#" << colour
           << "' -format '%[fx:round(mean*w*h)]' info: > " << colour << ".txt\n";
  script << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  // Some of each picture: a step is a strip along two of its sides.
  for (const char* colour : {"FF0000", "00FF00", "FFFF00"}) {
    SCOPED_TRACE(colour);
    EXPECT_GT(std::atol(qztest::fileContents(dir.file(std::string(colour) + ".txt")).c_str()), 2000)
        << "the picture is out of sight\n"
        << err << contents("handover.log");
  }
  expectCleanStop(err);
}

}  // namespace
