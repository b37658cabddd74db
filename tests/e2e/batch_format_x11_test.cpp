#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, as a user: PNG chosen on the Load & Save panel's
// save page, File > Convert Files... opens on PNG. Its "File Format" frame
// shows as it does when PNG is chosen by hand in the window's own pop-up,
// and not as the window first showed it (on Quillantrix's own format).
TEST_F(ProgramRunOnX11, TheBatchWindowStartsOnTheFormatChosenInTheLoadAndSavePanel) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  const char* frame = "-crop 440x85+80+385";  // the window's "File Format" frame
  script << startLines("00FF00") << QZ_CONVERT_FILES << "shot first.xwd\n"
         << QZ_HOLD_AND_RELEASE(88, 448, "60x200+55+420", "88", "478") << "steady; shot by-hand.xwd\n"  // PNG
         << QZ_STEP("key Escape") << QZ_STEP("mousemove 10 725 click 1")  // the panel column's Load & Save tab
         << QZ_STEP("mousemove 67 104 click 1")                           // its save page
         << QZ_STEP("mousemove 154 227 click 1")                          // PNG
         << QZ_CONVERT_FILES << "shot started.xwd\n"
         << "for s in first by-hand started; do convert $s.xwd " << frame << " +repage $s-frame.png; done\n"
         << "compare -metric AE by-hand-frame.png started-frame.png null: 2> same.txt\n"
         << "compare -metric AE first-frame.png started-frame.png null: 2> differs.txt\n"
         << QZ_STEP("key Escape") << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("same.txt"), "0") << "the window did not start on PNG\n" << err;
  EXPECT_GT(number("differs.txt"), 500) << "the window first showed PNG already\n" << err;
  expectCleanStop(err);
}

}  // namespace
