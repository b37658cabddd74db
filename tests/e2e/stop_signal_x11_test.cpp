#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, a requester open (the batch window from the
// File menu, New Image from its key, the file requester): a TERM ends the
// program cleanly within 5 seconds; the requester is answered as cancelled.
TEST_F(ProgramRunOnX11, TermEndsTheProgramWhileARequesterIsOpen) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  struct Case {
    const char* name;
    const char* open;  // xdotool steps that open the requester
  };
  const Case cases[] = {
      {"batch window", "xdotool mousemove 18 9 click 1; waitForChange before.xwd 500 && xdotool mousemove 60 320 click 1"},
      {"new image", "xdotool key ctrl+n"},
      {"file requester", "xdotool key ctrl+o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string caseState = dir.file(std::string("state-") + c.name);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    for (const char* old : {"shown.txt", "exit.rc", "err.log", "stacks.txt"}) std::remove(dir.file(old).c_str());
    // How many pixels the requester changed: it must have opened.
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "00FF00") << "shot before.xwd\n"
           << c.open << "\n"
           << "waitForChange before.xwd 5000; cp change.xwd after.xwd\n"
           << "compare -metric AE before.xwd after.xwd null: 2> shown.txt\n"
           << qztest::stopLines(5, "exit.rc");
    ASSERT_TRUE(run("1024x768"));
    const std::string err = contents("err.log");
    EXPECT_GT(number("shown.txt"), 5000) << "no requester showed";
    EXPECT_EQ(contents("exit.rc"), "0\n") << "137: still running 5 s after the TERM\n" << err << contents("stacks.txt");
  }
}

}  // namespace
