// A whole-program case under a virtual X server (1600x1000): the red and
// blue photo turned by Image > Rotate > Free Rotate... (30 degrees, its
// layer left as it was, so the picture grows past the layer), Swirl chosen,
// the picture turned by Image > Rotate > 180° (its size kept, the layer
// moved to the far corner) and the layer filled from the tool bar: the
// picture shows as when Swirl is chosen after the half turn (twisted about
// the layer's middle where it lies now, not where it lay, which sent much
// of the twist off the picture into black).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"
#include "e2e/user_steps.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the turned 497x459 picture shows in its window.
constexpr const char* kPicture = "497x459+297+92";

// Image > Rotate > Free Rotate..., 30 typed as the angle, "Rotate all
// layers" cleared and Ok pressed.
constexpr const char* kFreeRotateLines =
    "xdotool mousemove 98 9 click 1; steady\nxdotool mousemove 112 52 click 1; steady\n" QZ_STEP(
        "mousemove 252 112 click 1") QZ_STEP("mousemove 790 485 click 1 key End BackSpace")
        "xdotool type 30\n" QZ_STEP("key Tab") QZ_STEP("mousemove 752 517 click 1") QZ_STEP("mousemove 760 616 click 1");

// Image > Rotate > 180°.
constexpr const char* kHalfTurnLines =
    "xdotool mousemove 98 9 click 1; steady\nxdotool mousemove 112 52 click 1; steady\n" QZ_STEP(
        "mousemove 252 92 click 1");

TEST_F(ProgramRunOnX11, SwirlChosenBeforeAHalfTurnTwistsAboutTheLayerWhereItLiesNow) {
  // Swirl chosen before the half turn, then after it, each in a run of its own.
  const std::string choices[2][2] = {{QZ_CHOOSE_MODE(QZ_SWIRL), ""}, {"", QZ_CHOOSE_MODE(QZ_SWIRL)}};
  for (int pass = 0; pass < 2; ++pass) {
    const std::string shot = "run" + std::to_string(pass);
    script << startLines("0000FF") << kFreeRotateLines << "shot " << shot << "-rotated.xwd\n"
           << choices[pass][0] << kHalfTurnLines << choices[pass][1] << QZ_FILL_LAYER_BUTTON << "shot " << shot
           << "-filled.xwd\n"
           << "for f in rotated filled; do convert " << shot << "-$f.xwd -crop " << kPicture << " +repage " << shot
           << "-$f.png; done\n"
           << qztest::stopLines(10, pass == 0 ? "exit0.rc" : "exit.rc");
    ASSERT_TRUE(run());
  }
  ASSERT_EQ(std::system(("cd '" + dir.path() +
                         "' && { compare -metric AE run1-rotated.png run1-filled.png null: 2> twisted.txt; "
                         "compare -metric AE run0-filled.png run1-filled.png null: 2> apart.txt; true; }")
                            .c_str()),
            0);
  const std::string err = contents("err.log");
  ASSERT_GT(number("twisted.txt"), 10000) << "the filled Swirl layer twists the picture\n" << err;
  EXPECT_EQ(contents("apart.txt"), "0") << "Swirl chosen before the half turn twists about another point";
  EXPECT_EQ(contents("exit0.rc"), "0\n") << "the first run stopped cleanly";
  expectCleanStop(err);
}

}  // namespace
