#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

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
TEST(ProgramOnX11, ToolPagesShowOnlyTheirOwnFieldsAndThePickerShowsTheInspector) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.png")));
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  // Where the position tool's X field stands on the Tool page, and the
  // title bar of the Inspection panel when its page is in front.
  const std::string field = "80x16+60+174";
  const std::string inspectorTitle = "200x6+40+150";
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "photo.png", "0000FF")
           << QZ_CHOOSE_TOOL_AT(297, 44) << QZ_STEP("mousemove 97 182 click 1") << "xdotool type 50; steady\n"
           << countColour(field, "FFFFFF", "typed.txt") << QZ_CHOOSE_TOOL_AT(74, 44)
           << countColour(field, "FFFFFF", "freehand.txt") << QZ_CHOOSE_TOOL_AT(463, 44)
           << countColour(inspectorTitle, "608CFF", "inspector.txt") << qztest::stopLines(10, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000"));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("typed.txt")).c_str()), 200) << "no field edited\n" << err;
  EXPECT_EQ(std::atol(qztest::fileContents(dir.file("freehand.txt")).c_str()), 0)
      << "the field's editor stayed on the freehand tool's page\n" << err;
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("inspector.txt")).c_str()), 500)
      << "the pixel inspector is not in front\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n")
      << "137: still running 10 s after the TERM\n" << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
