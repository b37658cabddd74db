#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/gated_program.h"
#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, a picture turned and saved (Ctrl+S), and the X
// server ended while the save is under way (a stand-in for a slow disk holds
// one of its writes half way): the program says it lost the display, but
// the save finishes before it ends. The file holds the turned picture,
// whole, and no temporary file is left beside it.
TEST_F(ProgramRunOnX11, ASaveUnderWayWhenTheDisplayIsLostFinishes) {
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.ppm")));
  ASSERT_TRUE(qztest::makeGatedProgram(dir));
  script << qztest::programStartLines(dir.file("gated.sh"), state, dir.path(), "photo.ppm", "FF0000",
                                      "HOME='" + dir.path() + "'")
         << "convert photo.ppm -rotate 90 turned.ppm; touch -d @0 photo.ppm\n"
         << QZ_TURN_ITEM
         // The save's progress shows: it is held half way.
         << "xdotool key ctrl+s; waitForColour 3CB4FF 200\n"
         << "ls -a | grep -c '^\\.photo\\.ppm\\.qztmp-' > during.txt\n"
         // The server ended (told again should it miss the first TERM), and
         // the program has seen it.
         << "i=0; until grep -q 'lost the connection' err.log || [ $i -ge 240 ]; do kill $QZ_XVFB_PID 2>/dev/null; "
            "sleep 0.25; i=$((i+1)); done\n"
         // The write goes on.
         << "timeout 10 sh -c 'echo go > gate'\n"
         << "(sleep 30; if kill -0 $P 2>/dev/null; then " << qztest::stacksCommand("stacks.txt")
         << "; kill -KILL $P; fi) & W=$!\n"
         << "wait $P; echo $? > exit.rc; kill $W 2>/dev/null\n"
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

}  // namespace
