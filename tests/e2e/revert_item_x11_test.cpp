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

}  // namespace
