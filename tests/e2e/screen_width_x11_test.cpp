#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"
#include "support/external_tools.h"

namespace {

using qztest::ProgramRunOnX11;

constexpr const char* kPanelTitle = "#608CFF";  // the panel column's title bar

// The program on a narrow and a wide screen. Narrower than 800 pixels it
// shows no tool bar (it would run off the screen), so the panel column
// starts right under the menu; on 1280 the tool bar's end, the paint-mode
// selector with the undo/redo buttons, takes the room past 800 and its
// arrows stand near the screen's right side.
TEST_F(ProgramRunOnX11, ToolBarFollowsTheScreenWidth) {
  ASSERT_EQ(std::system(("convert -size 120x80 xc:'#FF0000' '" + dir.file("red.png") + "'").c_str()), 0);
  struct Case {
    int width;
    bool toolBar;
  } cases[] = {{780, false}, {1280, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string folder = dir.file("w" + std::to_string(c.width));
    ASSERT_TRUE(qztest::makeQuietState(folder + "/state"));
    {
      std::ofstream lines(folder + "/run.sh");
      lines << qztest::programStartLines(program, folder + "/state", folder, "'" + dir.file("red.png") + "'", "FF0000")
            << "shot screen.xwd\n"
            << "convert screen.xwd '" << QZ_BINARY_DIR << "/screen_width_" << c.width << ".png'\n"
            << qztest::stopLines(10, "rc");
    }
    ASSERT_TRUE(qztest::runUnderVirtualX(folder + "/run.sh", std::to_string(c.width) + "x700"));
    const std::string err = qztest::fileContents(folder + "/err.log");
    EXPECT_EQ(qztest::fileContents(folder + "/rc"), "0\n") << err;
    const std::string shot = folder + "/screen.xwd";
    // Just under the menu: the panel title there when no tool bar is.
    const long titleUnderMenu = colourCount(shot, kPanelTitle, "200x6+30+26");
    ASSERT_GE(titleUnderMenu, 0) << "the screenshot could not be read\n" << err;
    EXPECT_EQ(titleUnderMenu > 0, !c.toolBar) << err;
    if (c.toolBar) {
      // The mode selector's arrows, black, in the room the undo/redo buttons
      // were given, right of its mode's name.
      EXPECT_GT(colourCount(shot, "#000000", "80x30+1000+18"), 0) << err;
    }
  }
}

}  // namespace
