#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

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
  // Ghostscript set to A4, as a printer may be: the page asks for the Letter
  // sheet it was laid out for, and the picture lies on it as the requester
  // measured, half an inch in from the top and left, cut at the right edge.
  ASSERT_EQ(std::system(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 -sPAPERSIZE=a4 -sOutputFile='" +
                         dir.file("a4.ppm") + "' '" + page + "' && convert '" + dir.file("a4.ppm") +
                         "' -fill white +opaque '#00FF00' -format '%wx%h %@' info: > '" + dir.file("a4.txt") + "'")
                            .c_str()),
            0);
  EXPECT_EQ(contents("a4.txt"), "612x792 576x480+36+36") << "the sheet, then the picture on it";
}

// Under a virtual X server: Ctrl+P and Return print a picture to the file
// the requester offers. A picture in a folder the user may not write to
// prints to the home folder; a file of that name beside the picture is
// replaced only when the user says so (Return), and Cancel (Escape) brings
// the requester back as it was, the file as it was.
TEST_F(ProgramRunOnX11, PrintingToAFileGoesWhereItMayAndAsksBeforeReplacing) {
  if (!qztest::haveTool("gs")) GTEST_SKIP() << "gs is not installed";
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::string before, undo;  // shell lines run before the program starts, and after it ended
    std::string answer;        // the key for the replace question, none when none is to come
    const char* printedTo;     // where a page is to be, or null for none
  };
  // Root is refused only a folder made unchangeable; others a folder without write permission.
  const Case cases[] = {
      {"locked folder", root ? "chattr +i pictures" : "chmod 555 pictures", root ? "chattr -i pictures" : "chmod 755 pictures",
       "", "leaf.ps"},
      {"replace: OK", "echo my own page > pictures/leaf.ps", "", "Return", "pictures/leaf.ps"},
      {"replace: Cancel", "echo my own page > pictures/leaf.ps", "", "Escape", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("cd '" + dir.path() + "' && rm -rf pictures leaf.ps && mkdir pictures && convert -size "
                           "200x150 xc:'#00FF00' pictures/leaf.png && " + c.before).c_str()),
              0);
    if (!c.undo.empty() && std::system(("touch '" + dir.file("pictures/probe") + "' 2>/dev/null").c_str()) == 0) {
      std::system(("cd '" + dir.path() + "' && " + c.undo).c_str());
      std::printf("[ SKIPPED  ] %s: the folder cannot be made so here\n", c.name);
      continue;
    }
    const std::string caseState = dir.file(std::string("state-") + std::to_string(&c - cases));
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "pictures/leaf.png", "00FF00",
                                        "HOME='" + dir.path() + "'")
           << "xdotool mousemove 600 8 click 1 key Escape; shot before.xwd\n"
           << "xdotool key ctrl+p; changed before.xwd requester.xwd; steady; shot requester.xwd\n"
           << "xdotool key Return; changed requester.xwd asked.xwd; steady\n";
    if (!c.answer.empty()) script << "xdotool key " << c.answer << "; changed asked.xwd answered.xwd; steady\n";
    if (c.answer == "Escape")
      script << "shot again.xwd; same again.xwd requester.xwd && echo 1 > again.txt; xdotool key Escape; steady\n";
    else
      script << "i=0; while ! grep -qa '^%%EOF' '" << (c.printedTo ? c.printedTo : "") << "' 2>/dev/null && [ $i -lt 150 ]; "
             << "do sleep 0.2; i=$((i+1)); done\n";
    script << qztest::stopLines(10, "exit.rc");
    std::remove(dir.file("again.txt").c_str());
    const bool ended = run("1024x768");
    if (!c.undo.empty()) std::system(("cd '" + dir.path() + "' && " + c.undo).c_str());
    ASSERT_TRUE(ended);
    const std::string err = contents("err.log");
    expectCleanStop(err);
    if (c.printedTo != nullptr) {
      EXPECT_EQ(contents(c.printedTo).rfind("%!PS-Adobe-", 0), 0u) << "no page in " << c.printedTo << "\n" << err;
    } else {
      EXPECT_TRUE(contents("pictures/leaf.ps") == "my own page\n") << "the user's own file was replaced";
      EXPECT_EQ(contents("again.txt"), "1\n") << "the requester did not come back as it was";
    }
    if (std::string(c.name) == "locked folder") {
      EXPECT_FALSE(std::ifstream(dir.file("pictures/leaf.ps")).good());
    }
  }
}

}  // namespace
