// Whole-program cases under a virtual X server (1600x1000): File > New with
// the Image button at Greyscale and the requester's other choices of each
// case, a freehand stroke in red and another in blue across the new grey
// picture: each shows in its colour's grey, Fix keeps them, and the PNG that
// Ctrl+S writes holds what the screen showed.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

struct GreyPictureCase {
  const char* name;
  const char* choices;  // clicks in the requester before its Ok, after Greyscale
};

const GreyPictureCase kCases[] = {
    {"APaintLayer", ""},
    {"AFirstImageLayer", QZ_REQUESTER_IMAGE_LAYER},
    {"AGreyscaleLayer", QZ_REQUESTER_GREY_LAYER},
};

// The palette's red (CC0000) and blue (0000FF) paint the greys of their
// channels' mean: 68 and 85.
constexpr const char* kRedGrey = "444444";
constexpr const char* kBlueGrey = "555555";

// How many pixels of the picture `file` show exactly that colour, into `count`.
std::string countLines(const std::string& file, const char* hex, const std::string& count) {
  return "convert " + file + " -fill black +opaque '#" + hex + "' -fill white -opaque '#" + hex +
         "' -format '%[fx:round(mean*w*h)]' info: > " + count + "\n";
}

class GreyPictureOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<GreyPictureCase> {};

TEST_P(GreyPictureOnX11, StrokesShowInGreyAndAreFixedAndSaved) {
  const GreyPictureCase& c = GetParam();
  const std::string picture = "640x480+297+92";
  // The save requester's format pop-up while Quillantrix's own format (entry 1) is chosen; PNG is entry 3.
  constexpr int kPopUpX = 92, kPopUpY = 443, kNative = 1, kPng = 3;
  // The save requester opens on the home folder: the case's own.
  script << startLines("608CFF", "HOME='" + dir.path() + "'", "")
         // The Colour page's tab, then the palette's red.
         << "region 200x20+40+90 page.png; xdotool mousemove 11 472 click 1 mousemove 1500 900\n"
         << "waitForRegionChange 200x20+40+90 page.png; steady\n"
         << QZ_STEP("mousemove 30 827 click 1")
         << qztest::newPictureLines(std::string(QZ_REQUESTER_GREY_IMAGE) + c.choices)
         << QZ_STROKE(400, 200, 700, 320) << QZ_STEP("mousemove 42 405 click 1") << QZ_STROKE(400, 400, 700, 440)
         << "region " << picture << " stroked.png\n"
         << countLines("stroked.png", kRedGrey, "red.txt") << countLines("stroked.png", kBlueGrey, "blue.txt")
         << QZ_FIX_BUTTON << "region " << picture << " fixed.png\n"
         << "compare -metric AE stroked.png fixed.png null: 2> fix.txt\n"
         // Ctrl+S asks where: PNG chosen, the file's name typed, Ok.
         << "xdotool key ctrl+s; steady\n"
         << qztest::chooseFormatLines(kPopUpX, kPopUpY, kNative, kPng) << "typeIntoField 180 359 grey.png; steady\n"
         << QZ_SAVE_OK << "i=0; while [ ! -s grey.png ] && [ $i -lt 240 ]; do sleep 0.25; i=$((i+1)); done; steady\n"
         << countLines("grey.png", kRedGrey, "saved-red.txt") << countLines("grey.png", kBlueGrey, "saved-blue.txt")
         << "compare -metric AE grey.png fixed.png null: 2> saved.txt\n"
         << qztest::stopLines(10, "exit.rc");
  // Each of its waits for the screen may take half a minute on a machine
  // busy with the other whole-program tests.
  ASSERT_TRUE(run("1600x1000", 420));
  const std::string err = contents("err.log");
  EXPECT_GT(number("red.txt"), 1000) << "the red stroke does not show in grey\n" << err;
  EXPECT_GT(number("blue.txt"), 1000) << "the blue stroke does not show in grey";
  EXPECT_EQ(contents("fix.txt"), "0") << "Fix changed the picture";
  EXPECT_GT(number("saved-red.txt"), 1000) << "the saved file lacks the red stroke";
  EXPECT_GT(number("saved-blue.txt"), 1000) << "the saved file lacks the blue stroke";
  EXPECT_EQ(contents("saved.txt"), "0") << "the saved file differs from the screen";
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, GreyPictureOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GreyPictureCase>& info) { return info.param.name; });

}  // namespace
