#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/program_run_on_x11.h"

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

// File > Acquire > From TWAIN Source..., the menu and its submenu each waited for.
#define QZ_FROM_TWAIN_SOURCE                                                                               \
  "region 80x30+60+200 acquire.png; xdotool mousemove 18 9 click 1; waitForRegionChange 80x30+60+200 "     \
  "acquire.png; xdotool mousemove 60 " QZ_ACQUIRE_Y "; sleep 0.3; xdotool mousemove 240 " QZ_ACQUIRE_Y     \
  " mousemove 240 " QZ_TWAIN_Y " click 1 mousemove 1500 900\n"
#define QZ_ACQUIRE_Y "199"
#define QZ_TWAIN_Y "226"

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

}  // namespace
