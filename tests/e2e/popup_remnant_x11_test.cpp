#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, a medium chosen from the Media panel's pop-up
// (which sets the panel's sliders, whose own pop-ups are closed): the panel
// column's tab strip shows exactly what it showed before.
TEST_F(ProgramRunOnX11, ChoosingAMediumLeavesTheTabStripAsItWas) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  // The tab strip: the column's left edge below the tool bar.
  const std::string strip = "-crop 20x700+0+70 +repage";
  // On a busy machine (a sanitizer build among other tests) the program
  // takes seconds to draw and may miss a click made before it answers:
  // the script waits for the picture's green, waits for the screen to
  // stand still after each step, and repeats a click that changed nothing.
  script << startLines("00FF00")
         << "n=0; while [ $n -lt 5 ]; do shot start.xwd; xdotool mousemove 10 400 click 1; "  // the Media tab
            "xdotool mousemove 1500 900; steady; same start.xwd steady.xwd || break; n=$((n+1)); done\n"
         << "shot before.xwd\n"
         // Held on the medium's picture, released over the second medium.
         << "n=0; while [ $n -lt 3 ]; do xdotool mousemove 155 115 mousedown 1; sleep 1; steady; "
            "xdotool mousemove 230 145; sleep 0.5; xdotool mouseup 1; sleep 1; "
            "xdotool mousemove 1500 900; steady; shot after.xwd; same before.xwd after.xwd || break; "
            "n=$((n+1)); done\n"
         << "compare -metric AE before.xwd after.xwd null: 2> changed.txt\n"
         << "convert before.xwd " << strip << " before.png; convert after.xwd " << strip << " after.png\n"
         << "compare -metric AE before.png after.png null: 2> strip.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("changed.txt"), 100) << "no medium was chosen\n" << err;
  EXPECT_EQ(contents("strip.txt"), "0") << "pixels of the tab strip changed\n" << err;
  expectCleanStop(err);
}

}  // namespace
