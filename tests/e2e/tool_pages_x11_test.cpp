#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// A shell line saving how many pixels of the colour (RRGGBB) the screen's
// region (WxH+X+Y) shows, to the file.
std::string countColour(const std::string& geometry, const std::string& colour, const std::string& file) {
  return "region " + geometry + " count.png; convert count.png -fill black +opaque '#" + colour +
         "' -fill white -opaque '#" + colour + "' -format '%[fx:round(mean*w*h)]' info: > " + file + "\n";
}

// Under a virtual X server (1600x1000): a number typed into the position
// tool's X field leaves no box on the freehand tool's page once that tool
// is chosen, and choosing the colour picker brings the pixel inspector to
// the front of the panel column.
TEST_F(ProgramRunOnX11, ToolPagesShowOnlyTheirOwnFieldsAndThePickerShowsTheInspector) {
  // Where the position tool's X field stands on the Tool page, and the
  // title bar of the Inspection panel when its page is in front.
  const std::string field = "80x16+60+174";
  const std::string inspectorTitle = "200x6+40+150";
  script << startLines("0000FF") << QZ_CHOOSE_TOOL_AT(297, 44) << QZ_STEP("mousemove 97 182 click 1")
         << "xdotool type 50; steady\n"
         << countColour(field, "FFFFFF", "typed.txt") << QZ_CHOOSE_TOOL_AT(74, 44)
         << countColour(field, "FFFFFF", "freehand.txt") << QZ_CHOOSE_TOOL_AT(463, 44)
         << countColour(inspectorTitle, "608CFF", "inspector.txt") << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("typed.txt"), 200) << "no field edited\n" << err;
  EXPECT_EQ(number("freehand.txt"), 0) << "the field's editor stayed on the freehand tool's page\n" << err;
  EXPECT_GT(number("inspector.txt"), 500) << "the pixel inspector is not in front\n" << err;
  expectCleanStop(err);
}

}  // namespace
