// Whole-program cases under a virtual X server (1600x1000): the program
// started without a picture, red chosen from the palette, File > New by its
// key with the requester's choices of each case, and a freehand stroke
// across the new picture, which must show in red.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

struct NewPictureCase {
  const char* name;
  const char* choices;  // clicks in the requester before its Ok
};

// Where the requester's choices are, as it first opens.
#define QZ_IMAGE_LAYER QZ_STEP("mousemove 793 527 click 1")
#define QZ_FILL_NONE QZ_STEP("mousemove 731 555 click 1")

const NewPictureCase kCases[] = {
    {"TheDefaultsTakeRedPaint", ""},
    {"AFirstImageLayerTakesRedPaint", QZ_IMAGE_LAYER},
    {"APictureWithoutFillTakesRedPaint", QZ_FILL_NONE},
};

// The palette's red; the stroke's middle shows it as it stands.
constexpr const char* kRed = "CC0000";

class NewPictureOnX11 : public testing::TestWithParam<NewPictureCase> {};

TEST_P(NewPictureOnX11, AStrokeShowsInTheCurrentColour) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  const NewPictureCase& c = GetParam();
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  const std::string picture = "640x480+297+92";
  {
    std::ofstream script(dir.file("run.sh"));
    // Without a picture the panel column's title bar shows first.
    script << qztest::programStartLines(program, state, dir.path(), "", "608CFF")
           // The Colour page's tab, then the palette's red.
           << "region 200x20+40+90 page.png; xdotool mousemove 11 472 click 1 mousemove 1500 900\n"
           << "waitForRegionChange 200x20+40+90 page.png; steady\n"
           << QZ_STEP("mousemove 30 827 click 1")
           // File > New; its requester over the middle of the screen.
           << "region 150x250+715+370 none.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 none.png; "
              "steady\n"
           // Ok; the picture then covers the desktop beside the requester.
           << c.choices << "region 100x100+350+150 desktop.png; xdotool mousemove 748 634 click 1 mousemove 1500 900\n"
           << "waitForRegionChange 100x100+350+150 desktop.png; steady\n"
           << QZ_STROKE(400, 200, 700, 320) << "region " << picture << " stroked.png\n"
           << "convert stroked.png -fill black +opaque '#" << kRed << "' -fill white -opaque '#" << kRed
           << "' -format '%[fx:round(mean*w*h)]' info: > red.txt\n"
           << qztest::stopLines(10, "exit.rc");
  }
  // Each of its waits for the screen may take half a minute on a machine
  // busy with the other whole-program tests.
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000", 360));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("red.txt")).c_str()), 1000)
      << "the stroke does not show in red\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n")
      << "137: still running 10 s after the TERM\n" << err << qztest::fileContents(dir.file("stacks.txt"));
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, NewPictureOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<NewPictureCase>& info) { return info.param.name; });

}  // namespace
