#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "e2e/gated_program.h"
#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server, Save (Ctrl+S) of a picture: while the save is
// held half way (a stand-in for a slow disk holds one of its writes), the
// picture window's status line shows the save's progress and the file is
// not yet replaced; once the write goes on, the file is written and the
// status line shows its text again.
TEST_F(ProgramRunOnX11, ASaveShowsItsProgressInThePicturesStatusLine) {
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("photo.ppm")));
  ASSERT_TRUE(qztest::makeGatedProgram(dir));
  // The picture window's status line, under the picture.
  const std::string line = "400x24+296+396";
  script << qztest::programStartLines(dir.file("gated.sh"), state, dir.path(), "photo.ppm", "FF0000",
                                      "HOME='" + dir.path() + "'")
         << "cp photo.ppm original.ppm; touch -d @0 photo.ppm\n"
         // The bar's colour shows once the save has told some progress.
         << "xdotool key ctrl+s; waitForColour 3CB4FF 200 && steady; region " << line << " line-held.png\n"
         << "stat -c %Y photo.ppm > held.txt\n"
         << "convert line-held.png -fill black +opaque '#3CB4FF' -fill white -opaque '#3CB4FF' -trim "
            "-format '%w' info: > filled.txt\n"
         // The write goes on; the status line shows its text again.
         << "timeout 10 sh -c 'echo go > gate'\n"
         << "waitForRegionChange " << line << " line-held.png; steady; region " << line << " line-after.png\n"
         << "{ convert line-after.png -fill black +opaque '#3CB4FF' -fill white -opaque '#3CB4FF' -format "
            "'%[fx:round(mean*w*h)] ' info:; convert line-after.png -colorspace gray -threshold 50% -negate "
            "-format '%[fx:round(mean*w*h)]' info:; } > after.txt\n"
         << "stat -c %Y photo.ppm > saved.txt; compare -metric AE original.ppm photo.ppm null: 2> same.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  // A third of the picture was written when the write was held: the bar
  // fills about a third of the line.
  const int filled = std::atoi(contents("filled.txt").c_str());
  EXPECT_GT(filled, 100) << "no progress in the status line while the save was held\n" << err;
  EXPECT_LT(filled, 200);
  EXPECT_EQ(contents("held.txt"), "0\n") << "the file was replaced before the save ended";
  // No bar is left, and the line's text (dark pixels) is back.
  int barLeft = -1, text = 0;
  std::istringstream(contents("after.txt")) >> barLeft >> text;
  EXPECT_EQ(barLeft, 0) << "the status line stayed on the progress";
  EXPECT_GT(text, 20) << "the status line shows no text";
  EXPECT_NE(contents("saved.txt"), "0\n") << "the save did not write the file";
  EXPECT_EQ(contents("same.txt"), "0") << "the saved picture differs";
  expectCleanStop(err);
}

}  // namespace
