// Under a virtual X server (1600x1000) on a 400x300 picture, left half red
// and right half blue, saved as itself with File > Save As: while the box
// asking whether to replace the file waits, a drag across the picture
// paints nothing; once the box is answered, the same drag paints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace {

TEST(ProgramOnX11, APictureTakesNoPaintWhileABoxWaitsForAnAnswer) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.png")));
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  const std::string picture = "400x300+297+92", box = "260x80+690+460";
  {
    std::ofstream script(dir.file("run.sh"));
    // The save requester starts in the home folder: the picture's own.
    script << qztest::programStartLines(program, state, dir.path(), "photo.png", "0000FF",
                                        "HOME='" + dir.path() + "'")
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
  }
  // Each of its waits for the screen may take half a minute on a machine
  // busy with the other whole-program tests.
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000", 360));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_EQ(qztest::fileContents(dir.file("whileAsked.txt")), "0") << "the drag painted behind the box\n" << err;
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("afterwards.txt")).c_str()), 100)
      << "the drag after the answer painted nothing\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n")
      << "137: still running 10 s after the TERM\n" << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
