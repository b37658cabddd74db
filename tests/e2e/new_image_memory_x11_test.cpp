#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the new-image requester's fields and its Ok button show on a
// 1600x1000 screen.
#define QZ_WIDTH_FIELD "815 419 "
#define QZ_HEIGHT_FIELD "818 441 "
#define QZ_OK_BUTTON "748 634"

// Under a virtual X server, the machine's free memory taken as 512 MB: Ctrl+N,
// 12000 x 12000 typed, Ok. The picture (more than a gigabyte) is refused
// with a box saying what it needs before any of it is made: the program
// stays small while the box is up. A stop then leaves the box's text on
// stderr.
TEST_F(ProgramRunOnX11, ANewImageTheMemoryCannotHoldIsRefusedWithABox) {
  script << startLines("FF0000", "QZ_MEMORY_LIMIT=512M") << "shot before.xwd\n"
         << "xdotool key ctrl+n; changed before.xwd asked.xwd; steady\n"
         << "typeIntoField " QZ_WIDTH_FIELD "12000\n"
         << "typeIntoField " QZ_HEIGHT_FIELD "12000\n"
         << "shot typed.xwd\n"
         << "xdotool mousemove " QZ_OK_BUTTON " click 1 mousemove 1500 900; changed typed.xwd refused.xwd; steady\n"
         << "grep VmRSS /proc/$P/status | awk '{print $2}' > rss.kb\n"
         << "shot refused.xwd; convert refused.xwd refused.png\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  expectCleanStop(err);
  EXPECT_NE(err.find("Error (not answered): A new picture of 12000 x 12000 pixels needs about "), std::string::npos)
      << err;
  EXPECT_NE(err.find(" of memory, and only about 448 MB can be had."), std::string::npos) << err;
  const long rssKb = number("rss.kb");
  EXPECT_GT(rssKb, 0);
  EXPECT_LT(rssKb, 700 * 1024) << "the picture was made after all";
}

}  // namespace

namespace {

// Where the requester's memory line shows.
#define QZ_MEMORY_LINE "130x18+735+592"

// Under a virtual X server: Ctrl+N, 1000 typed into the width (the memory
// line changes while the field is still being typed into), Tab and at once
// 700, which replaces the height Tab selected, Ok: the picture made is
// 1000 x 700, white to its far corner.
TEST_F(ProgramRunOnX11, ANewImagesMemoryFollowsTheTypingAndTabMovesToTheHeight) {
  script << startLines("608CFF", {}, "")
         << "region 150x250+715+370 none.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 none.png; "
            "steady\n"
         << "region " QZ_MEMORY_LINE " memory.png\n"
         << "typeIntoField " QZ_WIDTH_FIELD "1000\n"
         << "waitForRegionChange " QZ_MEMORY_LINE " memory.png && echo follows > memory.txt\n"
         << "xdotool key Tab && xdotool type 700\n"
         << "region 100x100+1150+700 desktop.png; xdotool mousemove " QZ_OK_BUTTON " click 1 mousemove 1500 900\n"
         << "waitForRegionChange 100x100+1150+700 desktop.png; steady\n"
         << "region 4x4+1290+786 corner.png; convert corner.png -format '%[hex:p{0,0}]' info: > corner.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("memory.txt"), "follows\n") << "the line waited for the field to be left";
  EXPECT_EQ(contents("corner.txt").substr(0, 6), "FFFFFF") << "no 1000 x 700 picture reaches there\n" << err;
  expectCleanStop(err);
}

}  // namespace

namespace {

// Where a second picture's window would show its title, below the first's
// caption (which is drawn inactive while the box holds the keys).
#define QZ_CASCADED_TITLE "500x35+290+90"

// Under a virtual X server, the machine's free memory taken as 12 MB: a
// 1000 x 1000 photo opened (about 7 MB) with an image layer added (about
// 6 MB more, its parts made one by one). Image > Scale > Double Size is
// refused with a box; so is Image > Duplicate, whose copy needs about 15 MB
// at once, with the same box saying what the copy needs, and no copy is
// made. A stop then leaves the box's text on stderr.
TEST_F(ProgramRunOnX11, ADuplicateTheMemoryCannotHoldIsRefusedWithABoxAsDoubleSizeIs) {
  ASSERT_EQ(std::system(("convert -size 1000x1000 xc:'#FF0000' -fill '#0000FF' -draw 'rectangle 500,0 999,999' '" +
                         dir.file("big.png") + "'")
                            .c_str()),
            0);
  script << startLines("FF0000", "QZ_MEMORY_LIMIT=12M", "big.png") << QZ_NEW_IMAGE_LAYER << "steady\n"
         << "shot layered.xwd; region " QZ_CASCADED_TITLE " title.png\n"
         << QZ_DOUBLE_SIZE_ITEM << "shot doubled.xwd; convert doubled.xwd doubled.png\n"
         << "xdotool key Return; waitForChange doubled.xwd 0; steady; shot answered.xwd\n"
         << QZ_DUPLICATE_ITEM << "shot duplicated.xwd; convert duplicated.xwd duplicated.png\n"
         << "region " QZ_CASCADED_TITLE " titleAfter.png\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  expectCleanStop(err);
  EXPECT_NE(err.find("Error (not answered): A copy of a picture of 1000 x 1000 pixels needs about "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(" of memory, and only about 11 MB can be had."), std::string::npos) << err;
  EXPECT_GT(qztest::pixelDifferences(dir.file("layered.xwd"), dir.file("doubled.xwd")), 0)
      << "Double Size showed no box";
  EXPECT_EQ(qztest::pixelDifferences(dir.file("title.png"), dir.file("titleAfter.png")), 0)
      << "a copy's window opened";
}

}  // namespace
