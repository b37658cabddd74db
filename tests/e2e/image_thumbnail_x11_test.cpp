#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The Image Control panel's Image thumbnail on a 1600x1000 screen, and the
// upper and lower halves of a 36 x 48 thumbnail centred in it.
constexpr const char* kImageThumbnail = "64x48+123+110";
constexpr const char* kCentredTop = "36x24+137+110";
constexpr const char* kCentredBottom = "36x24+137+134";

// Under a virtual X server, the 400x300 photo (left half red, right half
// blue) turned with Image > Rotate > 90°: the panel's thumbnail of it takes
// the turned picture's shape, 36 x 48 (red above blue) in the middle of its
// box, instead of keeping the 64 x 48 it had and showing the turned picture
// squeezed into it, or sitting at the box's left edge.
TEST_F(ProgramRunOnX11, TheImageThumbnailTakesTheTurnedPicturesShape) {
  script << startLines("FF0000") << "region " << kImageThumbnail << " before.png\n"
         << QZ_TURN_ITEM << "waitForRegionChange " << kImageThumbnail << " before.png; steady\n"
         << "shot turned.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string shot = dir.file("turned.xwd");
  EXPECT_EQ(colourCount(shot, "#FF0000", kImageThumbnail), 36 * 24);
  EXPECT_EQ(colourCount(shot, "#0000FF", kImageThumbnail), 36 * 24);
  EXPECT_EQ(colourCount(shot, "#FF0000", kCentredTop), 36 * 24) << "the thumbnail is centred in its box";
  EXPECT_EQ(colourCount(shot, "#0000FF", kCentredBottom), 36 * 24) << "the thumbnail is centred in its box";
  expectCleanStop(contents("err.log"));
}

}  // namespace
