#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/program_run_on_x11.h"
#include "qzio_formats/pcd_pack.h"
#include "support/external_tools.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, a Photo CD pack named on the command line: the
// options requester shows before the picture, and what the user marks in it
// is what opens. The pack's left half is one colour and its right half
// another, and at 1536 x 1024 its luma residuals make the left half 00C900
// (00C200 at the stored resolutions): turned clockwise, that half is the
// top of a picture wider than tall, above the right half's 61FF00.
TEST_F(ProgramRunOnX11, APhotoCdOpensAtTheResolutionAndTurnPickedInItsOptions) {
  // Only the 768 x 512 planes are read for 1536 x 1024.
  qztest::pcd::Pack pack([](uint32_t x, uint32_t) { return uint8_t(x < 384 ? 0 : 255); }, 0, 0);
  qztest::pcd::BitWriter luma;  // every row of the 1536 x 1024 luma gains 5 (code 1)
  for (uint32_t row = 0; row < 1024; ++row) luma.row(0, row, 1536, 1);
  luma.row(0, 1024, 0, 0);
  qztest::pcd::addResiduals(pack, luma, qztest::pcd::endOnly(2048));
  {
    std::ofstream file(dir.file("pack.pcd"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(pack.bytes.data()), std::streamsize(pack.bytes.size()));
  }
  // Where each colour lies: "width height top" of its pixels' bounding box,
  // right of the panel column (whose thumbnail shows the picture too).
  auto box = [](const char* colour) {
    return std::string("convert picture.xwd -crop 1300x960+300+40 +repage -fill black +opaque '#") + colour + "' -fill white -opaque '#" + colour +
           "' -trim -format '%w %h %Y' info: > " + colour + ".box\n";
  };
  // The requester's title bar is the active caption's colour; its rows
  // (90 degrees clockwise, then 1536x1024) and its Ok button are where it
  // centres on this screen.
  script << qztest::programStartLines(program, state, dir.path(), "pack.pcd", "0A246A") << "shot requester.xwd\n"
         << "xdotool mousemove 699 462 click 1 mousemove 699 537 click 1 mousemove 727 586 click 1 mousemove 1500 "
            "900\n"
         << "waitForColour 00C900 20000 || { waitForColour 00C200 || true; " << qztest::stacksCommand("stall.txt")
         << "; }\nsteady\nshot picture.xwd\n"
         << box("00C900") << box("61FF00") << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  int leftWidth = 0, leftHeight = 0, leftTop = 0, rightWidth = 0, rightHeight = 0, rightTop = 0;
  std::istringstream(contents("00C900.box")) >> leftWidth >> leftHeight >> leftTop;
  std::istringstream(contents("61FF00.box")) >> rightWidth >> rightHeight >> rightTop;
  EXPECT_GT(leftWidth, 100) << "no picture at 1536x1024 was shown\n" << err << contents("stall.txt");
  EXPECT_GT(leftWidth, leftHeight) << "the pack's left half is not on its side";
  EXPECT_GT(rightTop, leftTop) << "the pack's left half is not above its right half";
  EXPECT_EQ(rightWidth, leftWidth);
  expectCleanStop(err);
}

// Under a virtual X server, a Photo CD pack holding the three stored
// pictures alone, opened at 1536x1024 as picked in its options: the box
// says the file lacks that picture, not that its format is unknown nor that
// it is damaged.
TEST_F(ProgramRunOnX11, APhotoCdOpenedAtAResolutionItLacksSaysSo) {
  qztest::pcd::Pack pack([](uint32_t, uint32_t) { return uint8_t(128); }, 0, 0);
  {
    std::ofstream file(dir.file("small.pcd"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(pack.bytes.data()), std::streamsize(pack.bytes.size()));
  }
  // The requester's 1536x1024 row and its Ok button, where it centres on this screen.
  script << qztest::programStartLines(program, state, dir.path(), "small.pcd", "0A246A") << "shot requester.xwd\n"
         << "xdotool mousemove 699 537 click 1 mousemove 727 586 click 1 mousemove 1500 900\n"
         << "waitForChange requester.xwd 1000; steady\n" << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  // The pack is sound: its box must not call it damaged.
  EXPECT_NE(err.find("Cannot load \"" + dir.path() + "/small.pcd\".\nPhoto CD: the pack holds no picture of 1536 x 1024"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
  expectCleanStop(err);
}

}  // namespace
