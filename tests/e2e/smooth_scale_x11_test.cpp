// A whole-program case under a virtual X server (1600x1000): a picture
// with an alpha channel, a clear band at its left, then opaque red, then
// opaque white, scaled smoothly to 7/3 of its size through Image > Scale >
// Scale..., and saved with Ctrl+S: away from the clear band the file stays
// fully opaque (alpha 255, not 254) and its white stays white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where to click the scale requester's fields, its Smooth check box and its
// Ok button.
#define QZ_SCALE_WIDTH "741 420 "
#define QZ_SCALE_HEIGHT "741 439 "
#define QZ_SCALE_SMOOTH "701 517"
#define QZ_SCALE_OK "727 617"

// A shell command writing how many pixels of the saved picture, in its part
// `geometry` (WxH+X+Y), are exactly white in `what` ("-alpha extract" for
// the alpha, "-alpha off" for the colour) to OUT.
std::string countWhite(const std::string& what, const std::string& geometry, const std::string& out) {
  return "convert pic.png " + what + " -crop " + geometry + " +repage -fill black +opaque white -format "
         "'%[fx:round(mean*w*h)]' info: > " + out + "\n";
}

TEST_F(ProgramRunOnX11, ASmoothScaleKeepsAnOpaquePictureOpaqueAndItsWhiteWhite) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:white -fill '#FF0000' -draw 'rectangle 0,0 99,149' -alpha set "
                         "\\( -size 20x150 xc:none \\) -compose Copy -composite PNG32:'" + dir.file("pic.png") + "'")
                            .c_str()),
            0);
  script << startLines("FF0000", {}, "pic.png") << "region 100x100+1150+700 desktop.png\n"
         << QZ_SCALE_ITEM << "typeIntoField " QZ_SCALE_WIDTH "467\n"
         << "typeIntoField " QZ_SCALE_HEIGHT "350\n"
         << QZ_STEP("mousemove " QZ_SCALE_SMOOTH " click 1")
         << "region 300x300+300+100 before.png; xdotool mousemove " QZ_SCALE_OK " click 1 mousemove 1500 900\n"
         << "waitForRegionChange 300x300+300+100 before.png; steady\n"
         << "xdotool key ctrl+s; steady; convert pic.png -format '%w %h' info: > size.txt\n"
         << countWhite("-alpha extract", "400x350+67+0", "opaque.txt")
         << countWhite("-alpha off", "200x350+260+0", "white.txt") << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  ASSERT_EQ(contents("size.txt"), "467 350") << "the picture was not scaled and saved\n" << err;
  EXPECT_EQ(number("opaque.txt"), 400 * 350) << "the opaque part saves fully opaque, 255";
  EXPECT_EQ(number("white.txt"), 200 * 350) << "the white half saves white, 255";
  expectCleanStop(err);
}

}  // namespace
