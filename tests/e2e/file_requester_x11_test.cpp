#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

// File > Save As on the screen's File menu.
#define QZ_SAVE_AS "xdotool mousemove 17 9 click 1; steady\n" QZ_STEP("mousemove 50 112 click 1")

namespace {

// Under a virtual X server (1600x1000): File > Save As chosen a second time
// while its requester is open brings that one to the front, so one Escape
// leaves no requester on the screen; so too while the format is being
// asked for first, as the preferences have it when they come.
TEST(ProgramOnX11, ASecondSaveAsBringsTheOpenRequesterForward) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  struct Case {
    const char* name;
    bool formatAskedFirst;
    const char* region;  // a part of the requester, over the picture or the desktop
  } cases[] = {{"the file requester", false, "150x100+330+200"},
               {"the format requester", true, "150x100+700+400"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::TempDir dir;
    ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.png")));
    const std::string state = dir.file("state");
    ASSERT_TRUE(qztest::makeQuietState(state, c.formatAskedFirst));
    const std::string part = c.region;
    {
      std::ofstream script(dir.file("run.sh"));
      script << qztest::programStartLines(program, state, dir.path(), "photo.png", "0000FF")
             << "region " << part << " before.png\n"
             << QZ_SAVE_AS << "waitForRegionChange " << part << " before.png\n"
             << "region " << part << " open.png\n"
             << QZ_SAVE_AS << QZ_STEP("key Escape") << "steady\n"
             << "region " << part << " after.png\n"
             << "compare -metric AE before.png open.png null: 2> open.txt\n"
             << "compare -metric AE before.png after.png null: 2> after.txt\n"
             << "xdotool key Escape\n"
             << qztest::stopLines(10, "exit.rc");
    }
    ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000"));
    const std::string err = qztest::fileContents(dir.file("err.log"));
    EXPECT_GT(std::atol(qztest::fileContents(dir.file("open.txt")).c_str()), 100) << "no requester opened\n" << err;
    EXPECT_EQ(qztest::fileContents(dir.file("after.txt")), "0") << "a second requester was left\n" << err;
    EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n")
        << "137: still running 10 s after the TERM\n" << err << qztest::fileContents(dir.file("stacks.txt"));
  }
}

// Under a virtual X server: File > Save As on a picture opened from a
// folder of its own starts in that folder, not the home folder: Return
// there, and OK to the question, write the picture over its own file.
TEST(ProgramOnX11, SaveAsStartsInThePicturesFolder) {
  if (const std::string tool = qztest::missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  qztest::TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  ASSERT_EQ(std::system(("mkdir -p '" + dir.file("pics") + "' '" + dir.file("home") + "'").c_str()), 0);
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("pics/photo.png")));
  ASSERT_EQ(std::system(("cp '" + dir.file("pics/photo.png") + "' '" + dir.file("first.png") + "'").c_str()), 0);
  const std::string state = dir.file("state");
  ASSERT_TRUE(qztest::makeQuietState(state));
  const std::string lists = "150x100+330+200";
  {
    std::ofstream script(dir.file("run.sh"));
    script << qztest::programStartLines(program, state, dir.path(), "pics/photo.png", "0000FF",
                                        "HOME='" + dir.file("home") + "'")
           << "region " << lists << " before.png\n"
           << QZ_SAVE_AS << "waitForRegionChange " << lists << " before.png\n"
           << QZ_STEP("key Return") << QZ_STEP("key Return")
           << qztest::stopLines(10, "exit.rc");
  }
  ASSERT_TRUE(qztest::runUnderVirtualX(dir.file("run.sh"), "1600x1000"));
  const std::string err = qztest::fileContents(dir.file("err.log"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("home/photo.png"))) << "saved in the home folder\n" << err;
  EXPECT_NE(qztest::fileContents(dir.file("pics/photo.png")), qztest::fileContents(dir.file("first.png")))
      << "the picture's own file was not written\n" << err;
  EXPECT_EQ(qztest::fileContents(dir.file("exit.rc")), "0\n")
      << "137: still running 10 s after the TERM\n" << err << qztest::fileContents(dir.file("stacks.txt"));
}

}  // namespace
