#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the floating window stands: the screen's lower part right of the
// panel column, below the photo's window.
constexpr const char* kLowerScreen = "600x550+450+450";

// Under a virtual X server: the Media panel dragged by its title out of the
// column and dropped where its floating window has room, and in another
// run dropped low on the screen. The window dropped low moves up: it shows
// whole, as tall as the one that had room, its bottom on the screen.
TEST_F(ProgramRunOnX11, APanelDroppedLowFloatsInAWindowWhollyOnTheScreen) {
  struct Case {
    const char* name;
    int dropY;
  };
  const Case cases[] = {{"roomy", 600}, {"low", 980}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string caseState = dir.file(std::string("state-") + c.name);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "FF0000")
           << QZ_STEP("mousemove 10 390 click 1")  // the Media page
           << "region " << kLowerScreen << " empty.png\n"
           << "xdotool mousemove 155 78 mousedown 1; for y in 200 400 600 " << c.dropY
           << "; do xdotool mousemove 700 $y; sleep 0.2; done; xdotool mouseup 1 mousemove 1500 200\n"
           << "waitForRegionChange " << kLowerScreen << " empty.png; steady\n"
           << "region " << kLowerScreen << " floating.png\n"
           << "convert floating.png -trim -format '%h %Y' info: > " << c.name << ".txt\n"
           << qztest::stopLines(10, "exit.rc");
    ASSERT_TRUE(run());
    expectCleanStop(contents("err.log"));
  }
  int height[2] = {}, top[2] = {};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(std::sscanf(contents(std::string(cases[i].name) + ".txt").c_str(), "%d +%d", &height[i], &top[i]), 2)
        << cases[i].name << ": no floating window";
  EXPECT_GT(height[0], 100) << "the window with room is not the panel's";
  EXPECT_EQ(height[1], height[0]) << "the window dropped low is cut off";
  EXPECT_LE(top[1] + height[1], 550) << "it runs off the screen";
  EXPECT_GT(top[1], top[0]) << "it did not stay low";
}

}  // namespace
