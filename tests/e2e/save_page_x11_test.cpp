#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, the panel column showing its first page: File >
// Save As from the menu brings the Load & Save panel to the front on its
// save page, drawn while the save requester is open, and it stays so once
// the requester is cancelled. Looked at in a strip of the column left of
// where the requester opens.
TEST_F(ProgramRunOnX11, SaveAsShowsTheSavePageWhileTheRequesterIsOpen) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  const char* strip = "-crop 36x300+24+130";
  script << startLines("00FF00") << "shot before.xwd\n"
         << "xdotool mousemove 18 9 click 1; changed before.xwd menu.xwd; steady\n"
         << "xdotool mousemove 50 112 click 1; changed menu.xwd asked.xwd; steady; shot asked.xwd\n"
         << "xdotool key Escape; changed asked.xwd after.xwd; steady; shot after.xwd\n"
         << "for s in before asked after; do convert $s.xwd " << strip << " +repage $s-strip.png; done\n"
         << "compare -metric AE before-strip.png asked-strip.png null: 2> switched.txt\n"
         << "compare -metric AE asked-strip.png after-strip.png null: 2> drawn.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run("1024x768"));
  const std::string err = contents("err.log");
  EXPECT_GT(number("switched.txt"), 100) << "the column still shows its first page\n" << err;
  EXPECT_EQ(contents("drawn.txt"), "0") << "the column differs while the requester is open\n" << err;
  expectCleanStop(err);
}

}  // namespace
