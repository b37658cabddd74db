// A whole-program case under a virtual X server (1600x1000): the red and
// blue photo with a new image layer, a stroke across it, then Image >
// Scale > Double Size: the stroke shows doubled in its own colour, not
// black (the image layer's own layers laid over its scaled background, as
// a turn or flip lays them).
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"
#include "e2e/user_steps.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the 400x300 photo shows in its window, and where it shows doubled.
constexpr const char* kPicture = "400x300+297+92";
constexpr const char* kDoubled = "800x600+297+92";

// A shell command writing how many pixels of the screenshot's part are
// black or nearly so (the photo and the paint have none) to OUT.
std::string countBlack(const std::string& shot, const char* geometry, const std::string& out) {
  return "convert " + shot + " -crop " + geometry + " +repage -fuzz 12% -fill white +opaque black -colorspace gray "
         "-negate -format '%[fx:round(mean*w*h)]' info: > " + out + "\n";
}

TEST_F(ProgramRunOnX11, AStrokeOnAnImageLayerShowsInItsColourAfterDoubleSize) {
  script << startLines("0000FF") << "shot opened.xwd\n"
         << QZ_NEW_IMAGE_LAYER << QZ_STROKE(330, 150, 640, 300) << "shot stroked.xwd\n"
         << QZ_DOUBLE_SIZE_ITEM << "shot doubled.xwd\n"
         << "convert opened.xwd -crop " << kPicture << " +repage opened.png; convert stroked.xwd -crop " << kPicture
         << " +repage stroked.png\n"
         << "compare -metric AE opened.png stroked.png null: 2> stroke.txt\n"
         << countBlack("stroked.xwd", kPicture, "black-stroked.txt")
         << countBlack("doubled.xwd", kDoubled, "black-doubled.txt") << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  ASSERT_GT(number("stroke.txt"), 1000) << "the stroke shows\n" << err;
  EXPECT_EQ(number("black-stroked.txt"), 0) << "the stroke shows in its colour";
  EXPECT_EQ(number("black-doubled.txt"), 0) << "the doubled stroke shows black";
  expectCleanStop(err);
}

}  // namespace
