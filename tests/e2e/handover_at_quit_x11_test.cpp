#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The question mark of the question boxes: a box shows while it does.
constexpr const char* kQuestionIcon = "1E64B4";
constexpr const char* kOtherColour = "00FF00";

// Under a virtual X server: File > Quit's question answered OK, and a
// start on another picture with the same state folder at once or a few
// hundredths of a second later. The program that was asked ends, and the
// start's picture is not lost with it: that start becomes a program of its
// own and shows it.
TEST_F(ProgramRunOnX11, AFileStartedAsTheQuitQuestionIsAnsweredOpensInAProgramOfItsOwn) {
  ASSERT_EQ(std::system(("convert -size 300x200 xc:'#" + std::string(kOtherColour) + "' '" + dir.file("other.png") +
                         "'")
                            .c_str()),
            0);
  // Seconds between the answer and the start.
  for (const char* delay : {"0", "0.04", "0.08"}) {
    SCOPED_TRACE(std::string("started ") + delay + " s after the answer");
    const std::string caseState = dir.file(std::string("state-") + delay);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "FF0000")
           // File > Quit.
           << "xdotool mousemove 18 9 click 1; steady\n"
           << "xdotool mousemove 30 400 click 1 mousemove 1500 900\n"
           << "waitForColour " << kQuestionIcon << " 500 && echo 1 > asked.txt\n"
           << "xdotool key Return; sleep " << delay << "; '" << program << "' other.png 2>other.err & S=$!\n"
           << "(sleep 30; if kill -0 $P 2>/dev/null; then " << qztest::stacksCommand("stacks.txt")
           << "; kill -KILL $P; fi) & W=$!\n"
           << "wait $P; echo $? > quit.rc; kill $W 2>/dev/null\n"
           << "waitForColour " << kOtherColour << " 1000 && echo 1 > shown.txt\n"
           // The start still runs as the program showing its picture.
           << "P=$S\n"
           << qztest::stopLines(10, "exit.rc");
    std::remove(dir.file("asked.txt").c_str());
    std::remove(dir.file("shown.txt").c_str());
    ASSERT_TRUE(run());
    const std::string err = contents("err.log") + contents("other.err");
    ASSERT_EQ(contents("asked.txt"), "1\n") << "the quit question did not show\n" << err;
    EXPECT_EQ(contents("quit.rc"), "0\n") << "the program asked did not end\n" << err << contents("stacks.txt");
    EXPECT_EQ(contents("shown.txt"), "1\n") << "the started picture was lost\n" << err;
    expectCleanStop(err);
  }
}

}  // namespace
