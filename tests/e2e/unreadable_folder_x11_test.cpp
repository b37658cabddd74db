// Whole-program case under a virtual X server (1600x1000): File > Open in a
// folder the user may pass through but not list, where the picture in
// front lies. The requester's list says the folder cannot be read instead
// of looking empty. Root reads every folder, so as root the program runs
// as nobody.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The first row of the file requester's list, where it opens on this screen.
constexpr const char* kFileList = "220x16+262+92";

TEST_F(ProgramRunOnX11, AFolderThatCannotBeListedSaysSo) {
  const std::string pics = dir.file("pics");
  ASSERT_EQ(std::system(("mkdir '" + pics + "' && cp '" + photo + "' '" + pics + "/' && chmod 311 '" + pics +
                         "' && chmod 755 '" + dir.path() + "'")
                            .c_str()),
            0);
  const bool root = geteuid() == 0;
  // As nobody the program must be reachable: a build in a folder only root
  // may enter cannot take this case.
  if (root && std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups '" + program +
                           "' --help >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "the program cannot be started as an unprivileged user from " << program;
  // The start line quotes the program: the words before it are quoted alike.
  const std::string asUser = root ? "setpriv' '--reuid=65534' '--regid=65534' '--clear-groups' '" + program : program;
  // The state folder, the hand-over socket's folder in it included, is the user's.
  if (root) script << "chown -R 65534:65534 '" << state << "'\n";
  script << qztest::programStartLines(asUser, state, dir.path(), "pics/photo.png", "0000FF")
         << "region " << kFileList << " before.png; xdotool key ctrl+o; waitForRegionChange " << kFileList
         << " before.png; steady\n"
         << "shot requester.xwd; convert requester.xwd -crop " << kFileList << " +repage list.png\n"
         << "xdotool key Escape; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(colourCount(dir.file("list.png"), "000000"), 30) << "the list shows no word of the folder\n" << err;
  expectCleanStop(err);
}

}  // namespace
