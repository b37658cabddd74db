#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, as a user: the Load & Save panel's save page,
// EPS chosen, shows the page options; A4 chosen there and 20 mm typed into
// each border hold for File > Save As with EPS chosen in its requester,
// whose "Image Size" shows the 400 x 300 picture fitted inside them. A
// width of 100 mm typed there places it 57 points (20 mm) in, 283 by 213
// points (100 by 75 mm) large.
TEST_F(ProgramRunOnX11, APageSetInTheLoadAndSavePanelPlacesAnEpsSavedLater) {
  // The save requester starts in the home folder.
  script << startLines("FF0000", "HOME='" + dir.path() + "'")
         << QZ_STEP("mousemove 10 725 click 1")   // the panel column's Load & Save tab
         << QZ_STEP("mousemove 67 104 click 1")   // its save page
         << QZ_STEP("mousemove 154 591 click 1")  // EPS
         << QZ_HOLD_AND_RELEASE(107, 672, "100x60+40+690", "107", "702") << "steady\n"  // "Page Size": A4
         << "typeIntoField 117 761 20\n" << QZ_STEP("key Return")  // Left
         << "typeIntoField 246 761 20\n" << QZ_STEP("key Return")  // Right
         << "typeIntoField 114 785 20\n" << QZ_STEP("key Return")  // Top
         << "typeIntoField 246 785 20\n" << QZ_STEP("key Return")  // Bottom
         << "shot panel.xwd\n"
         << QZ_STEP("mousemove 18 9 click 1") << QZ_STEP("mousemove 50 112 click 1")    // File > Save As
         << QZ_HOLD_AND_RELEASE(130, 423, "60x200+90+440", "129", "617") << "steady\n"  // the format: EPS
         << "xdotool mousemove 262 425 click 1 key ctrl+a type 100\n"                   // "Image Size": Width
         << QZ_STEP("key Return") << "shot requester.xwd\n"
         << QZ_STEP("mousemove 151 501 click 1")  // Ok
         << "i=0; while [ ! -s photo.eps ] && [ $i -lt 240 ]; do sleep 0.25; i=$((i+1)); done\n"
         << "grep -a -m1 '^%%BoundingBox' photo.eps > box.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("box.txt"), "%%BoundingBox: 57 57 340 270\n") << err;
  expectCleanStop(err);
}

// Under a virtual X server, as a user: the Load & Save panel's EPS page
// shows what the next save uses. A width of 100 mm typed into File > Save
// As's EPS options (the requester then cancelled) turns fitting off and
// sets 101.6 dpi for the 400 x 300 photo: the panel's "Image Size" and "Fit
// to page" then read exactly as they do when the same width is typed in the
// panel itself, and no longer as they read before. (The width field itself
// is left out of the comparison: one typed into shows as its editor draws it.)
TEST_F(ProgramRunOnX11, TheLoadAndSavePanelShowsThePageTheSaveRequesterSet) {
  const std::string kPlacement = "260x90+25+800";  // the panel's "Image Size" and "Fit to page"
  script << startLines("FF0000", "HOME='" + dir.path() + "'")
         << QZ_STEP("mousemove 10 725 click 1")   // the panel column's Load & Save tab
         << QZ_STEP("mousemove 67 104 click 1")   // its save page
         << QZ_STEP("mousemove 154 591 click 1")  // EPS
         << "region " << kPlacement << " before.png\n"
         << QZ_STEP("mousemove 18 9 click 1") << QZ_STEP("mousemove 50 112 click 1")    // File > Save As
         << QZ_HOLD_AND_RELEASE(130, 423, "60x200+90+440", "129", "617") << "steady\n"  // the format: EPS
         << "typeIntoField 262 425 100\n" << QZ_STEP("key Tab")  // "Image Size": Width (Return would press Ok)
         << QZ_STEP("mousemove 433 501 click 1")                                         // Cancel
         << "region " << kPlacement << " after.png\n"
         << "typeIntoField 113 829 100\n" << QZ_STEP("key Return")  // the panel's own "Image Size": Width
         << "region " << kPlacement << " typed.png\n"
         << "for f in before after typed; do convert $f.png -fill black -draw 'rectangle 60,14 132,42' $f.png; done\n"
         << "compare -metric AE after.png typed.png null: 2> same.txt\n"
         << "compare -metric AE before.png typed.png null: 2> differs.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("same.txt"), "0") << "the panel does not show the page the requester set\n" << err;
  EXPECT_GT(number("differs.txt"), 100) << "typing the width changed nothing in the panel\n" << err;
  EXPECT_FALSE(std::ifstream(dir.file("photo.eps")).good()) << "the cancelled requester saved";
  expectCleanStop(err);
}

}  // namespace
