#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e/gated_program.h"
#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The question mark of the question boxes: a box shows while it does.
constexpr const char* kQuestionIcon = "1E64B4";

// What the user does while the picture's save is held, and whether the
// picture is to leave the screen once the write goes on.
struct WhileSavingCase {
  const char* name;
  const char* steps;
  bool closes;
};

void PrintTo(const WhileSavingCase& c, std::ostream* out) { *out << c.name; }

const WhileSavingCase kWhileSavingCases[] = {
    {"FileClose", "xdotool mousemove 18 9 click 1; steady\n" QZ_STEP("mousemove 40 273 click 1"), true},
    // The turned picture's window, 300 wide, has its close box here.
    {"TheCloseBox", QZ_STEP("mousemove 590 81 click 1"), true},
    // Once saved, nothing is unsaved: the quit question comes, and the stop dismisses it.
    {"FileQuit", "xdotool mousemove 18 9 click 1; steady\n" QZ_STEP("mousemove 30 400 click 1"), false},
};

class WhileSavingOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<WhileSavingCase> {};

// Under a virtual X server: a picture turned (changes not saved) and saved
// (Ctrl+S), the save held half way (a stand-in for a slow disk holds one of
// its writes), and the picture closed or the program quit meanwhile. The
// picture being saved counts as saved once the save is done: nothing asks
// about losing its changes, neither while the save is held nor after; once
// the write goes on, a picture closed leaves the screen and its file holds
// the turned picture, whole.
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
         << "timeout 10 sh -c 'echo go > gate'\n";
  if (c.closes)
    script << "i=0; while shot end.xwd && [ \"$(countColour end.xwd FF0000)\" != 0 ] && [ $i -lt 120 ]; do sleep 0.25; "
              "i=$((i+1)); done\n";
  else
    script << "waitForColour " << kQuestionIcon << " 500\n";
  script << "steady; shot end.xwd; countColour end.xwd FF0000 > red.txt\n"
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
    EXPECT_EQ(number("red.txt"), 0) << "the picture was not closed\n" << err;
  }
  EXPECT_EQ(contents("size.txt"), "300x400") << "the saved file is not the turned picture, or not whole";
  EXPECT_EQ(contents("same.txt"), "0") << "the saved picture differs";
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, WhileSavingOnX11, testing::ValuesIn(kWhileSavingCases),
                         [](const testing::TestParamInfo<WhileSavingCase>& info) { return info.param.name; });

}  // namespace
