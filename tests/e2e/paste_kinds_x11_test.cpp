// Whole-program cases under a virtual X server (1600x1000): Ctrl+V with what
// other programs put on the clipboard. A photo program's JPEG pastes as a
// new picture; text alone is no picture, and a box says so.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

constexpr const char* kNoPicture = "The clipboard holds no picture that can be pasted";

// A 200x150 green JPEG offered as image/jpeg alone, as xclip serves one type.
TEST_F(ProgramRunOnX11, AJpegOnTheClipboardPastesAsANewPicture) {
  script << startLines("0000FF")
         << "convert -size 200x150 xc:'#00FF00' green.jpg\n"
         << "xclip -selection clipboard -t image/jpeg -i green.jpg & X=$!\n"
         << "sleep 0.5; xdotool key ctrl+v; steady\n"
         << "shot pasted.xwd; convert pasted.xwd -fuzz 6% -fill black +opaque '#00FF00' -fill white -opaque '#00FF00' "
            "-format '%[fx:round(mean*w*h)]' info: > green.txt\n"
         << "kill $X 2>/dev/null\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("green.txt"), 200 * 150 / 2) << "the JPEG did not paste as a picture\n" << err;
  EXPECT_EQ(err.find(kNoPicture), std::string::npos) << err;
  expectCleanStop(err);
}

// Text alone: the box is still up when the program is stopped, which
// prints its text.
TEST_F(ProgramRunOnX11, TextOnTheClipboardIsNoPictureAndABoxSaysSo) {
  script << startLines("0000FF")
         << "printf 'hello' | xclip -selection clipboard & X=$!\n"
         << "sleep 0.5; shot before.xwd; xdotool key ctrl+v; waitForChange before.xwd 100; steady\n"
         << "kill $X 2>/dev/null\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_NE(err.find(kNoPicture), std::string::npos) << err;
}

}  // namespace
