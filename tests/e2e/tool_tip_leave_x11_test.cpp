#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the tool bar's Fill Layer tip shows, below its button.
constexpr const char* kTipPlace = "200x40+560+55";
// The tip's background colour.
constexpr const char* kTipColour = "FAFADC";

// Under a virtual X server: the tool bar's tip, shown once the pointer has
// rested on a button, goes when the pointer leaves the tool bar: up onto the
// menu strip, onto another window's frame, or out to the desktop.
TEST_F(ProgramRunOnX11, AToolTipGoesWhenThePointerLeavesTheToolBar) {
  struct Leave {
    const char* name;
    int x, y;
  };
  const Leave leaves[] = {
      {"menu strip", 579, 9},
      {"caption of the picture window", 500, 78},
      {"desktop", 1500, 985},
  };
  script << startLines("FF0000");
  for (const Leave& l : leaves) {
    const std::string name = l.name;
    script << "xdotool mousemove 579 44; waitForColour " << kTipColour << " 300; shot 'shown " << name << ".xwd'\n"
           << "xdotool mousemove " << l.x << " " << l.y << "; steady; shot 'left " << name << ".xwd'\n";
  }
  script << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.name);
    const std::string name = l.name;
    EXPECT_GT(colourCount(dir.file("shown " + name + ".xwd"), kTipColour, kTipPlace), 300) << "no tip shown\n" << err;
    EXPECT_EQ(colourCount(dir.file("left " + name + ".xwd"), kTipColour, kTipPlace), 0) << "the tip stayed\n" << err;
  }
  expectCleanStop(err);
}

}  // namespace
