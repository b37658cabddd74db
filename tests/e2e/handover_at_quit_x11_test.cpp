#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The question mark of the question boxes: a box shows while it does.
constexpr const char* kQuestionIcon = "1E64B4";
constexpr const char* kOtherColour = "00FF00";

// Under a virtual X server: File > Quit's question, and a start on another
// picture with the same state folder close to the answer. The start's
// picture is never lost with the program that ends: answered OK, that
// program ends and the start becomes a program of its own showing the
// picture; answered Cancel, the program goes on and shows it.
TEST_F(ProgramRunOnX11, AFileStartedAsTheQuitQuestionIsAnsweredIsNeverLost) {
  ASSERT_EQ(std::system(("convert -size 300x200 xc:'#" + std::string(kOtherColour) + "' '" + dir.file("other.png") +
                         "'")
                            .c_str()),
            0);
  struct Case {
    const char* name;
    bool startedWhileAsked;  // else after the answer
    const char* delay;       // seconds between the one and the other
    const char* answer;
  };
  const Case cases[] = {
      {"started 0 s after OK", false, "0", "Return"},
      {"started 0.04 s after OK", false, "0.04", "Return"},
      {"started 0.08 s after OK", false, "0.08", "Return"},
      {"started while asked, then OK", true, "1", "Return"},
      {"started while asked, then Cancel", true, "1", "Escape"},
  };
  const std::string start = "'" + program + "' other.png 2>other.err & S=$!\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ends = std::string(c.answer) == "Return";
    const std::string caseState = dir.file(std::string("state-") + std::to_string(&c - cases));
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "FF0000")
           // File > Quit.
           << "xdotool mousemove 18 9 click 1; steady\n"
           << "xdotool mousemove 30 400 click 1 mousemove 1500 900\n"
           << "waitForColour " << kQuestionIcon << " 500 && echo 1 > asked.txt\n";
    if (c.startedWhileAsked)
      script << start << "sleep " << c.delay << "; xdotool key " << c.answer << "\n";
    else
      script << "xdotool key " << c.answer << "; sleep " << c.delay << "; " << start;
    if (ends) {
      // The program asked ends; the start runs on as the program showing its picture.
      script << "(sleep 30; if kill -0 $P 2>/dev/null; then " << qztest::stacksCommand("stacks.txt")
             << "; kill -KILL $P; fi) & W=$!\n"
             << "wait $P; echo $? > first.rc; kill $W 2>/dev/null\n"
             << "waitForColour " << kOtherColour << " 1000 && echo 1 > shown.txt\n"
             << "P=$S\n";
    } else {
      // The start hands its picture over and ends; the program asked shows it.
      script << "wait $S; echo $? > first.rc\n"
             << "waitForColour " << kOtherColour << " 1000 && echo 1 > shown.txt\n";
    }
    script << qztest::stopLines(10, "exit.rc");
    for (const char* file : {"asked.txt", "shown.txt", "first.rc"}) std::remove(dir.file(file).c_str());
    ASSERT_TRUE(run());
    const std::string err = contents("err.log") + contents("other.err");
    ASSERT_EQ(contents("asked.txt"), "1\n") << "the quit question did not show\n" << err;
    EXPECT_EQ(contents("first.rc"), "0\n") << (ends ? "the program asked did not end\n" : "the start failed\n")
                                           << err << contents("stacks.txt");
    EXPECT_EQ(contents("shown.txt"), "1\n") << "the started picture was lost\n" << err;
    expectCleanStop(err);
  }
}

}  // namespace
