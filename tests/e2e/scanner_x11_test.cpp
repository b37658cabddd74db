#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/program_run_on_x11.h"
#include "support/signal_report.h"

namespace {

using qztest::ProgramRunOnX11;

namespace fs = std::filesystem;

// A data folder for the program: the build's Data/ entries linked into a
// Data/ of its own, where a scanner program can be installed.
bool makeDataRoot(const std::string& root) {
  std::error_code error;
  fs::create_directories(root + "/Data", error);
  for (const fs::directory_entry& entry : fs::directory_iterator(std::string(QZ_BINARY_DIR) + "/Data", error))
    fs::create_symlink(entry.path(), root + "/Data/" + entry.path().filename().string(), error);
  return !error;
}

// An item of File > Acquire (at height y), the menu and its submenu each waited for.
#define QZ_ACQUIRE_ITEM(y)                                                                                 \
  "region 80x30+60+200 acquire.png; xdotool mousemove 18 9 click 1; waitForRegionChange 80x30+60+200 "     \
  "acquire.png; xdotool mousemove 60 " QZ_ACQUIRE_Y "; sleep 0.3; xdotool mousemove 240 " QZ_ACQUIRE_Y     \
  " mousemove 240 " y " click 1 mousemove 1500 900\n"
#define QZ_ACQUIRE_Y "199"
#define QZ_FROM_TWAIN_SOURCE QZ_ACQUIRE_ITEM("226")
#define QZ_SELECT_SOURCE QZ_ACQUIRE_ITEM("246")

// Under a virtual X server, as a user: File > Acquire > From TWAIN Source...
// with no scanner program installed shows a box and opens nothing; once a
// scanner program is installed beside the program, the same command starts
// it and its scan (red over blue) opens as a new picture.
TEST_F(ProgramRunOnX11, ScanningSaysWhenNoScannerIsInstalledAndOpensAScan) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  const std::string root = dir.file("root");
  ASSERT_TRUE(makeDataRoot(root));
  script << startLines("00FF00", "QZ_DATA_DIR='" + root + "'") << "shot before.xwd\n"
         << QZ_FROM_TWAIN_SOURCE << "changed before.xwd box.xwd; steady; shot box.xwd\n"
         << "compare -metric AE before.xwd box.xwd null: 2> box.txt\n"
         << QZ_STEP("key Return") << "shot after.xwd\n"
         << "convert after.xwd -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' "
            "-format '%[fx:round(mean*w*h)]' info: > red-before.txt\n"
         << "cp '" << QZ_SCANNER_STANDIN << "' '" << root << "/Data/Scanferry'\n"
         << QZ_FROM_TWAIN_SOURCE << "waitForColour FF0000 300 && echo yes > scanned.txt; steady; shot scan.xwd\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("box.txt"), 2000) << "no box showed\n" << err;
  EXPECT_EQ(contents("red-before.txt"), "0") << "something opened without a scanner";
  EXPECT_EQ(contents("scanned.txt"), "yes\n") << "the scan did not open\n" << err;
  expectCleanStop(err);
}

// Under a virtual X server, as a user: File > Acquire > Select Source...
// starts the scanner program (a stand-in that notes how it was started). It
// starts as from a shell, no signal blocked or ignored, and ends when the
// program ends: by a TERM, and also when the program is killed.
TEST_F(ProgramRunOnX11, TheScannerProgramStartsWithDefaultSignalsAndEndsWithTheProgram) {
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + photo + "'").c_str()), 0);
  struct Case {
    const char* signal;
    const char* status;  // the program's exit status
  };
  for (const Case& c : {Case{"TERM", "0\n"}, Case{"KILL", "137\n"}}) {
    SCOPED_TRACE(c.signal);
    const std::string root = dir.file(std::string("root-") + c.signal);
    ASSERT_TRUE(makeDataRoot(root));
    const std::string scanner = root + "/Data/Scanferry";
    ASSERT_TRUE(fs::copy_file(QZ_SCANNER_STANDIN, scanner));
    const std::string caseState = dir.file(std::string("state-") + c.signal);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    for (const char* old : {"signals.txt", "scanner.txt", "exit.rc", "err.log", "stacks.txt"})
      std::remove(dir.file(old).c_str());
    script << qztest::programStartLines(program, caseState, dir.path(), "photo.png", "00FF00",
                                        "QZ_DATA_DIR='" + root + "' QZTEST_SCANNER_SIGNALS='" +
                                            dir.file("signals.txt") + "'")
           << QZ_SELECT_SOURCE
           << "i=0; while [ ! -s signals.txt ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
           << qztest::stopLines(5, "exit.rc", c.signal)
           // The scanner program, gone or dead, within 10 s; one still
           // running is told and stopped.
           << "S=$(awk '/^Pid:/ {print $2}' signals.txt)\n"
           << "running() { [ -n \"$S\" ] && [ \"$(readlink /proc/$S/exe)\" = '" << scanner
           << "' ] && ! grep -q '^State:.*[ZX]' /proc/$S/status 2>/dev/null; }\n"
           << "i=0; while running && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
           << "if running; then echo running > scanner.txt; kill -KILL $S; else echo ended > scanner.txt; fi\n";
    ASSERT_TRUE(run());
    const std::string err = contents("err.log");
    const std::string signals = contents("signals.txt");
    ASSERT_NE(signals.find("Pid:"), std::string::npos) << "the scanner program did not start\n" << err;
    EXPECT_NE(signals.find(qztest::kDefaultSignals), std::string::npos) << signals;
    EXPECT_EQ(contents("exit.rc"), c.status) << err << contents("stacks.txt");
    EXPECT_EQ(contents("scanner.txt"), "ended\n") << "the scanner program outlived the program";
  }
}

}  // namespace
