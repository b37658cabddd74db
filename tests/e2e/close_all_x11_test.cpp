#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/gated_program.h"
#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;
using qztest::kQuestionIcon;
using qztest::kQuestionText;

// Where the pictures' windows stand, right of the panel column.
constexpr const char* kPictures = "900x600+300+60";
// A part of the red picture's caption, the first window's, that the later ones leave uncovered.
constexpr const char* kRedCaption = "310 81";

// The pictures opened: red, green and yellow, 300x200 each.
constexpr const char* kColours[] = {"FF0000", "00FF00", "FFFF00"};

class CloseAllOnX11 : public ProgramRunOnX11 {
 protected:
  void SetUp() override {
    ProgramRunOnX11::SetUp();
    for (const char* colour : kColours)
      ASSERT_EQ(std::system(("convert -size 300x200 xc:'#" + std::string(colour) + "' '" + dir.file(colour) +
                             ".png'")
                                .c_str()),
                0);
  }
  // The script's lines that start the program on a state folder of the
  // case's own and open the three pictures in turn, `onEach` done to each
  // but the last as it shows.
  void openThree(const std::string& caseName, const char* onEach) {
    const std::string caseState = dir.file("state-" + caseName);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "FF0000.png", "FF0000") << onEach;
    for (const char* colour : {kColours[1], kColours[2]})
      script << "'" << program << "' " << colour << ".png 2>>handover.log\n"
             << "waitForColour " << colour << " 1000; xdotool mousemove 1500 900; steady\n"
             << (colour == kColours[1] ? onEach : "");
  }
};

// Under a virtual X server: a red, a green and a yellow picture opened in
// turn, the first two turned a quarter (changes not saved). File > Close
// All asks about the red one and then the green one, each by name: a
// picture answered OK (Return) is closed, and Cancel (Escape) keeps the one
// it was given for and the yellow one after it; OK to both closes all three.
// With the red one current (its caption clicked), closing it hands the keys
// on behind the green one's question, which still takes them: Return and
// Escape answer it without a click.
TEST_F(CloseAllOnX11, CloseAllClosesEachPictureLetGoAndStopsAtCancel) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // the keys for the questions, in turn
    bool shown[3];                     // each picture still shown after them
    bool redCurrent;                   // the red picture's caption clicked first
  };
  const Case cases[] = {
      {"OK, then Cancel", {"Return", "Escape"}, {false, true, true}, false},
      {"OK to both", {"Return", "Return"}, {false, false, false}, false},
      {"the red one current: OK, then Cancel", {"Return", "Escape"}, {false, true, true}, true},
      {"the red one current: OK to both", {"Return", "Return"}, {false, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(openThree(std::to_string(&c - cases), QZ_TURN_ITEM));
    if (c.redCurrent)
      script << "xdotool mousemove " << kRedCaption << " click 1 mousemove 1500 900; steady\n";
    script << "xdotool mousemove 18 9 click 1; steady\n"
           << "xdotool mousemove 46 292 click 1 mousemove 1500 900\n";  // Close All
    // Each answer waits for its box, and for that box to go (or give way to the next).
    for (size_t i = 0; i < c.answers.size(); ++i)
      script << "waitForColour " << kQuestionIcon << " 500 && echo " << i + 1 << " > asked.txt; region "
             << kQuestionText << " question.png; xdotool key " << c.answers[i] << "; waitForRegionChange "
             << kQuestionText << " question.png\n";
    // A picture closed leaves the screen; one kept is there all along.
    for (int p = 0; p < 3; ++p)
      if (!c.shown[p])
        script << "i=0; while shot end.xwd && [ \"$(countColour end.xwd " << kColours[p]
               << ")\" != 0 ] && [ $i -lt 120 ]; do sleep 0.25; i=$((i+1)); done\n";
    script << "steady; shot end.xwd\n";
    for (const char* colour : kColours) script << "countColour end.xwd " << colour << " > " << colour << ".txt\n";
    // A kept picture with changes has the first stop ask about it; the second one ends the program.
    script << "kill -TERM $P; i=0; while kill -0 $P 2>/dev/null && ! grep -qx 'quit question' /proc/$P/task/*/comm "
              "2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
           << qztest::stopLines(10, "exit.rc");
    std::remove(dir.file("asked.txt").c_str());
    ASSERT_TRUE(run());
    const std::string err = contents("err.log");
    EXPECT_EQ(contents("asked.txt"), std::to_string(c.answers.size()) + "\n") << "a question did not show\n" << err;
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(kColours[p]);
      if (c.shown[p])
        EXPECT_GT(number(std::string(kColours[p]) + ".txt"), 1000) << "the picture was closed\n" << err;
      else
        EXPECT_EQ(number(std::string(kColours[p]) + ".txt"), 0) << "the picture is still open\n" << err;
    }
    expectCleanStop(err);
  }
}

// What the user does while the picture's save is held, and whether the
// picture is to leave the screen once the write goes on.
struct WhileSavingCase {
  const char* name;
  const char* steps;
  bool closes;
};

void PrintTo(const WhileSavingCase& c, std::ostream* out) { *out << c.name; }

const WhileSavingCase kWhileSavingCases[] = {
    {"CloseAll", QZ_FILE_ITEM(293), true},
    {"FileClose", QZ_FILE_ITEM(273), true},
    // The turned picture's window, 300 wide, has its close box here.
    {"TheCloseBox", QZ_STEP("mousemove 590 81 click 1"), true},
    // Once saved, nothing is unsaved: the quit question comes, and the stop dismisses it.
    {"FileQuit", QZ_FILE_ITEM(400), false},
};

class WhileSavingOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<WhileSavingCase> {};

// Under a virtual X server: a picture turned (changes not saved) and saved
// (Ctrl+S), the save held half way (a stand-in for a slow disk holds one of
// its writes), and meanwhile File > Close All, File > Close, the picture's
// close box or File > Quit. The picture being saved counts as saved once
// the save is done: nothing asks about losing its changes, neither while
// the save is held nor after; once the write goes on, a picture closed
// leaves the screen, and its file holds the turned picture, whole.
TEST_P(WhileSavingOnX11, NothingAsksAboutAPictureWhoseSaveIsUnderWay) {
  const WhileSavingCase& c = GetParam();
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.ppm")));
  ASSERT_TRUE(qztest::makeGatedProgram(dir));
  script << qztest::programStartLines(dir.file("gated.sh"), state, dir.path(), "photo.ppm", "FF0000",
                                      "HOME='" + dir.path() + "'")
         << "convert photo.ppm -rotate 90 turned.ppm\n"
         << QZ_TURN_ITEM
         // The save's progress shows: it is held half way.
         << "xdotool key ctrl+s; waitForColour 3CB4FF 200 && echo 1 > held.txt\n"
         << c.steps << "sleep 1; steady\n"
         << "shot during.xwd; countColour during.xwd " << kQuestionIcon << " > asked-during.txt\n"
         // The write goes on; a picture closed leaves the screen.
         << "timeout 10 sh -c 'echo go > gate'\n";
  if (c.closes)
    script << "i=0; while shot end.xwd && [ \"$(countColour end.xwd FF0000)\" != 0 ] && [ $i -lt 120 ]; do sleep 0.25; "
              "i=$((i+1)); done\n";
  else
    script << "waitForColour " << kQuestionIcon << " 500\n";
  script << "steady; shot end.xwd; countColour end.xwd " << kQuestionIcon << " > asked-after.txt\n"
         << "countColour end.xwd FF0000 > red.txt\n"
         << "i=0; while [ ! -s photo.ppm ] && [ $i -lt 120 ]; do sleep 0.25; i=$((i+1)); done\n"
         << "identify -format '%wx%h' photo.ppm > size.txt; compare -metric AE turned.ppm photo.ppm null: 2> same.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  ASSERT_EQ(contents("held.txt"), "1\n") << "no save was under way\n" << err;
  EXPECT_LT(number("asked-during.txt"), 500) << "a question asked while the save was held\n" << err;
  // A question still up at the stop is kept on stderr.
  EXPECT_EQ(err.find("not saved"), std::string::npos) << "asked about losing the changes\n" << err;
  if (c.closes) {
    EXPECT_LT(number("asked-after.txt"), 500) << "a question asked after the save\n" << err;
    EXPECT_EQ(number("red.txt"), 0) << "the picture was not closed\n" << err;
  }
  EXPECT_EQ(contents("size.txt"), "300x400") << "the saved file is not the turned picture, or not whole";
  EXPECT_EQ(contents("same.txt"), "0") << "the saved picture differs";
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, WhileSavingOnX11, testing::ValuesIn(kWhileSavingCases),
                         [](const testing::TestParamInfo<WhileSavingCase>& info) { return info.param.name; });

// Under a virtual X server: a red, a green and a yellow picture opened in
// turn, then a brush (Pencil, from the Media page's preset pop-up), a colour
// (a swatch of the Colour page's palette) and a mode (Negative) chosen.
// Choices alone change no picture: File > Close All closes all three and
// asks nothing (the close question's preference is off). A stroke after
// them on the yellow picture is a change: Close All asks about that one
// alone, and OK (Return) closes it with the others.
TEST_F(CloseAllOnX11, CloseAllAsksNothingAfterBrushColourAndModeChoices) {
  struct Case {
    const char* name;
    const char* after;  // the steps after the choices
    const char* asked;  // how many questions Close All put
  };
  const Case cases[] = {
      {"choices alone", "", "0"},
      {"a stroke after them", QZ_STROKE(400, 200, 600, 300), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(openThree("choices-" + std::to_string(&c - cases), ""));
    script << QZ_STEP("mousemove 10 390 click 1")                                           // the Media page
           << QZ_HOLD_AND_RELEASE(155, 116, "100x100+180+100", "258", "162") << "steady\n"  // Pencil
           << QZ_STEP("mousemove 10 470 click 1")                                           // the Colour page
           << QZ_STEP("mousemove 40 420 click 1")                                           // a swatch
           << QZ_CHOOSE_MODE(QZ_NEGATIVE) << "steady\n"
           << c.after << "xdotool mousemove 18 9 click 1; steady\n"
           << "xdotool mousemove 46 292 click 1 mousemove 1500 900\n"  // Close All
           // Each question is answered OK and counted, until no picture is left.
           << "n=0; i=0; while [ $i -lt 240 ]; do shot now.xwd; "
              "if [ \"$(countColour now.xwd " << kQuestionIcon << ")\" -ge 500 ]; then n=$((n+1)); region "
           << kQuestionText << " question.png; xdotool key Return; waitForRegionChange " << kQuestionText
           << " question.png; continue; fi; left=0; for colour in " << kColours[0] << " " << kColours[1] << " "
           << kColours[2] << "; do left=$((left + $(countColour now.xwd $colour " << kPictures
           << "))); done; "
              "[ $left = 0 ] && break; sleep 0.25; i=$((i+1)); done; echo $n > asked.txt; echo $left > left.txt\n"
           << qztest::stopLines(10, "exit.rc");
    ASSERT_TRUE(run());
    const std::string err = contents("err.log");
    EXPECT_EQ(contents("asked.txt"), std::string(c.asked) + "\n") << err;
    EXPECT_EQ(contents("left.txt"), "0\n") << "a picture was not closed\n" << err;
    expectCleanStop(err);
  }
}

}  // namespace
