// Whole-program cases under a virtual X server (1600x1000): the palette's
// red, File > New with the case's choices, and the Fill tool clicked twice
// at one point of the new white picture. The first click fills the picture
// in red, or in red's grey on a greyscale picture; the second changes
// nothing and leaves no step, so one Ctrl+Z brings the white picture back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

#define QZ_FILL_TOOL 269, 44

struct FillCase {
  const char* name;
  const char* choices;  // clicks in the new-picture requester before its Ok
  const char* filled;   // the colour the fill shows (RRGGBB)
};

// The palette's red (CC0000); its grey is the mean of its channels, 68.
const FillCase kCases[] = {
    {"AColourPicture", "", "CC0000"},
    {"AGreyPicture", QZ_REQUESTER_GREY_IMAGE, "444444"},
    {"AGreyPictureWithAGreyscaleLayer", QZ_REQUESTER_GREY_IMAGE QZ_REQUESTER_GREY_LAYER, "444444"},
};

class FloodFillOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<FillCase> {};

TEST_P(FloodFillOnX11, AFillShowsAndAFillChangingNothingIsNoStep) {
  const FillCase& c = GetParam();
  const std::string picture = "640x480+297+92";
  script << startLines("608CFF", {}, "")
         // The Colour page's tab, then the palette's red.
         << "region 200x20+40+90 page.png; xdotool mousemove 11 472 click 1 mousemove 1500 900\n"
         << "waitForRegionChange 200x20+40+90 page.png; steady\n"
         << QZ_STEP("mousemove 30 827 click 1") << qztest::newPictureLines(c.choices) << QZ_CHOOSE_TOOL(QZ_FILL_TOOL)
         << "region " << picture << " blank.png\n"
         << QZ_STEP("mousemove 500 300 click 1") << "region " << picture << " filled.png\n"
         << QZ_STEP("mousemove 500 300 click 1") << "region " << picture << " again.png\n"
         << "xdotool key ctrl+z; steady\n"
         << "region " << picture << " undone.png\n"
         << "compare -metric AE filled.png again.png null: 2> again.txt\n"
         << "compare -metric AE blank.png undone.png null: 2> undone.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 300));
  const std::string err = contents("err.log");
  EXPECT_EQ(colourCount(dir.file("filled.png"), c.filled), 640 * 480) << "the picture is not filled\n" << err;
  EXPECT_EQ(contents("again.txt"), "0") << "filling the filled picture changed it";
  EXPECT_EQ(contents("undone.txt"), "0") << "one undo did not take the fill back";
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, FloodFillOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

}  // namespace
