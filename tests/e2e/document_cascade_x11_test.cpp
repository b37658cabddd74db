#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

// Under a virtual X server (1600x1000): a red picture opened at start, a
// green and a yellow one of the same size handed over by two more starts.
// Each window opens a step down and right of the one before, so some of
// every picture stays in sight.
TEST(ProgramOnX11, NewPictureWindowsLeaveTheEarlierOnesInSight) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  for (const char* colour : {"FF0000", "00FF00", "FFFF00"})
    ASSERT_EQ(std::system(("convert -size 300x200 xc:'#" + std::string(colour) + "' '" + dir.file(colour) + ".png'")
                              .c_str()),
              0);
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "FF0000.png", "FF0000");
    for (const char* colour : {"00FF00", "FFFF00"})
      script << "'" << program << "' " << colour << ".png 2>>handover.log\n"
             << "waitForColour " << colour << " 1000; xdotool mousemove 1500 900; steady\n";
    script << "shot all.xwd\n";
    for (const char* colour : {"FF0000", "00FF00", "FFFF00"})
      script << "convert all.xwd -fill black +opaque '#" << colour << "' -fill white -opaque '#" << colour
             << "' -format '%[fx:round(mean*w*h)]' info: > " << colour << ".txt\n";
    script << qztest::stopLines(10, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000"));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  // Some of each picture: a step is a strip along two of its sides.
  for (const char* colour : {"FF0000", "00FF00", "FFFF00"}) {
    SCOPED_TRACE(colour);
    EXPECT_GT(std::atol(qztest::fileContents(dir.file(std::string(colour) + ".txt")).c_str()), 2000)
        << "the picture is out of sight\n" << err << qztest::fileContents(dir.file("handover.log"));
  }
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n")
      << "137: still running 10 s after the TERM\n" << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
