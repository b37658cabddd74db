#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server: dragging a scroll bar's knob of a picture shown
// at 100 % leaves no mark of the brush outline where the drag began. The
// outline follows the pointer over the part of the picture shown, never
// over the bars, which draw themselves over it.
TEST_F(ProgramRunOnX11, DraggingAScrollBarLeavesNoMarks) {
  {
    std::ofstream ppm(dir.file("large.ppm"), std::ios::binary);
    ppm << "P6\n2000 1500\n255\n";
    for (int i = 0; i < 2000 * 1500; ++i) ppm << char(0x33) << char(0x66) << char(0xCC);
  }
  struct Drag {
    const char* name;
    int fromX, fromY, toX, toY;
  };
  // Each knob where the window shows the picture at 100 %, dragged half way.
  const Drag drags[] = {
      {"horizontal", 500, 934, 800, 934},
      {"vertical", 1558, 250, 1558, 500},
  };
  script << startLines("3366CC", {}, "large.ppm")
         << "xdotool mousemove 406 44 click 1 key ctrl+a; xdotool type 100\n"  // the zoom field
         << QZ_STEP("key Return") << QZ_STEP("mousemove 800 78 click 1");  // its caption: the window takes the keys
  for (const Drag& d : drags) {
    const std::string from = std::to_string(d.fromX) + " " + std::to_string(d.fromY);
    const int midX = (d.fromX + d.toX) / 2, midY = (d.fromY + d.toY) / 2;
    script << "xdotool mousemove " << from << "; steady\n"
           << "xdotool mousedown 1 mousemove " << midX << " " << midY << " mousemove " << d.toX << " " << d.toY
           << " mouseup 1 mousemove 1500 985; steady; shot " << d.name << ".xwd\n";
  }
  script << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.name);
    const std::string shot = dir.file(std::string(d.name) + ".xwd");
    // The outline inverts the bars' grey (D4D0C8) to 2B2F37.
    EXPECT_EQ(colourCount(shot, "2B2F37", "1300x30+295+925"), 0) << "marks on the horizontal bar\n" << err;
    EXPECT_EQ(colourCount(shot, "2B2F37", "30x880+1545+90"), 0) << "marks on the vertical bar\n" << err;
  }
  expectCleanStop(err);
}

}  // namespace
