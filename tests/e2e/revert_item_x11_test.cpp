// Whole-program cases under a virtual X server (1600x1000): File > Revert
// has a file to go back to only for a picture that was loaded from or saved
// to one, and the File menu shows it greyed for any other.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

struct RevertItemCase {
  const char* name;
  bool newPicture;  // File > New before the menu opens
  bool greyed;
};

const RevertItemCase kCases[] = {
    {"APictureFromAFileCanBeReverted", false, false},
    {"ANewPictureCannotBeReverted", true, true},
};

// The File menu's Revert line, and the ink of a greyed item.
constexpr const char* kRevertLine = "60x14+20+164";
constexpr const char* kGreyInk = "808080";

class RevertItemOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<RevertItemCase> {};

TEST_P(RevertItemOnX11, TheFileMenuShowsWhetherRevertHasAFile) {
  const RevertItemCase& c = GetParam();
  script << startLines("0000FF") << (c.newPicture ? qztest::newPictureLines() : std::string())
         << "region 80x30+40+310 menu.png; xdotool mousemove 18 9 click 1; waitForRegionChange 80x30+40+310 menu.png; "
            "steady\n"
         << "region " << kRevertLine << " revert.png\n"
         << "xdotool key Escape; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  const long grey = colourCount(dir.file("revert.png"), kGreyInk);
  ASSERT_GE(grey, 0) << err;
  if (c.greyed)
    EXPECT_GT(grey, 20) << "Revert is not greyed for a picture in no file\n" << err;
  else
    EXPECT_EQ(grey, 0) << "Revert is greyed for a picture from a file\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, RevertItemOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RevertItemCase>& info) { return info.param.name; });

// Under a virtual X server: the photo's window where it opened, moved by
// its title bar, zoomed in or made smaller at its corner, a stroke painted
// and File > Revert answered OK. The picture read again from its file
// shows in a window just where the window stood, at its size and zoom,
// alike to the last pixel as the window was before the stroke.
TEST_F(ProgramRunOnX11, RevertKeepsThePictureWindowWhereItStands) {
  // Where the window stands, zoomed in too, and where it would go a cascade step on.
  constexpr const char* kWindowArea = "800x600+270+50";
  struct Case {
    const char* name;
    const char* move;  // what the user does with the window first
  };
  for (const Case& c : {Case{"where it opened", ""},
                        Case{"moved", "xdotool mousemove 450 81 mousedown 1 mousemove 470 90 mousemove 490 101 "
                                      "mouseup 1 mousemove 1500 900; steady\n"},
                        // The tool bar's Zoom In, then the caption gives the window the keys back.
                        Case{"zoomed in", QZ_STEP("mousemove 355 45 click 1") QZ_STEP("mousemove 450 81 click 1")},
                        Case{"made smaller", "xdotool mousemove 700 422 mousedown 1 mousemove 650 390 mousemove 600 "
                                             "352 mouseup 1 mousemove 1500 900; steady\n"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(qztest::writeRedAndBluePhoto(photo));
    const std::string caseState = dir.file(std::string("state-") + c.name);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "FF0000") << c.move
           << "region " << kWindowArea << " before.png\n"
           << QZ_STROKE(380, 180, 560, 300) << "region " << kWindowArea << " painted.png\n"
           << QZ_REVERT_ITEM << QZ_STEP("key Return") << "waitForRegion " << kWindowArea
           << " before.png; echo $? > kept.rc\n"
           << "region " << kWindowArea << " after.png\n"
           << "compare -metric AE before.png painted.png null: 2> painted.txt\n"
           << "compare -metric AE before.png after.png null: 2> after.txt\n"
           << qztest::stopLines(10, "exit.rc");
    ASSERT_TRUE(run());
    const std::string err = contents("err.log");
    EXPECT_GT(number("painted.txt"), 1000) << "no stroke was painted\n" << err;
    EXPECT_EQ(contents("kept.rc"), "0\n") << contents("after.txt") << " pixels differ\n" << err;
    expectCleanStop(err);
  }
}

}  // namespace
