// A whole-program case under a virtual X server (1600x1000): a 1600x1200
// photo cropped with the crop tool, turned by Image > Rotate > 90°
// Clockwise and halved by Image > Scale > Half Size, then a Swirl stroke
// across it: the stroke twists the picture, which holds no dark pixel, and
// paints no black (the twist centred on the picture's middle, not on the
// far corner of the old size).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the halved picture shows in its window (450x600 at full size).
constexpr const char* kPicture = "450x600+297+92";

// A shell command writing how many pixels of the screenshot's picture are
// dark (below an eighth of full brightness) to OUT.
std::string countDark(const std::string& shot, const std::string& out) {
  return "convert " + shot + " -crop " + kPicture + " +repage -colorspace gray -threshold 12.5% -negate -format "
         "'%[fx:round(mean*w*h)]' info: > " + out + "\n";
}

TEST_F(ProgramRunOnX11, ASwirlStrokeAfterCropTurnAndHalfSizeTwistsThePicture) {
  // A gradient with a disc: nothing in it is dark, and a twist moves its colours.
  ASSERT_EQ(std::system(("convert -size 1600x1200 gradient:'#3060C0-#E0C040' -fill '#40C060' -draw "
                         "'circle 800,600 800,300' '" + dir.file("big.png") + "'")
                            .c_str()),
            0);
  script << startLines("40C060", {}, "big.png")
         // The crop tool's box over most of the picture (shown at half size), and its Crop.
         << QZ_CHOOSE_TOOL(QZ_CROP_TOOL) << QZ_STROKE(330, 120, 930, 570) << QZ_TOOL_TAB
         << "region " << kPicture << " uncropped.png\n"
         << QZ_STEP("mousemove 154 261 click 1") << "waitForRegionChange " << kPicture << " uncropped.png; steady\n"
         << QZ_TURN_ITEM << QZ_HALF_SIZE_ITEM << QZ_CHOOSE_MODE(QZ_SWIRL) << QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL)
         << "shot before.xwd\n"
         << QZ_STROKE(400, 250, 600, 450) << "shot after.xwd\n"
         << "compare -metric AE before.xwd after.xwd null: 2> changed.txt\n"
         << countDark("before.xwd", "dark-before.txt") << countDark("after.xwd", "dark-after.txt")
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  ASSERT_GT(number("changed.txt"), 1000) << "the stroke changed nothing\n" << err;
  EXPECT_EQ(number("dark-before.txt"), 0) << "the picture before the stroke holds no dark pixel";
  EXPECT_EQ(number("dark-after.txt"), 0) << "the Swirl stroke painted black";
  expectCleanStop(err);
}

}  // namespace
