#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "support/temp_dir.h"

namespace {

// Under a virtual X server, a first start shows the tip of the day; its
// close box closes it at the first click, recording the next tip once: a
// second click at the same place finds no tip window to move on.
TEST(ProgramOnX11, TipOfTheDayClosesAtItsCloseBox) {
  if (const std::string tool = qztest::missingTool({"Xvfb", "xdotool", "xwd", "compare", "convert"}); !tool.empty())
    GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_EQ(std::system(("convert -size 120x90 xc:'#00FF00' '" + dir.file("photo.png") + "'").c_str()), 0);
  const std::string state = dir.file("state");  // no preferences yet: the tip window shows
  // The tip window, centred on the 1600 x 1000 screen, and its close box.
  const std::string window = "360x130+620+445";
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "photo.png", "00FF00")
           << "region " << window << " open.png\n"
           << "xdotool mousemove 965 456 click 1; xdotool mousemove 1500 900; steady\n"
           << "region " << window << " closed.png\n"
           << "xdotool mousemove 965 456 click 1; xdotool mousemove 1500 900; steady\n"
           << "cp '" << state << "/Data/Prefs/TipOfTheDayPrefs' tip.txt\n"
           << qztest::stopLines(10, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000"));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_NE(std::system(("compare -metric AE '" + dir.file("open.png") + "' '" + dir.file("closed.png") +
                         "' null: 2>/dev/null")
                            .c_str()),
            0)
      << "the close box left the window as it was\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("tip.txt")), "1,1\n") << "the tip moved on more than once\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n") << err;
}

}  // namespace
