// A whole-program case under a virtual X server (1600x1000): a PNG whose
// ground is clear (transparent black) with an opaque black square opens
// in its window and its thumbnail with the ground shown light, so the
// square stands out; a stroke across it shows, its undo gives back the
// screen exactly, and Ctrl+S writes the file's colours and alpha back
// byte for byte. Scaled to double size from the Image menu, the ground
// still shows light (not black) and saves clear; a stroke across it,
// fixed into the picture, stays as it showed (but for a level of rounding)
// when the layer is then cleared, and saves opaque.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the 200x150 picture shows in its window, and the picture part of
// the image control panel's thumbnail of it.
constexpr const char* kPicture = "200x150+297+92";
constexpr const char* kThumbnail = "60x44+126+113";
constexpr int kSquarePixels = 81 * 71;  // rectangle 60,40 140,110, corners inclusive
// The picture at double size, where it shows in its grown window.
constexpr const char* kDoubled = "400x300+297+92";

// A shell command writing how many pixels of the picture FILE are darker
// than half (dark) or lighter (light) to OUT.
std::string countLines(const std::string& file, const char* which, const std::string& out) {
  return std::string("convert ") + file + " -colorspace gray -threshold 50% " +
         (std::string(which) == "dark" ? "-negate " : "") + "-format '%[fx:round(mean*w*h)]' info: > " + out + "\n";
}

TEST_F(ProgramRunOnX11, AClearGroundShowsLightAndKeepsItsAlphaThroughPaintUndoAndSave) {
  const std::string pic = dir.file("pic.png");
  ASSERT_EQ(std::system(("convert -size 200x150 xc:none -fill black -draw 'rectangle 60,40 140,110' PNG32:'" + pic +
                         "' && convert '" + pic + "' rgba:'" + dir.file("before.rgba") + "'")
                            .c_str()),
            0);
  // The start waits for the darker checks of the clear ground.
  script << startLines("C6C6C6 5000", {}, "pic.png") << "region " << kPicture << " opened.png; region " << kThumbnail
         << " thumb.png\n"
         << countLines("opened.png", "dark", "dark.txt") << countLines("thumb.png", "light", "thumbLight.txt")
         << countLines("thumb.png", "dark", "thumbDark.txt")
         // A stroke from the clear top left across the square.
         << QZ_STROKE(310, 110, 480, 225) << "region " << kPicture << " stroked.png\n"
         << "compare -metric AE opened.png stroked.png null: 2> stroke.txt\n"
         << "xdotool key ctrl+z; waitForRegion " << kPicture << " opened.png; echo $? > undo.txt\n"
         << "xdotool key ctrl+s; steady; convert pic.png rgba:after.rgba; cmp -s before.rgba after.rgba; "
            "echo $? > saved.txt\n"
         << QZ_DOUBLE_SIZE_ITEM << "region " << kDoubled << " doubled.png\n"
         << countLines("doubled.png", "dark", "doubledDark.txt")
         << "xdotool key ctrl+s; steady; convert pic.png -alpha extract -threshold 50% "
            "-format '%w %h %[fx:round(mean*w*h)]' info: > doubledAlpha.txt; convert pic.png -alpha extract "
            "-fill black +opaque white -format '%[fx:round(mean*w*h)]' info: > doubledOpaque.txt\n"
         << QZ_STROKE(310, 110, 480, 225) << "region " << kDoubled << " doubledStroke.png\n"
         << QZ_FIX_BUTTON << QZ_CLEAR_LAYER_BUTTON << "region " << kDoubled << " fixed.png\n"
         << "compare -metric AE -fuzz 1% doubledStroke.png fixed.png null: 2> fixed.txt\n"
         << "xdotool key ctrl+s; steady; convert pic.png -alpha extract -threshold 50% "
            "-format '%[fx:round(mean*w*h)]' info: > fixedOpaque.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(number("dark.txt"), kSquarePixels) << "only the square shows dark in the window\n" << err;
  EXPECT_GT(number("thumbLight.txt"), 600) << "the thumbnail's clear ground shows light";
  EXPECT_GT(number("thumbDark.txt"), 100) << "the thumbnail shows the square";
  EXPECT_GT(number("stroke.txt"), 1000) << "the stroke shows";
  EXPECT_EQ(contents("undo.txt"), "0\n") << "the undo gives back what the window showed";
  EXPECT_EQ(contents("saved.txt"), "0\n") << "the saved file has other colours or alpha";
  EXPECT_EQ(number("doubledDark.txt"), 4 * kSquarePixels) << "only the doubled square shows dark, the ground light";
  EXPECT_EQ(contents("doubledAlpha.txt"), "400 300 " + std::to_string(4 * kSquarePixels))
      << "the doubled picture saves its ground clear, its square opaque";
  EXPECT_EQ(number("doubledOpaque.txt"), 4 * kSquarePixels) << "the doubled square saves fully opaque, 255";
  EXPECT_EQ(contents("fixed.txt"), "0") << "the fixed stroke shows whole after the layer is cleared";
  EXPECT_GT(number("fixedOpaque.txt"), 4 * kSquarePixels + 1000) << "the fixed stroke saves opaque over the clear ground";
  expectCleanStop(err);
}

}  // namespace
