#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server: Ctrl+P over a picture opens the print
// requester, whose "Print to file" (the only destination without a print
// server) writes a PostScript page that Ghostscript renders as the picture,
// and the status line under the picture says so.
TEST_F(ProgramRunOnX11, CtrlPPrintsThePictureToAPostScriptFile) {
  if (!qztest::haveTool("gs")) GTEST_SKIP() << "gs is not installed";
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + dir.file("leaf.png") + "'").c_str()), 0);
  // The status line under the picture, which names the file once it is printed.
  const std::string kStatus = "200x12+296+251";
  // The requester offers a file in the home folder, named after the picture.
  // Return answers the requester once it shows; the page is written whole
  // under its name, so it is there once the name is.
  script << qztest::programStartLines(program, state, dir.path(), "leaf.png", "00FF00", "HOME='" + dir.path() + "'")
         << "xdotool mousemove 600 8 click 1 key Escape; shot before.xwd; region " << kStatus << " status.png\n"
         << "xdotool key ctrl+p; waitForChange before.xwd 5000 && xdotool key Return\n"
         << "i=0; while [ ! -s leaf.ps ] && [ $i -lt 150 ]; do sleep 0.2; i=$((i+1)); done\n"
         << "waitForRegionChange " << kStatus << " status.png && echo changed > status.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1024x768"));
  const std::string err = contents("err.log");
  expectCleanStop(err);
  ASSERT_TRUE(std::ifstream(dir.file("leaf.ps")).good()) << "no page was printed\n" << err;
  EXPECT_EQ(contents("status.txt"), "changed\n") << "the status line still reads \"Done.\"";
  // 30 pixels per inch: the picture (200 pixels at 300 per inch) covers 20 x 15 of them.
  ASSERT_EQ(std::system(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r30 -sOutputFile='" + dir.file("page.ppm") +
                         "' '" + dir.file("leaf.ps") + "' && convert '" + dir.file("page.ppm") +
                         "' -fill black +opaque '#00FF00' -fill white -opaque '#00FF00' -format '%[fx:round(mean*w*h)]' "
                         "info: > '" + dir.file("green.txt") + "'").c_str()),
            0);
  const long green = number("green.txt");
  EXPECT_GE(green, 15 * 10) << "Ghostscript's page does not show the picture";
  // Half-inch margins keep it 15 of those pixels from the sheet's top and left edges.
  ASSERT_EQ(std::system(("convert '" + dir.file("page.ppm") + "' -crop 14x255+0+0 +repage -fill black +opaque '#00FF00' "
                         "-fill white -opaque '#00FF00' -format '%[fx:round(mean*w*h)]' info: > '" +
                         dir.file("left.txt") + "' && convert '" + dir.file("page.ppm") +
                         "' -crop 255x14+0+0 +repage -fill black +opaque '#00FF00' -fill white -opaque '#00FF00' "
                         "-format '%[fx:round(mean*w*h)]' info: > '" + dir.file("top.txt") + "'").c_str()),
            0);
  EXPECT_EQ(contents("left.txt"), "0") << "the picture touches the sheet's left edge";
  EXPECT_EQ(contents("top.txt"), "0") << "the picture touches the sheet's top edge";
}

// Under a virtual X server: a 640 x 480 picture in a folder of its own,
// printed with Ctrl+P at the page set-up's defaults (Letter, half-inch
// margins, 72 dpi), runs off the sheet's right edge. The requester offers a
// file beside the picture, and the page's bounding box is what Ghostscript
// finds drawn on Letter paper: the part on the sheet, not 640 x 480 points.
TEST_F(ProgramRunOnX11, APrintedPageRunningOffTheSheetIsBoxedAsDrawn) {
  if (!qztest::haveTool("gs")) GTEST_SKIP() << "gs is not installed";
  ASSERT_EQ(std::system(("mkdir -p '" + dir.file("pictures") + "' && convert -size 640x480 xc:'#00FF00' '" +
                         dir.file("pictures/wide.png") + "'").c_str()),
            0);
  script << qztest::programStartLines(program, state, dir.path(), "pictures/wide.png", "00FF00",
                                      "HOME='" + dir.path() + "'")
         << "xdotool mousemove 600 8 click 1 key Escape; shot before.xwd\n"
         << "xdotool key ctrl+p; waitForChange before.xwd 5000 && steady && shot requester.xwd && xdotool key Return\n"
         << "i=0; while [ ! -s pictures/wide.ps ] && [ $i -lt 150 ]; do sleep 0.2; i=$((i+1)); done\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1024x768"));
  const std::string err = contents("err.log");
  expectCleanStop(err);
  const std::string page = dir.file("pictures/wide.ps");
  ASSERT_TRUE(std::ifstream(page).good()) << "no page was printed beside the picture\n" << err;
  ASSERT_EQ(std::system(("grep -a -m1 '^%%BoundingBox:' '" + page + "' > '" + dir.file("written.txt") +
                         "' && gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox -sPAPERSIZE=letter -dFIXEDMEDIA '" + page +
                         "' 2>&1 | grep '^%%BoundingBox:' > '" + dir.file("drawn.txt") + "'").c_str()),
            0);
  int written[4] = {}, drawn[4] = {};
  ASSERT_EQ(std::sscanf(contents("written.txt").c_str(), "%%%%BoundingBox: %d %d %d %d", &written[0], &written[1],
                        &written[2], &written[3]),
            4);
  ASSERT_EQ(std::sscanf(contents("drawn.txt").c_str(), "%%%%BoundingBox: %d %d %d %d", &drawn[0], &drawn[1], &drawn[2],
                        &drawn[3]),
            4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(written[i], drawn[i], 1) << contents("written.txt") << contents("drawn.txt");
  EXPECT_EQ(written[2], 612) << "the sheet's right edge cuts the picture";
}

}  // namespace
