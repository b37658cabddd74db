#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"
#include "support/external_tools.h"

namespace {

using qztest::ProgramRunOnX11;

constexpr const char* kDepthWarning = "Quillantrix needs at least a 16bit display depth";

// Under virtual X servers of 16, 15 and 8 bits: the program starts, shows
// a picture of pure red, green and blue bands (colours every depth holds
// exactly) and stops cleanly; on the 8-bit display, whose default visual
// is colour-mapped, it draws through the display's 8-bit true-colour
// visual after the warning that its pictures lose colour there.
TEST_F(ProgramRunOnX11, StartsAndShowsThePictureOnDisplaysOfFewerBits) {
  if (!qztest::haveTool("import")) GTEST_SKIP() << "import is not installed";
  ASSERT_EQ(std::system(("convert -size 80x60 xc:'#FF0000' xc:'#00FF00' xc:'#0000FF' +append '" +
                         dir.file("bands.png") + "'").c_str()),
            0);
  struct Case {
    int depth;
    bool warns;
  };
  const Case cases[] = {{16, false}, {15, false}, {8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit display");
    const std::string folder = dir.file("depth" + std::to_string(c.depth));
    const std::string caseState = folder + "/state";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    {
      std::ofstream lines(folder + "/run.sh");
      lines << qztest::screenFunctionLines();
      // The root of the 8-bit display is colour-mapped and shows the
      // program's true-colour window in its own colours: look at the window
      // (through ImageMagick, which reads its visual; a dump of it by xwd is
      // one ImageMagick cannot read back), kept at 8 bits a channel so that
      // its colours compare with the ones named.
      if (c.depth == 8)
        lines << "shot() { w=$(xdotool search --classname quillantrix 2>/dev/null | head -n 1); "
                 "[ -n \"$w\" ] && import -window \"$w\" -depth 8 \"miff:$1\"; }\n";
      lines << "export QZ_HOST=x11 QZ_STATE_DIR='" << caseState << "'\n"
            << "cd '" << folder << "'\n"
            << "'" << program << "' '" << dir.file("bands.png") << "' 2>err.log &\n"
            << "P=$!\n";
      if (c.warns) {
        // The warning box's title bar, in the colours an 8-bit display holds;
        // once the box stands drawn, Return answers it.
        lines << "waitForColour 002455 1000 && steady && touch box.found && xdotool key Return\n";
      }
      lines << "waitForColour FF0000 2400 && waitForColour 00FF00 2400 && waitForColour 0000FF 2400 && "
               "touch shown || "
            << qztest::stacksCommand("stall.txt") << "\n"
            << qztest::stopLines(10, "rc");
    }
    ASSERT_TRUE(qztest::runUnderVirtualX(folder + "/run.sh", "1024x768", 240, c.depth));
    const std::string err = qztest::fileContents(folder + "/err.log");
    EXPECT_TRUE(std::ifstream(folder + "/shown").good())
        << "the picture did not show\n" << err << qztest::fileContents(folder + "/stall.txt");
    EXPECT_EQ(qztest::fileContents(folder + "/rc"), "0\n") << err << qztest::fileContents(folder + "/stacks.txt");
    if (c.warns)
      EXPECT_TRUE(std::ifstream(folder + "/box.found").good()) << "no depth warning was shown\n" << err;
    else
      EXPECT_EQ(err.find(kDepthWarning), std::string::npos) << err;
  }
}

}  // namespace
