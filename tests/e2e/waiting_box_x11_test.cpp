// Under a virtual X server (1600x1000) on a 400x300 picture, left half red
// and right half blue, saved as itself with File > Save As: while the box
// asking whether to replace the file waits, a drag across the picture
// paints nothing; once the box is answered, the same drag paints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

TEST_F(ProgramRunOnX11, APictureTakesNoPaintWhileABoxWaitsForAnAnswer) {
  const std::string picture = "400x300+297+92", box = "260x80+690+460";
  // The save requester starts in the home folder: the picture's own.
  script << startLines("0000FF", "HOME='" + dir.path() + "'")
         // File > Save As, then the requester's Ok for the name it offers.
         << "region 120x140+0+20 menu.png; xdotool mousemove 18 9 click 1; "
            "waitForRegionChange 120x140+0+20 menu.png; steady\n"
         << "region 400x400+60+40 requester.png; xdotool mousemove 50 112 click 1 mousemove 1500 900; "
            "waitForRegionChange 400x400+60+40 requester.png; steady\n"
         << "region " << box << " nobox.png; xdotool mousemove 151 478 click 1 mousemove 1500 900; "
         << "waitForRegionChange " << box << " nobox.png; steady\n"
         << "region " << picture << " asked.png\n"
         << QZ_STROKE(400, 200, 600, 260) << "region " << picture << " dragged.png\n"
         << "compare -metric AE asked.png dragged.png null: 2> whileAsked.txt\n"
         // The box's Cancel: the file stays as it was.
         << "xdotool mousemove 839 530 click 1 mousemove 1500 900; waitForRegion " << box << " nobox.png; steady\n"
         << QZ_STROKE(400, 200, 600, 260) << "region " << picture << " answered.png\n"
         << "compare -metric AE asked.png answered.png null: 2> afterwards.txt\n"
         << qztest::stopLines(10, "exit.rc");
  // Each of its waits for the screen may take half a minute on a machine
  // busy with the other whole-program tests.
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("whileAsked.txt"), "0") << "the drag painted behind the box\n" << err;
  EXPECT_GT(number("afterwards.txt"), 100) << "the drag after the answer painted nothing\n" << err;
  expectCleanStop(err);
}

}  // namespace
