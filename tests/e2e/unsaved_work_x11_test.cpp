#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, a stroke painted with the mouse: Ctrl-C in the
// terminal does not drop the picture but asks about it by name, and the
// program keeps running; a second Ctrl-C stops it (the waiting question
// kept on stderr). Without changes, one Ctrl-C stops it at once.
TEST_F(ProgramRunOnX11, CtrlCAsksAboutAPictureWithUnsavedChanges) {
  ASSERT_EQ(std::system(("convert -size 400x300 xc:'#FF0000' '" + photo + "'").c_str()), 0);
  struct Case {
    const char* name;
    bool paint;
    const char* aliveAfterFirst;  // "0" when the program still runs after the first Ctrl-C
  };
  for (const Case& c : {Case{"painted", true, "0"}, Case{"untouched", false, "1"}}) {
    SCOPED_TRACE(c.name);
    const std::string caseState = dir.file(std::string("state-") + c.name);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "FF0000");
    if (c.paint)
      script << "xdotool mousemove 420 180 mousedown 1; for x in 440 460 480 500 520; do "
                "xdotool mousemove $x 220; sleep 0.05; done; xdotool mouseup 1\n";
    // After the first Ctrl-C the program either ends or starts the thread
    // that puts its questions, whose question then shows; whichever it does
    // is waited for.
    script << "rm -f shown.txt; xdotool mousemove 1000 700; steady; shot before.xwd\n"
           << "kill -INT $P; i=0; while kill -0 $P 2>/dev/null && ! grep -qx 'quit question' /proc/$P/task/*/comm "
              "2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
           << "kill -0 $P 2>/dev/null && changed before.xwd asked.xwd && echo shown > shown.txt\n"
           << "kill -0 $P 2>/dev/null; echo $? > alive.rc\n"
           << "kill -INT $P 2>/dev/null; wait $P; echo $? > exit.rc\n";
    ASSERT_TRUE(run("1024x768"));
    const std::string err = contents("err.log");
    EXPECT_EQ(contents("alive.rc"), std::string(c.aliveAfterFirst) + "\n") << err;
    EXPECT_EQ(contents("exit.rc"), "0\n") << err;
    const bool asked = err.find("\"photo.png\" has changes that are not saved.") != std::string::npos;
    EXPECT_EQ(asked, c.paint) << err;
    EXPECT_EQ(contents("shown.txt"), c.paint ? "shown\n" : "") << "the question did not show\n" << err;
  }
}

// Under a virtual X server, a stroke painted and then the file requester
// opened (which the application's own thread runs until it closes): the
// first Ctrl-C asks about the picture at once, over the requester, and OK
// (Return) ends the program while the requester is still open.
TEST_F(ProgramRunOnX11, CtrlCAsksAtOnceWhileARequesterIsOpen) {
  ASSERT_EQ(std::system(("convert -size 400x300 xc:'#FF0000' '" + photo + "'").c_str()), 0);
  script << startLines("FF0000")
         << "xdotool mousemove 420 180 mousedown 1; for x in 440 460 480 500 520; do "
            "xdotool mousemove $x 220; sleep 0.05; done; xdotool mouseup 1\n"
         << "xdotool mousemove 1000 700; steady; shot painted.xwd\n"
         << "xdotool key ctrl+o; changed painted.xwd requester.xwd; steady; shot requester.xwd\n"
         << "compare -metric AE painted.xwd requester.xwd null: 2> opened.txt\n"
         << "kill -INT $P; changed requester.xwd asked.xwd; steady; shot asked.xwd\n"
         << "compare -metric AE requester.xwd asked.xwd null: 2> asked.txt\n"
         << "xdotool key Return\n"
         << "i=0; while kill -0 $P 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
         << "kill -0 $P 2>/dev/null; echo $? > ended.rc\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run("1024x768"));
  const std::string err = contents("err.log");
  EXPECT_GT(number("opened.txt"), 5000) << "no requester showed\n" << err;
  EXPECT_GT(number("asked.txt"), 1000) << "nothing was asked while the requester was open\n" << err;
  EXPECT_EQ(contents("ended.rc"), "1\n") << "OK to the question did not end the program\n" << err;
  expectCleanStop(err);
  // Answered, not dismissed: a dismissed question is kept on stderr.
  EXPECT_EQ(err.find("has changes that are not saved"), std::string::npos) << err;
}

// The script's line that waits (30 s at most) until the program's thread
// that puts a Ctrl-C's questions has gone from the process table: they were
// answered.
constexpr const char* kQuestionsAnswered =
    "i=0; while grep -qx 'quit question' /proc/$P/task/*/comm 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; "
    "i=$((i+1)); done\n";

// Under a virtual X server, a stroke painted: Ctrl-C in the terminal asks
// about the picture and Cancel keeps it; the next Ctrl-C asks again (it
// does not end the program), and Cancel keeps the picture as painted.
TEST_F(ProgramRunOnX11, CtrlCAfterACancelledQuestionAsksAgain) {
  script << startLines("FF0000")
         << "xdotool mousemove 420 180 mousedown 1; for x in 440 460 480 500 520; do "
            "xdotool mousemove $x 220; sleep 0.05; done; xdotool mouseup 1\n"
         << "xdotool mousemove 1000 700; steady; shot painted.xwd\n";
  for (const char* round : {"first", "second"})
    script << "kill -INT $P; changed painted.xwd " << round << ".xwd; steady; shot " << round << ".xwd\n"
           << "kill -0 $P 2>/dev/null; echo $? > " << round << ".rc\n"
           << "compare -metric AE painted.xwd " << round << ".xwd null: 2> " << round << ".txt\n"
           << "xdotool key Escape\n"
           << kQuestionsAnswered << "steady\n";
  script << "shot kept.xwd; compare -metric AE painted.xwd kept.xwd null: 2> kept.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run("1024x768"));
  const std::string err = contents("err.log");
  for (const char* round : {"first", "second"}) {
    SCOPED_TRACE(round);
    EXPECT_EQ(contents(std::string(round) + ".rc"), "0\n") << "the program ended\n" << err;
    EXPECT_GT(number(std::string(round) + ".txt"), 1000) << "no question showed\n" << err;
  }
  EXPECT_EQ(contents("kept.txt"), "0") << "the picture did not stay as painted\n" << err;
  expectCleanStop(err);
}

// Under a virtual X server, the photo turned a quarter: File > Revert asks
// first, and Cancel (Escape) keeps the picture turned and its undo list
// (Ctrl+Z turns it back); turned again, OK (Return) reads it from its file.
// The picture's red half shows how it stands: 200x300 as the file has it,
// 300x200 turned.
TEST_F(ProgramRunOnX11, RevertAsksBeforeThrowingChangesAway) {
  script << startLines("FF0000")
         << "redSize() { shot red.xwd; convert red.xwd -crop 1000x800+280+60 +repage -fill black +opaque '#FF0000' "
            "-trim -format '%wx%h' info: > \"$1\"; }\n"
         << "redSize start.txt\n"
         << QZ_TURN_ITEM << "redSize turned.txt; shot turned.xwd\n"
         << QZ_REVERT_ITEM << "shot asked.xwd; compare -metric AE turned.xwd asked.xwd null: 2> asked.txt\n"
         << QZ_STEP("key Escape") << "redSize cancelled.txt\n"
         << QZ_STEP("key ctrl+z") << "redSize undone.txt\n"
         << QZ_TURN_ITEM << QZ_REVERT_ITEM << QZ_STEP("key Return") << "redSize reverted.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("start.txt"), "200x300") << err;
  EXPECT_EQ(contents("turned.txt"), "300x200") << err;
  EXPECT_GT(number("asked.txt"), 1000) << "nothing was asked\n" << err;
  EXPECT_EQ(contents("cancelled.txt"), "300x200") << "Cancel did not keep the picture\n" << err;
  EXPECT_EQ(contents("undone.txt"), "200x300") << "the undo list was lost\n" << err;
  EXPECT_EQ(contents("reverted.txt"), "200x300") << "OK did not read the file again\n" << err;
  expectCleanStop(err);
}

// Under a virtual X server, a stroke painted on the photo and then its file
// deleted, or made text: File > Revert asks, and OK gives the box that says
// the file cannot be loaded; once it is dismissed the picture still shows
// the stroke, and Ctrl+Z still takes it back.
TEST_F(ProgramRunOnX11, RevertKeepsThePictureWhenItsFileCannotBeRead) {
  const std::string picture = "400x300+297+92";  // the picture in its window
  struct Case {
    const char* name;
    const char* spoil;  // what becomes of the file behind the program's back
  };
  for (const Case& c : {Case{"deleted", "rm photo.png"}, Case{"text", "printf 'not a picture' > photo.png"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(qztest::writeRedAndBluePhoto(photo));
    const std::string caseState = dir.file(std::string("state-") + c.name);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    // The box that says the file cannot be loaded is a warning: its icon is
    // amber (FFCC00), which nothing else on the screen is.
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "FF0000")
           << "region " << picture << " start.png\n"
           << QZ_STROKE(330, 150, 640, 300) << "region " << picture << " painted.png\n"
           << c.spoil << "\n"
           << QZ_REVERT_ITEM << "xdotool key Return; waitForColour FFCC00 100; echo $? > told.rc; steady\n"
           << QZ_STEP("key Return") << "region " << picture << " kept.png\n"
           << "xdotool key ctrl+z; waitForRegion " << picture << " start.png; echo $? > undone.rc\n"
           << "compare -metric AE start.png painted.png null: 2> painted.txt\n"
           << "compare -metric AE painted.png kept.png null: 2> kept.txt\n"
           << qztest::stopLines(5, "exit.rc");
    ASSERT_TRUE(run());
    const std::string err = contents("err.log");
    EXPECT_GT(number("painted.txt"), 1000) << "no stroke was painted\n" << err;
    EXPECT_EQ(contents("told.rc"), "0\n") << "no box said the file cannot be loaded\n" << err;
    EXPECT_EQ(contents("kept.txt"), "0") << "the picture as painted is gone\n" << err;
    EXPECT_EQ(contents("undone.rc"), "0\n") << "Ctrl+Z did not take the stroke back\n" << err;
    expectCleanStop(err);
  }
}

}  // namespace
