// Whole-program cases under a virtual X server (1600x1000): the program
// started without a picture, red chosen from the palette, File > New by its
// key with the requester's choices of each case, and a freehand stroke
// across the new picture, which must show in red.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

struct NewPictureCase {
  const char* name;
  const char* choices;  // clicks in the requester before its Ok
};

const NewPictureCase kCases[] = {
    {"TheDefaultsTakeRedPaint", ""},
    {"AFirstImageLayerTakesRedPaint", QZ_REQUESTER_IMAGE_LAYER},
    {"APictureWithoutFillTakesRedPaint", QZ_REQUESTER_NO_FILL},
};

// The palette's red; the stroke's middle shows it as it stands.
constexpr const char* kRed = "CC0000";

class NewPictureOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<NewPictureCase> {};

TEST_P(NewPictureOnX11, AStrokeShowsInTheCurrentColour) {
  const NewPictureCase& c = GetParam();
  const std::string picture = "640x480+297+92";
  // Without a picture the panel column's title bar shows first.
  script << startLines("608CFF", {}, "")
         // The Colour page's tab, then the palette's red.
         << "region 200x20+40+90 page.png; xdotool mousemove 11 472 click 1 mousemove 1500 900\n"
         << "waitForRegionChange 200x20+40+90 page.png; steady\n"
         << QZ_STEP("mousemove 30 827 click 1")
         << qztest::newPictureLines(c.choices)
         << QZ_STROKE(400, 200, 700, 320) << "region " << picture << " stroked.png\n"
         << "convert stroked.png -fill black +opaque '#" << kRed << "' -fill white -opaque '#" << kRed
         << "' -format '%[fx:round(mean*w*h)]' info: > red.txt\n"
         << qztest::stopLines(10, "exit.rc");
  // Each of its waits for the screen may take half a minute on a machine
  // busy with the other whole-program tests.
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_GT(number("red.txt"), 1000) << "the stroke does not show in red\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, NewPictureOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<NewPictureCase>& info) { return info.param.name; });

}  // namespace
