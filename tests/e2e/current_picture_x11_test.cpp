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
// The photo's caption, above a window opened a step down and right of it,
// and its left edge, which that window leaves uncovered.
constexpr const char* kPhotoCaption = "400x14+297+74";
constexpr const char* kPhotoEdge = "14x240+299+140";
// A part of the window opened a step down and right of the photo.
constexpr const char* kNextPicture = "300x200+340+130";
// A part of the window opened a step down and right of the photo that the
// save requester covers once it shows.
constexpr const char* kSaveRequester = "100x100+400+250";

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

// File > New makes a white picture, current; Image > Hide View hides it:
// the photo, still on screen, is current (the panel shows it), its window
// holds the keys, and Ctrl+S saves the photo rather than asking where to
// save the hidden picture.
TEST_F(ProgramRunOnX11, HidingTheNewPicturesViewLeavesThePhotoCurrent) {
  script << startLines("0000FF") << qztest::newPictureLines() << QZ_HIDE_VIEW_ITEM << "shot hidden.xwd\n"
         << "touch -d @0 photo.png; xdotool key ctrl+s; steady; stat -c %Y photo.png > saved.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  const std::string hidden = dir.file("hidden.xwd");
  EXPECT_LT(colourCount(hidden, "FFFFFF", kNextPicture), 1000) << "the new picture still shows\n" << err;
  EXPECT_GT(colourCount(hidden, "FF0000", kCurrentThumbnail), 500) << "the photo is not current\n" << err;
  EXPECT_GT(colourCount(hidden, kActiveCaption, kPhotoCaption), 1000) << "the photo's window lacks the keys\n" << err;
  EXPECT_NE(number("saved.txt"), 0) << "Ctrl+S did not save the photo\n" << err;
  expectCleanStop(err);
}

// A stroke on the photo, Image > Duplicate, and Ctrl+Z and Ctrl+S typed at
// once as the copy shows: both act on the copy. Ctrl+S asks where to save
// the copy instead of writing the photo's file, and once the requester is
// gone the photo shows its stroke still.
TEST_F(ProgramRunOnX11, KeysTypedAsADuplicateShowsActOnTheCopy) {
  script << startLines("0000FF") << "md5sum photo.png > photo.md5; region " << kPhotoEdge << " plain.png\n"
         << QZ_STROKE(305, 150, 305, 370) << "region " << kPhotoEdge << " stroked.png\n"
         << "region " << kNextPicture << " none.png\n"
         << QZ_DUPLICATE_ITEM << "waitForRegionChange " << kNextPicture << " none.png; region " << kSaveRequester
         << " nosave.png; xdotool key ctrl+z ctrl+s\n"
         << "waitForRegionChange " << kSaveRequester << " nosave.png && echo asked > asked.txt; steady\n"
         << "region " << kSaveRequester << " asked.png; xdotool key Escape; waitForRegionChange " << kSaveRequester
         << " asked.png; steady; region " << kPhotoEdge << " after.png\n"
         << "md5sum -c --status photo.md5 && echo kept > kept.txt\n"
         << "compare -metric AE plain.png stroked.png null: 2> stroke.txt\n"
         << "compare -metric AE stroked.png after.png null: 2> stroked.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_NE(contents("stroke.txt"), "0") << "the stroke did not show on the photo\n" << err;
  EXPECT_EQ(contents("stroked.txt"), "0") << "Ctrl+Z took back the photo's stroke\n" << err;
  EXPECT_EQ(contents("asked.txt"), "asked\n") << "Ctrl+S did not ask where to save the copy\n" << err;
  EXPECT_EQ(contents("kept.txt"), "kept\n") << "Ctrl+S wrote the photo's file\n" << err;
  expectCleanStop(err);
}

}  // namespace
