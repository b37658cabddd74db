#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "support/temp_dir.h"

namespace {

// Under a virtual X server, the panel column showing its first page: File >
// Save As from the menu brings the Load & Save panel to the front on its
// save page, drawn while the save requester is open, and it stays so once
// the requester is cancelled. Looked at in a strip of the column left of
// where the requester opens.
TEST(ProgramOnX11, SaveAsShowsTheSavePageWhileTheRequesterIsOpen) {
  if (const std::string tool = qztest::missingTool({"Xvfb", "xdotool", "xwd", "compare", "convert"}); !tool.empty())
    GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + dir.file("photo.png") + "'").c_str()), 0);
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  const char* strip = "-crop 36x300+24+130";
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "photo.png", "00FF00")
           << "shot before.xwd\n"
           << "xdotool mousemove 18 9 click 1; changed before.xwd menu.xwd; steady\n"
           << "xdotool mousemove 50 112 click 1; changed menu.xwd asked.xwd; steady; shot asked.xwd\n"
           << "xdotool key Escape; changed asked.xwd after.xwd; steady; shot after.xwd\n"
           << "for s in before asked after; do convert $s.xwd " << strip << " +repage $s-strip.png; done\n"
           << "compare -metric AE before-strip.png asked-strip.png null: 2> switched.txt\n"
           << "compare -metric AE asked-strip.png after-strip.png null: 2> drawn.txt\n"
           << qztest::stopLines(5, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh")));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_GT(std::atol(qztest::fileContents(dir.file("switched.txt")).c_str()), 100)
      << "the column still shows its first page\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("drawn.txt")), "0") << "the column differs while the requester is open\n"
                                                              << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n") << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
