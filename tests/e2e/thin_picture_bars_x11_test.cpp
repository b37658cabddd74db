#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server: a picture one pixel thin and longer than the
// screen, shown at 100 %, gets the bar that scrolls it along its length.
// The window grows by the bar's thickness: a one-pixel-high picture still
// needs the bar below it, as a one-pixel-wide one needs the bar beside it.
TEST_F(ProgramRunOnX11, AThinPictureLongerThanItsWindowGetsItsScrollBar) {
  struct Case {
    const char* name;
    int width, height;
    const char* barPlace;  // where the bar stands beside the picture, as `region` takes it
  };
  const Case cases[] = {
      {"wide", 32767, 1, "1290x80+300+70"},
      {"tall", 1, 32767, "26x900+294+70"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream ppm(dir.file("thin.ppm"), std::ios::binary);
      ppm << "P6\n" << c.width << " " << c.height << "\n255\n";
      for (int i = 0; i < c.width * c.height; ++i) ppm << char(0xC8) << char(0) << char(0);
    }
    script << startLines("C80000", {}, "thin.ppm")
           << "xdotool mousemove 406 44 click 1 key ctrl+a; xdotool type 100\n"  // the zoom field
           << QZ_STEP("key Return") << "shot zoomed.xwd\n" << qztest::stopLines(5, "exit.rc");
    ASSERT_TRUE(run());
    const std::string err = contents("err.log");
    // The bar's arrow buttons and knob are silver; a bar squeezed out of
    // the window shows a sliver of them.
    EXPECT_GT(colourCount(dir.file("zoomed.xwd"), "C0C0C0", c.barPlace), 200) << "no scroll bar\n" << err;
    expectCleanStop(err);
  }
}

}  // namespace
