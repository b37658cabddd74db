#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "e2e/program_run_on_x11.h"
#include "support/signal_report.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, as a user: F1 hands the help page to the
// desktop's opener, and Ctrl+P lists the printers (lpstat) and, with Return,
// prints on the one it offers (lp). Stand-ins for the three, found first on
// the PATH, note how they were started: as from a shell, no signal blocked
// or ignored (the program blocks its stop signals, and the shell that
// started it in the background left SIGINT and SIGQUIT ignored).
TEST_F(ProgramRunOnX11, ProgramsItStartsBeginWithDefaultSignalHandling) {
  const std::string bin = dir.file("bin");
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  const char* programs[] = {"xdg-open", "lpstat", "lp"};
  for (const char* name : programs) {
    const std::string path = bin + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n"
                        << qztest::kSignalLines << " > '" << dir.file(std::string(name) + ".part")
                        << "' && mv '" << dir.file(std::string(name) + ".part") << "' '"
                        << dir.file(std::string(name) + ".txt") << "'\n"
                        << "[ \"$(basename \"$0\")\" = lpstat ] && echo standin\n"
                        << "exit 0\n";
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }
  const std::string waitFor = "i=0; while [ ! -s $f ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n";
  script << startLines("FF0000", "PATH='" + bin + "':\"$PATH\"")
         << "xdotool mousemove 600 8 click 1 key Escape key F1; f=xdg-open.txt; " << waitFor
         << "shot before.xwd; xdotool key ctrl+p; waitForChange before.xwd 5000 && xdotool key Return\n"
         << "f=lp.txt; " << waitFor << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  for (const char* name : programs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(contents(std::string(name) + ".txt"), qztest::kDefaultSignals) << err;
  }
  expectCleanStop(err);
}

}  // namespace
