#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server: the tool bar's zoom field shows the picture's
// zoom while it is open, and nothing once File > Close has closed the last
// picture: there is no zoom left for it to show.
TEST_F(ProgramRunOnX11, TheZoomFieldIsEmptyWithNoPictureOpen) {
  // How many dark pixels the zoom field's text area shows.
  const std::string ink = "ink() { convert \"$1\" -crop 24x12+398+38 +repage -colorspace Gray -threshold 30% -negate "
                          "-format '%[fx:round(mean*w*h)]' info: > \"$2\"; }\n";
  script << startLines("FF0000") << ink << "shot open.xwd; ink open.xwd open.txt\n"
         << QZ_STEP("mousemove 18 9 click 1") << QZ_STEP("mousemove 38 272 click 1")  // File > Close
         << "shot closed.xwd; ink closed.xwd closed.txt\n" << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("open.txt"), 10) << "no zoom shown for the open picture\n" << err;
  EXPECT_EQ(contents("closed.txt"), "0") << "a zoom shown with no picture open\n" << err;
  expectCleanStop(err);
}

}  // namespace
