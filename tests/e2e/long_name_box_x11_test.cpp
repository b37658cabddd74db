// Whole-program case under a virtual X server (1600x1000): the box that says
// a file of a 280-character path cannot be loaded wraps the name and stays
// within the screen; the screen's right edge still shows the desktop.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

constexpr const char* kDesktop = "D4D0C8";
constexpr const char* kRightEdge = "10x600+1588+200";
constexpr long kRightEdgePixels = 10 * 600;

TEST_F(ProgramRunOnX11, ABoxNamingAVeryLongFileStaysOnTheScreen) {
  const std::string name = std::string(250, 'n') + ".png";  // no such file
  // The box's active caption shows once it is up.
  script << startLines("0A246A", {}, name) << "shot box.xwd\n" << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  ASSERT_NE(err.find(name), std::string::npos) << "no box named the file\n" << err;
  EXPECT_EQ(colourCount(dir.file("box.xwd"), kDesktop, kRightEdge), kRightEdgePixels)
      << "the box runs off the screen\n" << err;
}

}  // namespace
