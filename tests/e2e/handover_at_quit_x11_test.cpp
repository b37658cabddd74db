#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/gated_program.h"
#include "e2e/program_run_on_x11.h"
#include "image/app_commands.h"

namespace {

using qztest::ProgramRunOnX11;
using qztest::kQuestionIcon;

constexpr const char* kOtherColour = "00FF00";

// The script's lines that wait for the program asked ($P) to end by itself
// (its status in first.rc; one still running 30 s later has its stacks
// taken and is killed), then for the other picture to show (shown.txt).
std::string endsThenShowsLines() {
  return "(sleep 30; if kill -0 $P 2>/dev/null; then " + qztest::stacksCommand("stacks.txt") +
         "; kill -KILL $P; fi) & W=$!\n" + "wait $P; echo $? > first.rc; kill $W 2>/dev/null\n" + "waitForColour " +
         kOtherColour + " 1000 && echo 1 > shown.txt\n";
}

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
      script << endsThenShowsLines() << "P=$S\n";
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

// Under a virtual X server: a start hands a picture over while the program
// is busy loading another from a slow disk, and the program is told to end
// before it gets to the picture: by File > Quit chosen before the start (the
// quit waits for the load, the picture behind the quit) or by a stop from
// the terminal after it. The program took the picture, so it is never lost:
// when the program ends, a program it starts for the picture shows it; when
// the quit is answered Cancel, the program asked shows it, and ends later
// without starting another for it.
TEST_F(ProgramRunOnX11, AFileTakenBeforeTheProgramEndsIsOpenedWhateverTheEnd) {
  ASSERT_EQ(std::system(("convert -size 300x200 xc:'#" + std::string(kOtherColour) + "' '" + dir.file("other.png") +
                         "' && cp '" + photo + "' '" + dir.file("slow.png") + "'")
                            .c_str()),
            0);
  // The quit is queued by the menu's thread: the case hears when.
  ASSERT_TRUE(qztest::makeGatedProgram(dir, "QZ_GATE_LOAD=slow.png QZ_GATE_POSTED=" + std::to_string(qz::kQzAppQuit) +
                                                " QZ_GATE_POSTED_MARK='" + dir.file("quit.queued") + "'"));
  struct Case {
    const char* name;
    const char* answer;  // to the quit question; none: a stop from the terminal instead
    bool ends;
  };
  const Case cases[] = {
      {"File > Quit answered OK", "Return", true},
      {"File > Quit answered Cancel", "Escape", false},
      {"a stop from the terminal", nullptr, true},
  };
  const std::string handOver = "'" + program + "' other.png 2>other.err; echo $? > other.rc\n";
  // The program started for the picture is no child of the script's.
  const std::string startedForIt = "pgrep -f -x '.*/Quillantrix " + dir.file("other.png") + "'";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string caseState = dir.file(std::string("state-") + std::to_string(&c - cases));
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(dir.file("gated.sh"), caseState, dir.path(), "photo.png", "FF0000")
           << "rm -f quit.queued\n"
           // Taken: the program's loading thread now waits at the gate.
           << "'" << program << "' slow.png 2>slow.err\n";
    if (c.answer) {
      // File > Quit, queued behind that load, and the picture behind the quit.
      script << "xdotool mousemove 18 9 click 1; steady\n"
             << "xdotool mousemove 30 400 click 1 mousemove 1500 900\n"
             << "i=0; while [ ! -e quit.queued ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
             << handOver << "echo > gate\n"
             << "waitForColour " << kQuestionIcon << " 500 && echo 1 > asked.txt\n"
             << "xdotool key " << c.answer << "\n";
    } else {
      script << handOver << "kill -TERM $P\n"
             << "echo > gate\n";
    }
    if (c.ends) {
      script << endsThenShowsLines() << "C=$(" << startedForIt << ")\n"
             << "[ -n \"$C\" ] && kill -TERM $C\n"
             << "i=0; while [ -n \"$C\" ] && kill -0 $C 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
             << "[ -n \"$C\" ] && kill -0 $C 2>/dev/null && kill -KILL $C\n";
    } else {
      script << "waitForColour " << kOtherColour << " 1000 && echo 1 > shown.txt\n"
             << qztest::stopLines(10, "first.rc") << startedForIt << " > started.txt\n";
    }
    for (const char* file : {"asked.txt", "shown.txt", "first.rc", "other.rc", "started.txt"})
      std::remove(dir.file(file).c_str());
    ASSERT_TRUE(run());
    const std::string err = contents("err.log") + contents("other.err");
    EXPECT_EQ(contents("other.rc"), "0\n") << "the start was not told its picture was taken\n" << err;
    if (c.answer) {
      ASSERT_EQ(contents("asked.txt"), "1\n") << "the quit question did not show\n" << err;
    }
    EXPECT_EQ(contents("first.rc"), "0\n") << err << contents("stacks.txt");
    EXPECT_EQ(contents("shown.txt"), "1\n") << "the picture handed over was lost\n" << err;
    EXPECT_EQ(contents("started.txt"), "") << "a program was started for a picture already open";
  }
}

}  // namespace
