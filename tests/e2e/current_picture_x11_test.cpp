// Under a virtual X server (1600x1000), on the 400x300 photo (left half
// red, right half blue): the current picture, the one the Image Control
// panel shows and Ctrl+S saves, is the picture whose window holds the keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;
using qztest::kActiveCaption;
using qztest::kQuestionIcon;
using qztest::kQuestionText;

// The picture the Image Control panel shows as the current one.
constexpr const char* kCurrentThumbnail = "60x40+125+115";
// The photo's window's close box, and the caption of the window a step
// down and right of it (a second view, or a picture opened next).
constexpr const char* kPhotoCloseBox = "689 81";
constexpr const char* kNextCaption = "380x10+330+100";

// A stroke leaves the photo with changes, and its close box asks before it
// closes. A second start on a green picture hands it over meanwhile: it
// shows, but behind the question it is not current, so the panel goes on
// showing the photo; the question still takes Escape (Cancel, the photo
// stays), and then the green picture's window takes the keys and the
// green picture is current.
TEST_F(ProgramRunOnX11, APictureHandedOverBehindAQuestionBecomesCurrentOnceItIsAnswered) {
  ASSERT_EQ(std::system(("convert -size 300x200 xc:'#00FF00' '" + dir.file("green.png") + "'").c_str()), 0);
  script << startLines("0000FF") << QZ_STROKE(400, 200, 500, 260)
         << "xdotool mousemove " << kPhotoCloseBox << " click 1 mousemove 1500 900\n"
         << "waitForColour " << kQuestionIcon << " 500 && echo asked > asked.txt; steady; region " << kQuestionText
         << " question.png\n"
         << "'" << program << "' green.png 2>>handover.log\n"
         << "waitForColour 00FF00 20000; steady; shot held.xwd\n"
         << "xdotool key Escape; waitForRegionChange " << kQuestionText << " question.png; steady; shot answered.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log") + contents("handover.log");
  ASSERT_EQ(contents("asked.txt"), "asked\n") << "closing the photo did not ask\n" << err;
  const std::string held = dir.file("held.xwd"), answered = dir.file("answered.xwd");
  EXPECT_EQ(colourCount(held, "00FF00", kCurrentThumbnail), 0) << "the green picture became current behind the question\n"
                                                               << err;
  EXPECT_GT(colourCount(held, "FF0000", kCurrentThumbnail), 500) << "the photo is no longer current\n" << err;
  EXPECT_GT(colourCount(answered, "FF0000"), 10000) << "Escape did not keep the photo\n" << err;
  EXPECT_GT(colourCount(answered, "00FF00", kCurrentThumbnail), 1000) << "the green picture is not current\n" << err;
  EXPECT_GT(colourCount(answered, kActiveCaption, kNextCaption), 1000) << "its window does not hold the keys\n" << err;
  expectCleanStop(err);
}

// Image > New View, then the first window's close box: the view left shows
// that it holds the keys, and Ctrl+S saves the photo.
TEST_F(ProgramRunOnX11, TheViewLeftAfterAnotherClosesHoldsTheKeys) {
  script << startLines("0000FF") << "xdotool mousemove 99 9 click 1; steady\n"
         << "region " << kNextCaption << " none.png; xdotool mousemove 120 206 click 1 mousemove 1500 900; "
         << "waitForRegionChange " << kNextCaption << " none.png; steady\n"
         << "xdotool mousemove " << kPhotoCloseBox << " click 1 mousemove 1500 900; steady; shot closed.xwd\n"
         << "touch -d @0 photo.png; xdotool key ctrl+s; steady; stat -c %Y photo.png > saved.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  const std::string closed = dir.file("closed.xwd");
  EXPECT_GT(colourCount(closed, "FF0000"), 50000) << "the view left does not show the photo\n" << err;
  EXPECT_GT(colourCount(closed, kActiveCaption, kNextCaption), 1000) << "the view left does not hold the keys\n" << err;
  EXPECT_NE(number("saved.txt"), 0) << "Ctrl+S did not save the photo\n" << err;
  expectCleanStop(err);
}

}  // namespace
