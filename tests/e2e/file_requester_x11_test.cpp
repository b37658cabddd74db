#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/program_run_on_x11.h"

// File > Save As on the screen's File menu.
#define QZ_SAVE_AS "xdotool mousemove 17 9 click 1; steady\n" QZ_STEP("mousemove 50 112 click 1")

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server (1600x1000): File > Save As chosen a second time
// while its requester is open brings that one to the front, so one Escape
// leaves no requester on the screen; so too while the format is being
// asked for first, as the preferences have it when they come.
struct SecondSaveAsCase {
  const char* name;
  bool formatAskedFirst;
  const char* region;  // a part of the requester, over the picture or the desktop
};

class SecondSaveAsOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<SecondSaveAsCase> {
  bool formatAskedFirst() const override { return GetParam().formatAskedFirst; }
};

TEST_P(SecondSaveAsOnX11, BringsTheOpenRequesterForward) {
  const std::string part = GetParam().region;
  script << startLines("0000FF") << "region " << part << " before.png\n"
         << QZ_SAVE_AS << "waitForRegionChange " << part << " before.png\n"
         << "region " << part << " open.png\n"
         << QZ_SAVE_AS << QZ_STEP("key Escape") << "steady\n"
         << "region " << part << " after.png\n"
         << "compare -metric AE before.png open.png null: 2> open.txt\n"
         << "compare -metric AE before.png after.png null: 2> after.txt\n"
         << "xdotool key Escape\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("open.txt"), 100) << "no requester opened\n" << err;
  EXPECT_EQ(contents("after.txt"), "0") << "a second requester was left\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, SecondSaveAsOnX11,
                         testing::Values(SecondSaveAsCase{"TheFileRequester", false, "150x100+330+200"},
                                         SecondSaveAsCase{"TheFormatRequester", true, "150x100+700+400"}),
                         [](const testing::TestParamInfo<SecondSaveAsCase>& info) { return info.param.name; });

// Under a virtual X server: File > Save As on a picture opened from a
// folder of its own starts in that folder, not the home folder: Return
// there, and OK to the question, write the picture over its own file.
TEST_F(ProgramRunOnX11, SaveAsStartsInThePicturesFolder) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir.file("pics") + "' '" + dir.file("home") + "'").c_str()), 0);
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("pics/photo.png")));
  ASSERT_EQ(std::system(("cp '" + dir.file("pics/photo.png") + "' '" + dir.file("first.png") + "'").c_str()), 0);
  const std::string lists = "150x100+330+200";
  script << qztest::programStartLines(program, state, dir.path(), "pics/photo.png", "0000FF",
                                      "HOME='" + dir.file("home") + "'")
         << "region " << lists << " before.png\n"
         << QZ_SAVE_AS << "waitForRegionChange " << lists << " before.png\n"
         << QZ_STEP("key Return") << QZ_STEP("key Return") << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_FALSE(std::filesystem::exists(dir.file("home/photo.png"))) << "saved in the home folder\n" << err;
  EXPECT_NE(contents("pics/photo.png"), contents("first.png")) << "the picture's own file was not written\n" << err;
  expectCleanStop(err);
}

}  // namespace
