// Under a virtual X server (1600x1000) on a 400x300 picture, left half red
// and right half blue: a click on the freehand button while freehand
// drawing is chosen switches it to its filled variant, whose tool tip says
// so; one more click brings freehand drawing back, tip and strokes alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The freehand button's face, and where its tip shows below it.
constexpr const char* kFace = "28x28+60+30";
constexpr const char* kTip = "120x20+60+62";

// The shell lines that keep the tip shown over the button as `file`: the
// pointer goes aside until no tip shows, then rests on the button.
std::string TipLines(const std::string& file) {
  return std::string("xdotool mousemove 1500 900; waitForRegion ") + kTip + " notip.png; steady\n" +
         "xdotool mousemove 74 44; waitForRegionChange " + kTip + " notip.png; steady; region " + kTip + " " + file +
         "\n";
}

// The shell lines of a click on the button, waiting until its face, with
// the pointer aside, no longer shows `face`.
std::string ClickLines(const std::string& face) {
  return "xdotool mousemove 74 44 click 1 mousemove 1500 900; waitForRegionChange " + std::string(kFace) + " " +
         face + "; steady\n";
}

TEST_F(ProgramRunOnX11, TheFilledFreehandVariantSaysSoAndAClickBringsFreehandBack) {
  const std::string picture = "400x300+297+92";
  script << startLines("0000FF") << "region " << kTip << " notip.png; region " << kFace << " freehand-face.png\n"
         << TipLines("freehand-tip.png") << ClickLines("freehand-face.png") << TipLines("filled-tip.png")
         << "compare -metric AE freehand-tip.png filled-tip.png null: 2> filled.txt\n"
         << "region " << kFace << " filled-face.png\n"
         << ClickLines("filled-face.png") << TipLines("back-tip.png")
         << "compare -metric AE freehand-tip.png back-tip.png null: 2> back.txt\n"
         << "xdotool mousemove 1500 900; steady; region " << picture << " before.png\n"
         << QZ_STROKE(400, 200, 600, 260) << "region " << picture << " stroked.png\n"
         << "compare -metric AE before.png stroked.png null: 2> stroked.txt\n"
         << qztest::stopLines(10, "exit.rc");
  // Each of its waits for the screen may take half a minute on a machine
  // busy with the other whole-program tests.
  ASSERT_TRUE(run("1600x1000", 480));
  const std::string err = contents("err.log");
  EXPECT_GT(number("filled.txt"), 20) << "the filled variant's tip reads as freehand's\n" << err;
  EXPECT_EQ(contents("back.txt"), "0") << "the second click did not bring freehand's tip back\n" << err;
  EXPECT_GT(number("stroked.txt"), 100) << "a straight drag after coming back painted nothing\n" << err;
  expectCleanStop(err);
}

}  // namespace
