#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

// Under a virtual X server (1600x1000): the button pressed on the Layer
// title, held into its menu and let go over the picture chooses nothing and
// closes the menu; one click on the title then opens it again.
TEST(ProgramOnX11, AMenuLetGoAwayFromItsItemsClosesAndOneClickOpensItAgain) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.png")));
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  // Part of the Layer menu's drop-down, over the panel column.
  const std::string menu = "80x30+140+100";
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "photo.png", "0000FF")
           << "region " << menu << " closed.png\n"
           << QZ_HOLD_AND_RELEASE(147, 9, "80x30+140+100", "500", "200") << "steady\n"
           << "region " << menu << " released.png\n"
           << QZ_STEP("mousemove 147 9 click 1") << "region " << menu << " clicked.png\n"
           << "compare -metric AE closed.png released.png null: 2> released.txt\n"
           << "compare -metric AE closed.png clicked.png null: 2> clicked.txt\n"
           << "xdotool key Escape\n"
           << qztest::stopLines(10, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000"));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_EQ(qztest::fileContents(dir.file("released.txt")), "0") << "the menu stayed open\n" << err;
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("clicked.txt")).c_str()), 100) << "the click opened nothing\n"
                                                                                   << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n")
      << "137: still running 10 s after the TERM\n" << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
