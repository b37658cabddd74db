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
// field, and Tab shows which button has the focus. Each case: how the box
// opens (the lines end once it shows), the keys, what must then be seen (a
// shell condition; it waits for the screen, a minute at most) and what puts
// the picture back for the next. The cases run one after another in one
// run of the program, in the order that leaves each the screen it expects.
TEST_F(ProgramRunOnX11, BoxesAndRequestersAnswerTheirKeys) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + dir.file("green.png") + "'").c_str()), 0);
  // The extent of the picture's red half (200x300 as the photo has it).
  const std::string redSize =
      "redSize() { shot red.xwd; convert red.xwd -crop 1000x800+280+60 +repage -fill black +opaque '#FF0000' "
      "-trim -format '%wx%h' info:; }\n";
  // Saves the box's part of the screen as it was before, runs the menu
  // pick and waits until the box shows there.
  const auto opening = [](const std::string& box, const std::string& pick) {
    return "region " + box + " before.png\n" + pick + "waitForRegionChange " + box + " before.png; steady\n";
  };
  const auto closed = [](const std::string& box) { return "waitForRegion " + box + " before.png"; };
  struct Case {
    const char* name;
    std::string opens, keys, seen, after;
  } cases[] = {
      {"Escape closes About", opening(kAboutBox, QZ_ABOUT_ITEM), QZ_STEP("key Escape"), closed(kAboutBox), ""},
      // Closed by Escape once, then opened again from the menu.
      {"Escape closes the Tip of the Day again",
       opening(kTipBox, QZ_TIP_ITEM) + QZ_STEP("key Escape") + closed(kTipBox) + "\n" + QZ_TIP_ITEM +
           "waitForRegionChange " + kTipBox + " before.png; steady\n",
       QZ_STEP("key Escape"), closed(kTipBox), ""},
      {"one Escape from Scale's width field cancels",
       std::string("region ") + kPicture + " picture.png\n" + opening(kScaleBox, QZ_SCALE_ITEM),
       "typeIntoField 740 421 200; xdotool key Escape; steady\n",
       closed(kScaleBox) + " && waitForRegion " + kPicture + " picture.png", ""},
      // OK is the default: Tab rings OK, Tab again Cancel, and Return presses Cancel.
      {"Tab shows the focus in a message box and Return presses that button",
       QZ_TURN_ITEM + opening(kQuestionBox, QZ_REVERT_ITEM),
       std::string("region ") + kQuestionBox + " asked.png; xdotool key Tab; waitForRegionChange " + kQuestionBox +
           " asked.png && echo ringed > ring.txt; region " + kQuestionBox +
           " one.png; xdotool key Tab; waitForRegionChange " + kQuestionBox + " one.png; xdotool key Return; steady\n",
       closed(kQuestionBox) + " && [ -s ring.txt ] && [ \"$(redSize)\" = 300x200 ]", QZ_STEP("key ctrl+z")},
      {"Return from Scale's width field scales to what was typed", opening(kScaleBox, QZ_SCALE_ITEM),
       "typeIntoField 740 421 200; xdotool key Return; steady\n",
       closed(kScaleBox) + " && [ \"$(redSize)\" = 100x300 ]", ""},
      {"Return in Load Image's File field loads the file",
       "region 100x100+400+300 before.png; xdotool key ctrl+o; waitForRegionChange 100x100+400+300 before.png; "
       "steady\n",
       "xdotool mousemove 200 453 click 1 type green.png; xdotool key Return; steady\n",
       "waitForColour 00FF00 20000", ""},
      {"Return in New Image's width field makes the picture",
       "region 150x250+715+370 before.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 before.png; "
       "steady\n",
       "typeIntoField 830 416 150; xdotool key Return; steady\n", "waitForColour FFFFFF 20000", ""},
  };
  script << startLines("FF0000") << redSize;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    script << c.opens << c.keys << "if " << c.seen << "; then echo seen; else echo missed; fi > seen-" << i
           << ".txt\n" << c.after;
  }
  script << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 540));
  const std::string err = contents("err.log");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(contents("seen-" + std::to_string(i) + ".txt"), "seen\n") << cases[i].name << "\n" << err;
  expectCleanStop(err);
}

}  // namespace
