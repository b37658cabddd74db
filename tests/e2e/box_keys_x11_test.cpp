#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "e2e/program_run_on_x11.h"

// Help > Tip of the Day and Help > About Quillantrix, the menu waited for.
#define QZ_TIP_ITEM "xdotool mousemove 192 9 click 1; steady\n" QZ_STEP("mousemove 230 145 click 1")
#define QZ_ABOUT_ITEM "xdotool mousemove 192 9 click 1; steady\n" QZ_STEP("mousemove 230 172 click 1")

namespace {

using qztest::ProgramRunOnX11;

// Where the boxes stand on the 1600x1000 screen (a part of each), and the picture.
constexpr const char* kAboutBox = "200x150+700+420";
constexpr const char* kTipBox = "360x130+620+445";
constexpr const char* kScaleBox = "150x150+750+450";
constexpr const char* kQuestionBox = "330x110+640+455";
constexpr const char* kPicture = "400x300+295+70";

// The keys of boxes and requesters, typed through the X server: Escape is
// Cancel (or the close box), Return the default button, also from a text
// field and from a check box or a radio row with the focus, and Tab shows
// which button has the focus. Tab (Shift+Tab back) also reaches the check
// boxes, pop-ups and radio rows, where Space ticks the box, chooses the
// pop-up's next line or marks the row. Each case: a part of the
// box and where its close box is, how it opens (from the screen as it stood
// before), the keys, what must then be seen (a shell condition; it waits for
// the screen, a minute at most) and what puts the picture back for the
// next. The cases run one after another in one run of the program; a box a
// case leaves open is closed at its close box, so the next case still
// finds the screen it expects.
TEST_F(ProgramRunOnX11, BoxesAndRequestersAnswerTheirKeys) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + dir.file("green.png") + "'").c_str()), 0);
  // The extent of the picture's red half (200x300 as the photo has it).
  const std::string redSize =
      "redSize() { shot red.xwd; convert red.xwd -crop 1000x800+280+60 +repage -fill black +opaque '#FF0000' "
      "-trim -format '%wx%h' info:; }\n";
  // How many colours a part of the photo scaled to 600 wide shows round
  // the edge of its halves: 2 unless it was scaled smoothly.
  const std::string edgeColours =
      "edgeColours() { shot edge.xwd; convert edge.xwd -crop 500x200+320+120 +repage -unique-colors -format '%w' "
      "info:; }\n";
  // Scaled (its red half no longer 200 wide), and smoothly.
  const char* const kScaledSmoothly = "[ \"$(redSize)\" != 200x300 ] && [ \"$(edgeColours)\" -gt 2 ]";
  // The extent of the new picture filled with the current colour (the start's 64B1FF).
  const std::string filledSize =
      "filledSize() { shot filled.xwd; convert filled.xwd -crop 1300x900+300+60 +repage -fill black "
      "+opaque '#64B1FF' -trim -format '%wx%h' info:; }\n";
  struct Case {
    const char* name;
    std::string box, closeBox, opens, keys, seen, after;
  } cases[] = {
      {"Escape closes About", kAboutBox, "892 400", QZ_ABOUT_ITEM, QZ_STEP("key Escape"), "", ""},
      // Closed by Escape once, then opened again from the menu.
      {"Escape closes the Tip of the Day again", kTipBox, "965 456",
       std::string(QZ_TIP_ITEM) + "waitForRegionChange " + kTipBox + " before.png && xdotool key Escape && "
           "waitForRegion " + kTipBox + " before.png; steady\n" + QZ_TIP_ITEM,
       QZ_STEP("key Escape"), "", ""},
      {"one Escape from Scale's width field cancels", kScaleBox, "905 395",
       std::string("region ") + kPicture + " picture.png\n" + QZ_SCALE_ITEM,
       "typeIntoField 740 421 200; xdotool key Escape; steady\n",
       std::string("waitForRegion ") + kPicture + " picture.png", ""},
      // OK is the default: Tab rings OK, Tab again Cancel, and Return presses Cancel.
      {"Tab shows the focus in a message box and Return presses that button", kQuestionBox, "946 470",
       QZ_TURN_ITEM QZ_REVERT_ITEM,
       std::string("region ") + kQuestionBox + " asked.png; xdotool key Tab; waitForRegionChange " + kQuestionBox +
           " asked.png && echo ringed > ring.txt && region " + kQuestionBox + " one.png && xdotool key Tab && " +
           "waitForRegionChange " + kQuestionBox + " one.png; xdotool key Return; steady\n",
       "[ -s ring.txt ] && [ \"$(redSize)\" = 300x200 ]", QZ_STEP("key ctrl+z")},
      {"Tab reaches Scale's check boxes, Space ticks Smooth and Return from it presses OK", kScaleBox, "905 395",
       QZ_SCALE_ITEM, "typeIntoField 740 421 600; xdotool key Tab Tab Tab space Return; steady\n",
       kScaledSmoothly, QZ_STEP("key ctrl+z")},
      {"Shift+Tab goes back to Scale's Smooth", kScaleBox, "905 395", QZ_SCALE_ITEM,
       "typeIntoField 740 421 600; xdotool key Tab Tab Tab Tab shift+Tab space Return; steady\n",
       kScaledSmoothly, QZ_STEP("key ctrl+z")},
      {"Tab to Scale's Cancel and Return presses it", kScaleBox, "905 395", QZ_SCALE_ITEM,
       "typeIntoField 740 421 600; xdotool key Tab Tab Tab Tab Tab Tab Return; steady\n",
       "[ \"$(redSize)\" = 200x300 ]", ""},
      {"Return from Scale's width field scales to what was typed", kScaleBox, "905 395", QZ_SCALE_ITEM,
       "typeIntoField 740 421 200; xdotool key Return; steady\n", "[ \"$(redSize)\" = 100x300 ]", ""},
      {"Return in Load Image's File field loads the file", "100x60+330+380", "515 46", "xdotool key ctrl+o\n",
       "xdotool mousemove 200 453 click 1 type green.png; xdotool key Return; steady\n",
       "waitForColour 00FF00 20000", ""},
      {"Return in New Image's width field makes the picture", "150x250+715+370", "873 373", "xdotool key ctrl+n\n",
       "typeIntoField 830 416 150; xdotool key Return; steady\n", "waitForColour FFFFFF 20000", ""},
      // From the preset pop-up Shift+Tab goes round to Cancel, OK and the last fill choice.
      {"Space chooses New Image's first preset and its current colour fill", "150x250+715+370", "873 373",
       "xdotool key ctrl+n\n", "xdotool key Tab space shift+Tab shift+Tab shift+Tab space Return; steady\n",
       "[ \"$(filledSize)\" = 320x240 ]", ""},
  };
  script << startLines("FF0000") << redSize << edgeColours << filledSize;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string box = c.box;
    // The box showed, the keys closed it, and what they did is seen.
    script << "opened=no; region " << box << " before.png\n"
           << c.opens << "waitForRegionChange " << box << " before.png && opened=yes; steady\n"
           << c.keys << "if [ $opened = yes ] && waitForRegion " << box << " before.png" << (c.seen.empty() ? "" : " && ")
           << c.seen << "; then echo seen; else echo missed; fi > seen-" << i << ".txt\n"
           << "region " << box << " now.png; same now.png before.png || xdotool mousemove " << c.closeBox
           << " click 1 mousemove 1500 900; steady\n"
           << c.after;
  }
  script << qztest::stopLines(10, "exit.rc");
  EXPECT_TRUE(run("1600x1000", 540)) << "the steps did not end in time";
  const std::string err = contents("err.log");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(contents("seen-" + std::to_string(i) + ".txt"), "seen\n") << cases[i].name << "\n" << err;
  expectCleanStop(err);
}

}  // namespace
