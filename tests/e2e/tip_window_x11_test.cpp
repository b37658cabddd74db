#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;
using qztest::kActiveCaption;

// The tip window, centred on the 1600 x 1000 screen, and its close box.
constexpr const char* kTipWindow = "360x130+620+445";
// Where a picture's window opens, right of the panel column (whose
// thumbnail shows the picture too).
constexpr const char* kPictureWindow = "400x300+295+70";

// Under a virtual X server, a first start with a picture named on the
// command line shows the tip of the day; its close box closes it at the
// first click, and so does Escape at once (the picture's window opens under
// the tip window, which keeps the keys). Either records the next tip once:
// doing it again finds no tip window to move on.
TEST_F(ProgramRunOnX11, TipOfTheDayClosesAtItsCloseBoxAndAtEscape) {
  ASSERT_EQ(std::system(("convert -size 120x90 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  struct Case {
    const char* name;
    const char* step;
  } cases[] = {
      {"close box", "xdotool mousemove 965 456 click 1; xdotool mousemove 1500 900; steady\n"},
      {"Escape", QZ_STEP("key Escape")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string firstStart = dir.file(std::string("first-start ") + c.name);  // no preferences: the tip shows
    script << qztest::programStartLines(program, firstStart, dir.path(), "photo.png", "00FF00") << "region "
           << kTipWindow << " open.png\n"
           << c.step << "region " << kTipWindow << " closed.png\n"
           << c.step << "cp '" << firstStart << "/Data/Prefs/TipOfTheDayPrefs' tip.txt\n"
           << qztest::stopLines(10, "exit.rc");
    ASSERT_TRUE(run());
    const std::string err = contents("err.log");
    EXPECT_NE(std::system(("compare -metric AE '" + dir.file("open.png") + "' '" + dir.file("closed.png") +
                           "' null: 2>/dev/null")
                              .c_str()),
              0)
        << "the tip window stayed as it was\n" << err;
    EXPECT_EQ(contents("tip.txt"), "1,1\n") << "the tip moved on more or less than once\n" << err;
    expectCleanStop(err);
  }
}

// Under a virtual X server, a first start with a picture: once Escape has
// closed the tip of the day, the picture's window takes the keys without a
// click (its caption turns active), so its '<' zooms it out at once.
TEST_F(ProgramRunOnX11, ThePictureTakesTheKeysWhenTheTipOfTheDayCloses) {
  ASSERT_EQ(std::system(("convert -size 120x90 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  const std::string firstStart = dir.file("first-start");  // no preferences: the tip shows
  // The tip window's active caption (some 5000 pixels; the picture's would be under 2000).
  script << qztest::programStartLines(program, firstStart, dir.path(), "photo.png", "00FF00") << "waitForColour "
         << kActiveCaption << " 4000\n"
         << QZ_STEP("key Escape") << "shot closed.xwd\n"
         << QZ_STEP("key less") << "shot zoomed.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  const long caption = colourCount(dir.file("closed.xwd"), std::string("#") + kActiveCaption);
  EXPECT_GT(caption, 1000) << "no window shows it takes the keys\n" << err;
  EXPECT_LT(caption, 4000) << "the tip window stayed\n" << err;
  EXPECT_EQ(colourCount(dir.file("zoomed.xwd"), "#00FF00", kPictureWindow), 108 * 81) << "the picture was not zoomed to 90%\n" << err;
  expectCleanStop(err);
}

// Under a virtual X server, a first start with the tip of the day showing:
// the paint-mode selector's pop-up of families, held open, opens against
// the screen's right side and down over the tip window's title bar, and
// shows its own face there (the colour of the desktop the tip window
// covers), not the title bar.
TEST_F(ProgramRunOnX11, APopUpShowsAboveTheTipOfTheDay) {
  const std::string firstStart = dir.file("first-start");
  // Where the pop-up stands over the tip window's title bar (4000 pixels),
  // and a shell function saving how many of them show the colour given.
  const std::string overlap = "200x20+770+447";
  script << qztest::programStartLines(program, firstStart, dir.path(), "photo.png", "0000FF") << "count() { region "
         << overlap
         << " look.png; convert look.png -fill black +opaque \"#$1\" -fill white -opaque \"#$1\" "
            "-format '%[fx:round(mean*w*h)]' info: > \"$2\"; }\n"
         // The tip window may show after the picture, and part of its title
         // bar can be drawn before the rest: the desktop there is waited out.
         << "i=0; while [ $i -lt 120 ]; do count D4D0C8 before.txt; [ $(cat before.txt) -lt 1000 ] && break; "
            "sleep 0.25; i=$((i+1)); done\n"
         << "region 100x100+1000+300 shut.png; xdotool mousemove " QZ_SELECTOR_X(761) " 29 mousedown 1\n"
         << "waitForRegionChange 100x100+1000+300 shut.png; steady; count D4D0C8 open.txt\n"
         << "xdotool mouseup 1 mousemove 1500 900\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_LT(number("before.txt"), 1000) << "no tip window showed there\n" << err;
  EXPECT_GT(number("open.txt"), 3500) << "the tip window shows over the pop-up\n" << err;
  expectCleanStop(err);
}

}  // namespace
