// Whole-program case under a virtual X server (1600x1000): the new-image
// requester's memory line follows the Image button's Colour / Greyscale,
// and after the unit arrow the sizes still fit their fields.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the requester opens on this screen: its memory line, and the right
// end of the Width field, where a number too long for it runs into its edge.
constexpr const char* kMemoryLine = "100x14+755+592";
constexpr const char* kWidthFieldEnd = "10x12+862+410";

TEST_F(ProgramRunOnX11, NewImageMemoryFollowsTheDepthAndSizesFitAfterTheUnitArrow) {
  script << startLines("0000FF")
         << "region 150x250+715+370 none.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 none.png; "
            "steady\n"
         << "region " << kMemoryLine << " colour.png\n"
         << QZ_REQUESTER_GREY_IMAGE
         << "waitForRegionChange " << kMemoryLine << " colour.png && echo changed > memory.txt\n"
         << QZ_STEP("mousemove 727 479 click 1")  // the unit arrow
         << "region " << kWidthFieldEnd << " end.png\n"
         << "xdotool key Escape; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("memory.txt"), "changed\n") << "the memory line ignores Greyscale\n" << err;
  EXPECT_EQ(colourCount(dir.file("end.png"), "000000"), 0) << "the width runs into the field's edge\n" << err;
  expectCleanStop(err);
}

}  // namespace
