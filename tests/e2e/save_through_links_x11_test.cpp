// Whole-program cases under a virtual X server (1600x1000): a picture
// opened by a name that is a symbolic link, or that has a second hard link,
// painted on and saved with Ctrl+S, reaches the user's file and leaves the
// names as they were; a read-only file of the user's own, in a folder they
// may write, is refused with the box every save without permission shows,
// and keeps its bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// A stroke across the red half of the picture.
#define QZ_STROKE_ON_RED QZ_STROKE(310, 110, 480, 225)

TEST_F(ProgramRunOnX11, CtrlSWritesThroughALinkAndKeepsHardLinksOneFile) {
  struct Case {
    const char* name;
    const char* made;     // shell lines making the names from photo.png
    const char* opened;   // the name the program is started on
    const char* changed;  // a name that must show the stroke after the save
    const char* kept;     // a shell test that the names stand as they were made
  };
  const Case cases[] = {
      {"a link", "mkdir pics && cp photo.png pics/target.png && ln -s pics/target.png link.png", "link.png",
       "pics/target.png", "[ -L link.png ] && [ \"$(readlink link.png)\" = pics/target.png ]"},
      {"a second hard link", "cp photo.png pic.png && ln pic.png twin.png", "pic.png", "twin.png",
       "[ $(stat -c %i pic.png) = $(stat -c %i twin.png) ] && [ $(stat -c %h pic.png) = 2 ]"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string caseState = dir.file("state-" + std::to_string(index++));
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    ASSERT_EQ(std::system(("cd '" + dir.path() + "' && " + c.made).c_str()), 0);
    script << qztest::programStartLines(program, caseState, dir.path(), c.opened, "0000FF") << QZ_STROKE_ON_RED
           << "xdotool key ctrl+s; steady\n"
           << "compare -metric AE photo.png " << c.changed << " null: 2> changed.txt\n"
           << "(" << c.kept << ") && echo kept > kept.txt\n"
           << qztest::stopLines(10, "exit.rc");
    std::remove(dir.file("kept.txt").c_str());
    ASSERT_TRUE(run("1600x1000", 360));
    const std::string err = contents("err.log");
    EXPECT_GT(number("changed.txt"), 500) << "the stroke did not reach " << c.changed << "\n" << err;
    EXPECT_EQ(contents("kept.txt"), "kept\n") << "the names were changed";
    expectCleanStop(err);
  }
}

// The program runs as a user whom permissions bind (root is not refused):
// their own picture, made read-only, in their own folder.
TEST_F(ProgramRunOnX11, CtrlSOfAReadOnlyFileSaysThereIsNoPermissionAndLeavesItAlone) {
  ASSERT_EQ(std::system(("chmod 755 '" + dir.path() + "'").c_str()), 0);  // the user reaches their folder
  const std::string mine = dir.file("mine"), picture = mine + "/pic.png";
  ASSERT_EQ(std::system(("mkdir '" + mine + "' && cp '" + photo + "' '" + picture + "'").c_str()), 0);
  std::string asUser = program;
  if (geteuid() == 0) {
    if (!qztest::haveTool("setpriv")) GTEST_SKIP() << "setpriv is not installed";
    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + mine + "'").c_str()), 0);
    asUser = dir.file("as-nobody.sh");
    std::ofstream(asUser) << "#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups '" << program
                          << "' \"$@\"\n";
    ASSERT_EQ(std::system(("chmod 755 '" + asUser + "'").c_str()), 0);
  }
  ASSERT_EQ(std::system(("chmod 444 '" + picture + "'").c_str()), 0);
  const std::string old = contents("mine/pic.png");
  const std::string userState = dir.file("state-user");
  ASSERT_TRUE(qztest::makeQuietState(userState));
  script << qztest::programStartLines(asUser, userState, dir.path(), "mine/pic.png", "0000FF", "HOME='" + mine + "'")
         << QZ_STROKE_ON_RED << "shot before.xwd; xdotool key ctrl+s; changed before.xwd box.xwd; steady\n"
         << qztest::stopLines(10, "exit.rc");
  // The state folder, with what making the script put in it, is the user's.
  if (geteuid() == 0) {
    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + userState + "'").c_str()), 0);
  }
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_NE(err.find("Image File Error (not answered): Cannot save \"" + picture +
                     "\".\nThe file cannot be opened.\nYou do not have permission to write there.\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(contents("mine/pic.png") == old) << "the read-only file was replaced";
  expectCleanStop(err);
}

}  // namespace
