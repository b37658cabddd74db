// Whole-program cases under a virtual X server (1600x1000): numbers typed
// as a user on a French keyboard types them, with a decimal comma, reach
// the picture whole; a number a field cannot read is refused with a box
// naming the field, the requester staying or the field's old value coming
// back; and Image > Scale... scales the layers with the picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// The new-picture requester's Width and Height fields, and its unit chooser
// held down and released on Centimetres, three lines above Pixels.
#define QZ_NEW_WIDTH "815 416 "
#define QZ_NEW_HEIGHT "815 438 "
#define QZ_NEW_IN_CENTIMETRES QZ_HOLD_AND_RELEASE(727, 479, "60x40+690+425", "727", "434") "steady\n"
// The scale requester's fields and its Ok.
#define QZ_SCALE_WIDTH "741 420 "
#define QZ_SCALE_HEIGHT "741 439 "
#define QZ_SCALE_OK "727 617"
// File > Page Setup..., its Left and Top margins (in inches as it opens) and its Ok.
#define QZ_PAGE_SETUP_ITEM QZ_STEP("mousemove 18 9 click 1") QZ_STEP("mousemove 60 226 click 1")
#define QZ_MARGIN_LEFT "225 252 "
#define QZ_MARGIN_TOP "225 296 "
#define QZ_PAGE_SETUP_OK "119 379"
// The tool bar's zoom field.
#define QZ_ZOOM_FIELD "410 44 "
// The tool bar's text tool.
#define QZ_TEXT_TOOL 241, 44

// The warning picture of the box that refuses a number.
constexpr const char* kWarning = "FFCC00";

// Ctrl+S on a picture not saved yet, its file named `name` in the format
// of entry `format` of the save requester's list (1, the program's own, is
// chosen as it opens; 3 is PNG), then a wait until the file is written. The
// own format's options stand taller, so its File field lies lower.
std::string saveAsLines(const std::string& name, int format) {
  constexpr int kPopUpX = 92, kPopUpY = 443, kNative = 1;
  return std::string("region 100x40+150+340 unasked.png; xdotool key ctrl+s; waitForRegionChange 100x40+150+340 "
                     "unasked.png; steady\n") +
         (format == kNative ? "" : qztest::chooseFormatLines(kPopUpX, kPopUpY, kNative, format)) +
         "typeIntoField 180 " + (format == kNative ? "398 " : "359 ") + name + "; steady\n" + QZ_SAVE_OK + "i=0; while [ ! -s " + name +
         " ] && [ $i -lt 240 ]; do sleep 0.25; i=$((i+1)); done; steady\n";
}

// File > New in centimetres, "21,0" x "29,7" (A4) typed with decimal commas:
// at 72 dpi the saved picture is 595 x 841 pixels, not 595 x 822 (29 cm).
TEST_F(ProgramRunOnX11, ANewPictureTakesCentimetresTypedWithADecimalComma) {
  // The save requester opens on the home folder: the case's own.
  script << startLines("608CFF", "HOME='" + dir.path() + "'", "")
         << qztest::newPictureLines(QZ_NEW_IN_CENTIMETRES "typeIntoField " QZ_NEW_WIDTH "21,0\n"
                                    "typeIntoField " QZ_NEW_HEIGHT "29,7\n")
         << saveAsLines("a4.png", 3) << "identify -format '%w %h' a4.png > size.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("size.txt"), "595 841") << "21,0 x 29,7 cm at 72 dpi\n" << err;
  expectCleanStop(err);
}

// Page set-up's Left and Top margins typed as "0,75" (inches): the page
// printed to a file and rendered by Ghostscript at 72 dpi has the 400 x 300
// picture 54 pixels in from the sheet's left and top, not at its edges.
TEST_F(ProgramRunOnX11, MarginsTypedWithADecimalCommaPlaceThePrintedPicture) {
  if (!qztest::haveTool("gs")) GTEST_SKIP() << "gs is not installed";
  script << startLines("FF0000", "HOME='" + dir.path() + "'") << QZ_PAGE_SETUP_ITEM
         << "typeIntoField " QZ_MARGIN_LEFT "0,75\ntypeIntoField " QZ_MARGIN_TOP "0,75\n"
         << QZ_STEP("mousemove " QZ_PAGE_SETUP_OK " click 1")
         << "shot before.xwd; xdotool key ctrl+p; waitForChange before.xwd 5000 && steady && xdotool key Return\n"
         << "i=0; while ! grep -qa '^%%EOF' photo.ps 2>/dev/null && [ $i -lt 150 ]; do sleep 0.2; i=$((i+1)); done\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  expectCleanStop(err);
  ASSERT_EQ(std::system(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 -sOutputFile='" + dir.file("page.ppm") +
                         "' '" + dir.file("photo.ps") + "' && convert '" + dir.file("page.ppm") +
                         "' -format '%@' info: > '" + dir.file("drawn.txt") + "'").c_str()),
            0)
      << "no page was printed\n" << err;
  int width = 0, height = 0, left = 0, top = 0;
  ASSERT_EQ(std::sscanf(contents("drawn.txt").c_str(), "%dx%d+%d+%d", &width, &height, &left, &top), 4)
      << contents("drawn.txt");
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 300);
  EXPECT_NEAR(left, 54, 1) << "0,75 inch from the sheet's left edge";
  EXPECT_NEAR(top, 54, 1) << "0,75 inch from the sheet's top edge";
}

// Image > Scale... with "1,024" typed as the width, a whole number of
// pixels: Ok brings a box naming the field; once it is answered the
// requester still stands, and Cancel leaves the picture as it was (Ctrl+S
// writes it 400 x 300).
TEST_F(ProgramRunOnX11, AWidthTheScaleRequesterCannotReadIsRefusedAndTheRequesterStays) {
  const std::string labels = "40x40+690+410";  // the requester's "Width" and "Height"
  script << startLines("FF0000") << QZ_SCALE_ITEM << "region " << labels << " open.png\n"
         << "typeIntoField " QZ_SCALE_WIDTH "1,024; steady; shot before.xwd\n"
         << "xdotool mousemove " QZ_SCALE_OK " click 1 mousemove 1500 900; waitForChange before.xwd 500; steady; "
            "shot box.xwd\n"
         << "xdotool key Return; steady; region " << labels << " answered.png\n"
         << "compare -metric AE open.png answered.png null: 2> kept.txt\n"
         << QZ_STEP("key Escape") << "xdotool key ctrl+s; steady; identify -format '%w %h' photo.png > size.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(colourCount(dir.file("box.xwd"), kWarning), 100) << "no box refused the width\n" << err;
  EXPECT_EQ(contents("kept.txt"), "0") << "the requester went";
  EXPECT_EQ(contents("size.txt"), "400 300") << "the picture was scaled";
  expectCleanStop(err);
}

// The tool bar's zoom field applies its number as the typing leaves it:
// "2,5" and Return bring the box, and once it is answered the field shows
// 100 again and the picture stands at 100% as it did.
TEST_F(ProgramRunOnX11, AZoomTheFieldCannotReadIsRefusedAndTheOldZoomComesBack) {
  const std::string fieldAndPicture = "500x300+300+38";
  script << startLines("FF0000") << "region " << fieldAndPicture << " before.png\n"
         << "typeIntoField " QZ_ZOOM_FIELD "2,5; xdotool key Return mousemove 1500 900\n"
         << "waitForColour " << kWarning << " 100 && echo shown > box.txt; steady\n"
         << "xdotool key Return; steady; region " << fieldAndPicture << " after.png\n"
         << "compare -metric AE before.png after.png null: 2> kept.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("box.txt"), "shown\n") << "no box refused the zoom\n" << err;
  EXPECT_EQ(contents("kept.txt"), "0") << "the field or the picture's zoom changed";
  expectCleanStop(err);
}

// File > New (640 x 480), a text box typed near its top left, Image >
// Scale... down to 320 x 240 and its Ok as the requester first comes: the
// layered file Ctrl+S writes holds no layer larger than the picture, as
// libtiff's tiffinfo reads it.
TEST_F(ProgramRunOnX11, ScalingDownScalesTheLayersOfTheSavedLayeredFile) {
  if (!qztest::haveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  script << startLines("608CFF", "HOME='" + dir.path() + "'", "") << qztest::newPictureLines()
         << QZ_CHOOSE_TOOL(QZ_TEXT_TOOL)
         << "region 300x60+317+100 empty.png; xdotool mousemove 317 112 click 1 type --delay 60 'Quillantrix'\n"
         << "waitForRegionChange 300x60+317+100 empty.png; steady\n"
         << QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL) << QZ_SCALE_ITEM << "typeIntoField " QZ_SCALE_WIDTH "320\n"
         << "typeIntoField " QZ_SCALE_HEIGHT "240; steady; shot before.xwd\n"
         << "xdotool mousemove " QZ_SCALE_OK " click 1 mousemove 1500 900; waitForChange before.xwd 5000; steady\n"
         << saveAsLines("scaled.qls", 1) << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  expectCleanStop(err);
  // The file's pictures as libtiff reads them: the picture, its thumbnail, then each layer's.
  ASSERT_EQ(std::system(("tiffinfo '" + dir.file("scaled.qls") + "' 2>/dev/null | sed -n "
                         "'s/.*Image Width: \\([0-9]*\\) Image Length: \\([0-9]*\\).*/\\1 \\2/p' > '" +
                         dir.file("sizes.txt") + "'").c_str()),
            0);
  std::istringstream sizes(contents("sizes.txt"));
  int pictureWidth = 0, pictureHeight = 0, width = 0, height = 0, count = 0;
  ASSERT_TRUE(sizes >> pictureWidth >> pictureHeight) << "no layered file was saved\n" << err;
  EXPECT_EQ(pictureWidth, 320);
  EXPECT_EQ(pictureHeight, 240);
  for (; sizes >> width >> height; ++count) {
    SCOPED_TRACE(count);
    EXPECT_LE(width, pictureWidth) << "a layer runs past the picture's right edge";
    EXPECT_LE(height, pictureHeight) << "a layer runs past the picture's bottom edge";
  }
  EXPECT_GE(count, 2) << "no layer was saved beside the thumbnail";
}

}  // namespace
