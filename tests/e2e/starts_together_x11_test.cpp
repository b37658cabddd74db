#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, three starts of the program, each with a
// picture of its own, at the same moment and with one state folder: one
// program runs, the two other starts hand their pictures over to it and end
// with success, and it shows all three.
TEST_F(ProgramRunOnX11, StartsAtTheSameMomentMakeOneProgramShowingEveryPicture) {
  const char* const colours[] = {"FF0000", "00FF00", "0000FF"};
  for (const char* colour : colours)
    ASSERT_EQ(std::system(("convert -size 120x80 xc:'#" + std::string(colour) + "' '" +
                           dir.file(std::string(colour) + ".png") + "'")
                              .c_str()),
              0);
  script << qztest::screenFunctionLines() << "export QZ_HOST=x11 QZ_STATE_DIR='" << state << "'\n"
         << "cd '" << dir.path() << "'\n"
         // A program still running: in the process table, and not a zombie.
         << "running() { s=$(ps -o stat= -p \"$1\") && [ \"${s#Z}\" = \"$s\" ]; }\n"
         << "count() { n=0; for c in " << colours[0] << " " << colours[1] << " " << colours[2]
         << "; do running $(cat $c.pid) && n=$((n+1)); done; echo $n; }\n";
  for (const char* colour : colours)
    script << "'" << program << "' " << colour << ".png 2>" << colour << ".err & echo $! > " << colour << ".pid\n";
  // The windows cascade, each later one over most of the one before.
  constexpr int kShown = 1000;
  for (const char* colour : colours) script << "waitForColour " << colour << " " << kShown << "\n";
  // The starts that handed their pictures over end once it was taken.
  script << "i=0; while [ \"$(count)\" -gt 1 ] && [ $i -lt 120 ]; do sleep 0.25; i=$((i+1)); done\n"
         << "count > running.txt; steady; shot shot.xwd\n";
  // Each start's exit status; those still running are stopped first.
  for (const char* colour : colours)
    script << "P=$(cat " << colour << ".pid); running $P && kill -TERM $P; "
           << "(sleep 10; if running $P; then " << qztest::stacksCommand(std::string(colour) + ".stacks")
           << "; kill -KILL $P; fi) & W=$!; wait $P; echo $? > " << colour << ".rc; kill $W 2>/dev/null\n";
  ASSERT_TRUE(run("1024x768"));
  std::string errors;
  for (const char* colour : colours) errors += contents(std::string(colour) + ".err");
  EXPECT_EQ(contents("running.txt"), "1\n") << "more than one program runs for the state folder\n" << errors;
  for (const char* colour : colours) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(contents(std::string(colour) + ".rc"), "0\n") << errors << contents(std::string(colour) + ".stacks");
    EXPECT_GE(colourCount(dir.file("shot.xwd"), colour), kShown) << "the picture did not open\n" << errors;
  }
}

}  // namespace
