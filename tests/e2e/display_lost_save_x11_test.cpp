#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/gated_program.h"
#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The script's lines up to the display lost: the program (held by the
// write gate) on photo.ppm, the picture turned and saved (Ctrl+S), and the
// X server ended while the save is held half way; the program has said it
// lost the display. `whileFinishing` runs then, before the write goes on.
std::string displayLostDuringSaveLines(const qztest::TempDir& dir, const std::string& state,
                                       const std::string& whileFinishing = {}) {
  std::string lines = qztest::programStartLines(dir.file("gated.sh"), state, dir.path(), "photo.ppm", "FF0000",
                                                "HOME='" + dir.path() + "'");
  lines += "convert photo.ppm -rotate 90 turned.ppm; touch -d @0 photo.ppm\n";
  lines += QZ_TURN_ITEM;
  // The save's progress shows: it is held half way.
  lines += "xdotool key ctrl+s; waitForColour 3CB4FF 200\n";
  lines += "ls -a | grep -c '^\\.photo\\.ppm\\.qztmp-' > during.txt\n";
  // The server ended (told again should it miss the first TERM), and the
  // program has seen it.
  lines +=
      "i=0; until grep -q 'lost the connection' err.log || [ $i -ge 240 ]; do kill $QZ_XVFB_PID 2>/dev/null; "
      "sleep 0.25; i=$((i+1)); done\n";
  lines += whileFinishing;
  // The write goes on.
  lines += "timeout 10 sh -c 'echo go > gate'\n";
  lines += "(sleep 30; if kill -0 $P 2>/dev/null; then " + qztest::stacksCommand("stacks.txt") +
           "; kill -KILL $P; fi) & W=$!\n";
  lines += "wait $P; echo $? > exit.rc; kill $W 2>/dev/null\n";
  return lines;
}

// Under a virtual X server, a picture turned and saved, and the X server
// ended while the save is under way (a stand-in for a slow disk holds one
// of its writes half way): the program says it lost the display, but the
// save finishes before it ends. The file holds the turned picture, whole,
// and no temporary file is left beside it.
TEST_F(ProgramRunOnX11, ASaveUnderWayWhenTheDisplayIsLostFinishes) {
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.ppm")));
  ASSERT_TRUE(qztest::makeGatedProgram(dir));
  script << displayLostDuringSaveLines(dir, state)
         << "ls -a | grep -c '^\\.photo\\.ppm\\.qztmp-' > left.txt\n"
         << "stat -c %Y photo.ppm > saved.txt; identify -format '%wx%h' photo.ppm > size.txt\n"
         << "compare -metric AE turned.ppm photo.ppm null: 2> same.txt\n";
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  ASSERT_EQ(contents("during.txt"), "1\n") << "no save was under way\n" << err;
  EXPECT_NE(err.find("lost the connection to the X display"), std::string::npos) << err;
  EXPECT_EQ(contents("exit.rc"), "1\n") << err << contents("stacks.txt");
  EXPECT_NE(contents("saved.txt"), "0\n") << "the save was abandoned\n" << err;
  EXPECT_EQ(contents("size.txt"), "300x400") << "the saved file is not the turned picture, or not whole";
  EXPECT_EQ(contents("same.txt"), "0") << "the saved picture differs";
  EXPECT_EQ(contents("left.txt"), "0\n") << "a temporary file was left beside the picture";
}

// The same, and meanwhile a start on another picture with the same state
// folder: the program that lost the display and is ending does not take
// it. The start, finding no program to take it and no display of its own,
// says so and ends with failure; the save still finishes.
TEST_F(ProgramRunOnX11, AFileStartedWhileAProgramThatLostTheDisplayEndsIsNotTakenUnsaid) {
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.ppm")));
  ASSERT_TRUE(qztest::makeGatedProgram(dir));
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("other.png")));
  script << displayLostDuringSaveLines(
                dir, state, "timeout 60 '" + program + "' other.png 2>other.err; echo $? > other.rc\n")
         << "compare -metric AE turned.ppm photo.ppm null: 2> same.txt\n";
  ASSERT_TRUE(run());
  const std::string err = contents("err.log"), otherErr = contents("other.err");
  ASSERT_EQ(contents("during.txt"), "1\n") << "no save was under way\n" << err;
  EXPECT_EQ(contents("exit.rc"), "1\n") << err << contents("stacks.txt");
  EXPECT_EQ(contents("same.txt"), "0") << "the save did not finish\n" << err;
  EXPECT_EQ(contents("other.rc"), "1\n") << "the start ended as if its picture had been taken\n" << otherErr;
  EXPECT_NE(otherErr.find("cannot open the X display"), std::string::npos) << otherErr;
  EXPECT_NE(otherErr.find("other.png\" was not opened"), std::string::npos) << otherErr;
}

}  // namespace
