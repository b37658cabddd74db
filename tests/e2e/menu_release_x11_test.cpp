#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server (1600x1000): the button pressed on the Layer
// title, held into its menu and let go over the picture chooses nothing and
// closes the menu; one click on the title then opens it again.
TEST_F(ProgramRunOnX11, AMenuLetGoAwayFromItsItemsClosesAndOneClickOpensItAgain) {
  // Part of the Layer menu's drop-down, over the panel column.
  const std::string menu = "80x30+140+100";
  script << startLines("0000FF") << "region " << menu << " closed.png\n"
         << QZ_HOLD_AND_RELEASE(147, 9, "80x30+140+100", "500", "200") << "steady\n"
         << "region " << menu << " released.png\n"
         << QZ_STEP("mousemove 147 9 click 1") << "region " << menu << " clicked.png\n"
         << "compare -metric AE closed.png released.png null: 2> released.txt\n"
         << "compare -metric AE closed.png clicked.png null: 2> clicked.txt\n"
         << "xdotool key Escape\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("released.txt"), "0") << "the menu stayed open\n" << err;
  EXPECT_GT(number("clicked.txt"), 100) << "the click opened nothing\n" << err;
  expectCleanStop(err);
}

}  // namespace
