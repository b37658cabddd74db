// Under a virtual X server (1600x1000), a first start on a 400x300 picture
// (left half red, right half blue), played at a user's pace: the picture a
// user makes with File > New is the one the keys and the menus act on from
// the moment it shows, whichever thread gets where first.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;
using qztest::kActiveCaption;

// The new picture's window, a step down and right of the first, and a part
// of its picture no other window covers.
constexpr const char* kNewPicture = "300x200+340+130";
// The first picture's caption, above the new window.
constexpr const char* kFirstCaption = "400x14+297+74";
// A part of the screen the save requester (its format first) covers once it shows.
constexpr const char* kSaveRequester = "150x100+700+400";

// Escape closes the tip of the day, a stroke on the picture, Ctrl+N and the
// requester's Ok: only the new picture's caption looks active (the first
// one's stayed so). A stroke on the new picture, Ctrl+Z: the new picture's
// stroke goes, and Ctrl+S asks where to save the new picture instead of
// writing the first picture's file. The keys went back to the first
// picture when the requester closed, and that picture's thread, busy with
// the requester until the new picture was made, heard it after the new
// window had taken them: the first picture became current again behind
// the new window that held the keys.
TEST_F(ProgramRunOnX11, TheNewPictureTakesTheKeysWhenItShows) {
  const std::string firstStart = dir.file("first-start");  // no preferences: the tip shows
  script << qztest::programStartLines(program, firstStart, dir.path(), "photo.png", "0000FF")
         << "waitForColour " << kActiveCaption << " 4000; md5sum photo.png > photo.md5\n"
         << "xdotool key Escape; sleep 0.4\n"
         << "xdotool mousemove 400 200 mousedown 1; for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove "
            "$((400 + 20 * i)) $((200 + 6 * i)); sleep 0.05; done; xdotool mouseup 1 mousemove 1500 900; sleep 0.4\n"
         << "region 150x250+715+370 none.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 none.png; "
            "sleep 1\n"
         << "region " << kNewPicture << " nonew.png; xdotool mousemove 748 634 click 1 mousemove 1500 900\n"
         << "waitForRegionChange " << kNewPicture << " nonew.png; steady; region " << kNewPicture
         << " blank.png; shot shown.xwd\n"
         << QZ_STROKE(400, 180, 600, 280) << "region " << kNewPicture << " stroked.png\n"
         << "xdotool key ctrl+z; waitForRegionChange " << kNewPicture << " stroked.png; steady; region " << kNewPicture
         << " undone.png\n"
         << "compare -metric AE blank.png undone.png null: 2> undone.txt\n"
         << "region " << kSaveRequester << " nosave.png; xdotool key ctrl+s; waitForRegionChange " << kSaveRequester
         << " nosave.png && echo asked > asked.txt; steady\n"
         << "md5sum -c --status photo.md5 && echo kept > kept.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(colourCount(dir.file("shown.xwd"), kActiveCaption, kFirstCaption), 0)
      << "the first picture still looks as if it held the keys\n" << err;
  EXPECT_EQ(contents("undone.txt"), "0") << "Ctrl+Z did not take back the new picture's stroke\n" << err;
  EXPECT_EQ(contents("asked.txt"), "asked\n") << "Ctrl+S did not ask where to save the new picture\n" << err;
  EXPECT_EQ(contents("kept.txt"), "kept\n") << "Ctrl+S wrote the first picture's file\n" << err;
  expectCleanStop(err);
}

// A stroke on the photo, then File > New by its key, and Return and Ctrl+Z
// typed at once as the requester shows, as a quick user does: Ctrl+Z acts on
// the new picture, and the photo keeps its stroke where it still shows, left
// of the new window. The keys went back to the photo's window as the
// requester closed; its thread, busy making the new picture, heard that
// after the new picture had become current, made the photo current again,
// and Ctrl+Z, waiting behind it, took back the photo's stroke.
TEST_F(ProgramRunOnX11, KeysTypedAtOnceAfterTheNewPictureIsAskedForActOnIt) {
  // The photo's left edge, which the new window leaves uncovered.
  constexpr const char* kPhotoEdge = "14x240+299+140";
  script << startLines("0000FF") << "region " << kPhotoEdge << " plain.png\n"
         << QZ_STROKE(305, 150, 305, 370) << "region " << kPhotoEdge << " stroked.png\n"
         << "region 150x250+715+370 none.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 none.png\n"
         << "region " << kNewPicture << " nonew.png; xdotool key --delay 40 Return ctrl+z\n"
         << "waitForRegionChange " << kNewPicture << " nonew.png; steady; region " << kPhotoEdge << " after.png\n"
         << "compare -metric AE stroked.png after.png null: 2> kept.txt\n"
         << "compare -metric AE plain.png stroked.png null: 2> stroke.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_NE(contents("stroke.txt"), "0") << "the stroke did not show on the photo\n" << err;
  EXPECT_EQ(contents("kept.txt"), "0") << "Ctrl+Z took back the photo's stroke\n" << err;
  expectCleanStop(err);
}

}  // namespace
