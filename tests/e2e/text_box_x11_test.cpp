#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

constexpr const char* kInk = "#64B1FF";  // the colour text is painted in at first
constexpr const char* kLeftOutFrame = "#E00000";  // the frame of a box holding more than it shows

#define QZ_TEXT_TOOL 241, 44
#define QZ_FREEHAND_TOOL 74, 44
// The text tool's "New Text Box" choice in the Tool page.
#define QZ_NEW_TEXT_BOX QZ_STEP("mousemove 97 110 click 1")

// File > New (640 x 480) and the text tool.
std::string newPictureWithTextTool() { return qztest::newPictureLines() + QZ_CHOOSE_TOOL(QZ_TEXT_TOOL); }

// Under a virtual X server: File > New (640 x 480), the text tool at its
// size of 100, a click near the picture's top left and "The quick brown
// fox." typed. The box grows with the text and wraps it, so the last word
// shows on the second line, in the current colour.
TEST_F(ProgramRunOnX11, AClickedTextBoxShowsAllItsTypedText) {
  // Where "fox." goes on the screen: the second line's right half.
  const std::string lastWord = "150x70+615+230";
  script << startLines("608CFF", {}, "") << newPictureWithTextTool() << "region " << lastWord
         << " empty.png\n"
         // The keys go to the window under the pointer: it stays over the box.
         << "xdotool mousemove 317 112 click 1 type --delay 60 'The quick brown fox.'\n"
         << "waitForRegionChange " << lastWord
         << " empty.png\n"
         // Another tool takes the caret and the box's handles away.
         << QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL) << "region " << lastWord << " word.png\n"
         << "convert word.png -fill black +opaque '#64B1FF' -fill white -opaque '#64B1FF' "
            "-format '%[fx:round(mean*w*h)]' info: > ink.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_GT(number("ink.txt"), 1000) << "the last word does not show\n" << err;
  expectCleanStop(err);
}

// A clicked box at the text tool's size of 100 holds the descenders of its
// last line, also once another tool is chosen: the "g" reaches below the
// line's 100 pixels. The tool then edits that box; "New Text Box" in the
// Tool page makes the next click a box of its own.
TEST_F(ProgramRunOnX11, ATextBoxShowsItsDescendersAndNewTextBoxMakesTheNext) {
  // Where the first box's "gg" lie above the baseline, and the strip under
  // its first 100 rows that only descenders reach; the second box's text.
  const std::string firstWord = "120x50+317+140", descenders = "120x10+317+213", secondWord = "120x50+317+340";
  script << startLines("608CFF", {}, "") << newPictureWithTextTool() << "region " << firstWord << " empty.png\n"
         << "xdotool mousemove 317 112 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << firstWord << " empty.png\n"
         << QZ_NEW_TEXT_BOX << "region " << secondWord << " empty2.png\n"
         << "xdotool mousemove 317 312 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << secondWord << " empty2.png\n"
         << QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL) << "shot boxes.xwd\n" << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  const std::string shot = dir.file("boxes.xwd");
  EXPECT_GT(colourCount(shot, kInk, descenders), 50) << "the descenders are cut off\n" << err;
  EXPECT_GT(colourCount(shot, kInk, secondWord), 500) << "no second box\n" << err;
  expectCleanStop(err);
}

// Where the pointer rests while "abc" is typed into a text box on the
// current picture: the program started on `picture` (none: File > New
// makes the only one), then File > New, the text tool and `steps`.
struct RestingPointerCase {
  const char* name;
  const char* picture;
  const char* colour;  // what shows once it started
  const char* steps;
  const char* rest;
  const char* window;  // the picture's part of the screen
};

const RestingPointerCase kRestingPointerCases[] = {
    {"OffTheWindows", "", "608CFF", "", "1500 900", "640x480+300+94"},
    // The new picture opens down and right of the photo; a click on the
    // photo's title brings the photo back over it, the new picture's right
    // edge still showing beside it.
    {"OverAnotherPicture", "photo.png", "0000FF", QZ_STEP("mousemove 500 78 click 1"), "707 250",
     "400x300+300+94"},
};

class RestingPointerOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<RestingPointerCase> {};

// Under a virtual X server: the text tool, a click on the picture and "abc"
// typed with the pointer resting off its window (the keys stay with the
// picture). The letters show as they are typed and the box grows round
// them, its frame not red.
TEST_P(RestingPointerOnX11, TypedTextShowsAsItIsTyped) {
  const RestingPointerCase& c = GetParam();
  const std::string word = "160x50+317+140";
  script << startLines(c.colour, {}, c.picture) << newPictureWithTextTool() << c.steps << "region " << word
         << " empty.png\n"
         << "xdotool mousemove 317 112 click 1 mousemove " << c.rest << "; steady\n"
         << "xdotool type --delay 60 'abc'; waitForRegionChange " << word << " empty.png; steady; shot typed.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  const std::string shot = dir.file("typed.xwd");
  EXPECT_GT(colourCount(shot, kInk, word), 1000) << "the letters do not show\n" << err;
  EXPECT_EQ(colourCount(shot, kLeftOutFrame, c.window), 0) << "the box did not grow round its text\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, RestingPointerOnX11, testing::ValuesIn(kRestingPointerCases),
                         [](const testing::TestParamInfo<RestingPointerCase>& info) { return info.param.name; });

// How a text box is undone: Ctrl+Z with the pointer resting over the
// picture, or the tool bar's undo button.
struct UndoCase {
  const char* name;
  const char* steps;
};

const UndoCase kUndoCases[] = {
    {"CtrlZ", "xdotool key ctrl+z\n"},
    {"UndoButton", "xdotool mousemove 698 55 click 1 mousemove 1500 900\n"},
};

class UndoneTextBoxOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<UndoCase> {};

// Under a virtual X server: File > New, the text tool, a click and "gg"
// typed, then the box undone. Its letters and its frame go; a click
// elsewhere and "gg" typed make a new box that shows them, and Redo then
// keeps it and brings nothing back: the undone box left the redo list
// when the new one was made.
TEST_P(UndoneTextBoxOnX11, TypingAfterUndoMakesANewBox) {
  // Where the first box's "gg" lies and the box with its handles; the second box's "gg".
  const std::string firstWord = "120x50+317+140", firstBox = "200x180+300+94", secondWord = "120x50+317+340";
  script << startLines("608CFF", {}, "") << newPictureWithTextTool() << "region " << firstWord << " empty.png\n"
         << "region " << secondWord << " empty2.png\n"
         << "xdotool mousemove 317 112 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << firstWord << " empty.png; steady; shot typed.xwd\n"
         << GetParam().steps << "waitForRegion " << firstWord << " empty.png; steady; shot undone.xwd\n"
         << "xdotool mousemove 317 312 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << secondWord << " empty2.png; steady; shot second.xwd\n"
         << QZ_REDO_BUTTON << "steady; shot redone.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  ASSERT_GT(colourCount(dir.file("typed.xwd"), kInk, firstWord), 500) << "no first box\n" << err;
  EXPECT_EQ(colourCount(dir.file("undone.xwd"), "#000000", firstBox), 0) << "the undone box's frame stays\n" << err;
  EXPECT_GT(colourCount(dir.file("second.xwd"), kInk, secondWord), 500) << "no new box\n" << err;
  EXPECT_GT(colourCount(dir.file("redone.xwd"), kInk, secondWord), 500) << "Redo lost the new box\n" << err;
  EXPECT_EQ(colourCount(dir.file("redone.xwd"), kInk, firstWord), 0) << "Redo brought the undone box back\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, UndoneTextBoxOnX11, testing::ValuesIn(kUndoCases),
                         [](const testing::TestParamInfo<UndoCase>& info) { return info.param.name; });

// What takes the picture of a box being edited away, or makes another
// picture the current one.
struct NextPictureCase {
  const char* name;
  const char* steps;
  bool newPicture;  // File > New then makes the next picture
};

// File > Close, Close All or Revert asks before the box's text is lost; its OK.
#define QZ_QUESTION_OK QZ_STEP("mousemove 758 539 click 1")

const NextPictureCase kNextPictureCases[] = {
    {"Closed", QZ_FILE_ITEM(273) QZ_QUESTION_OK, true},
    {"ClosedWithAll", QZ_FILE_ITEM(293) QZ_QUESTION_OK, true},
    // The file read again opens in a window of its own, down and right of the first's.
    {"Reverted", QZ_FILE_ITEM(171) QZ_QUESTION_OK, false},
    // The new picture opens down and right of the first, which stays open.
    {"LeftForAnother", "", true},
};

class NextPictureOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<NextPictureCase> {};

// Under a virtual X server (1600x1000): a box made with the text tool on
// the photo and "gg" typed into it; once that picture is closed, reverted
// or left for a new one, a click with the text tool on the next picture and
// "gg" typed make a box there that shows the text.
TEST_P(NextPictureOnX11, TheTextToolMakesANewBoxOnTheNextPicture) {
  const NextPictureCase& c = GetParam();
  // Where the first box's "gg" shows above its baseline; where the next
  // picture is clicked (inside it wherever it opened), and the 100 pixels
  // high "gg" from there on.
  const std::string firstWord = "120x50+317+140", click = "340 140", word = "120x100+340+140";
  script << startLines("0000FF") << QZ_CHOOSE_TOOL(QZ_TEXT_TOOL) << "region " << firstWord << " empty.png\n"
         << "xdotool mousemove 317 112 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << firstWord << " empty.png; shot first.xwd\n"
         << c.steps;
  if (c.newPicture) script << qztest::newPictureLines();
  script << "shot next.xwd\nxdotool mousemove " << click << " click 1 type --delay 60 'gg'\n"
         << "waitForChange next.xwd 2000; steady; shot typed.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  ASSERT_GT(colourCount(dir.file("first.xwd"), kInk, firstWord), 500) << "no first box\n" << err;
  EXPECT_GT(colourCount(dir.file("typed.xwd"), kInk, word), 1000) << "no text on the next picture\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, NextPictureOnX11, testing::ValuesIn(kNextPictureCases),
                         [](const testing::TestParamInfo<NextPictureCase>& info) { return info.param.name; });

// Under a virtual X server: a box made with the text tool on the photo and
// "gg" typed, File > New, then a click on the photo's title brings it back.
// The tool makes a new box now, and the photo shows its text without the
// old box's frame and handles.
TEST_F(ProgramRunOnX11, APictureComingBackShowsNoHandlesOfItsOldBox) {
  const std::string word = "120x50+317+140", box = "200x180+300+94";
  script << startLines("0000FF") << QZ_CHOOSE_TOOL(QZ_TEXT_TOOL) << "region " << word << " empty.png\n"
         << "xdotool mousemove 317 112 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << word << " empty.png; steady; shot typed.xwd\n"
         << qztest::newPictureLines() << QZ_STEP("mousemove 500 78 click 1") << "shot back.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  ASSERT_GT(colourCount(dir.file("typed.xwd"), "#000000", box), 0) << "no handles shown while typing\n" << err;
  EXPECT_GT(colourCount(dir.file("back.xwd"), kInk, word), 500) << "the text is gone\n" << err;
  EXPECT_EQ(colourCount(dir.file("back.xwd"), "#000000", box), 0) << "the old box's handles show\n" << err;
  expectCleanStop(err);
}

}  // namespace

namespace {

using qztest::ProgramRunOnX11;

// The undo button's history pop-up held open, and released over its last
// line, which discards the whole undo list.
#define QZ_DISCARD_UNDO_LIST QZ_HOLD_AND_RELEASE(720, 55, "100x60+710+65", "765", "108")

// Under a virtual X server: File > New, the text tool, a click and "gg"
// typed, then the whole undo list discarded from the undo button's history
// pop-up. The text stays on the picture, but the box is gone with the list:
// its frame and handles go, and a click elsewhere and "gg" typed make a new
// box that shows them.
TEST_F(ProgramRunOnX11, TypingAfterTheUndoListIsDiscardedMakesANewBox) {
  const std::string firstWord = "120x50+317+140", firstBox = "200x180+300+94", secondWord = "120x50+317+340";
  script << startLines("608CFF", {}, "") << newPictureWithTextTool() << "region " << firstWord << " empty.png\n"
         << "region " << secondWord << " empty2.png\n"
         << "xdotool mousemove 317 112 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << firstWord << " empty.png; steady; shot typed.xwd\n"
         << QZ_DISCARD_UNDO_LIST << "steady; shot discarded.xwd\n"
         << "xdotool mousemove 317 312 click 1 type --delay 60 'gg'\n"
         << "waitForRegionChange " << secondWord << " empty2.png; steady; shot second.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  ASSERT_GT(colourCount(dir.file("typed.xwd"), "#000000", firstBox), 0) << "no handles shown while typing\n" << err;
  EXPECT_GT(colourCount(dir.file("discarded.xwd"), kInk, firstWord), 500) << "the text is gone\n" << err;
  EXPECT_EQ(colourCount(dir.file("discarded.xwd"), "#000000", firstBox), 0) << "the box's handles stay\n" << err;
  EXPECT_GT(colourCount(dir.file("second.xwd"), kInk, secondWord), 500) << "no new box\n" << err;
  expectCleanStop(err);
}

}  // namespace
