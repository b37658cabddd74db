// A whole-program case under a virtual X server (1600x1000): the batch
// window reached from the File menu, with files added through the file
// requester.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// File > Convert Files..., used as a person would: TIFF chosen, a JPEG cut
// short and a whole PNG added through the file requester, OK pressed before
// an output folder is given. The window says to choose one and stays, its
// list whole; with the folder typed in, OK converts both, and the closing box
// names the JPEG as converted only in part (opening it says it is damaged).
TEST_F(ProgramRunOnX11, BatchConversionKeepsItsListUntilAFolderIsGivenAndNamesADamagedFile) {
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && mkdir out && cp photo.png good.png && " +
                         "convert -size 300x200 gradient:red-blue -quality 95 whole.jpg && " +
                         "head -c $(($(stat -c %s whole.jpg) / 2)) whole.jpg > cut.jpg")
                            .c_str()),
            0);
  // The batch window's parts once TIFF is chosen, and the file requester's.
  const char* list = "440x200+80+70";
  script << qztest::programStartLines(program, state, dir.path(), "photo.png", "0000FF", "HOME='" + dir.path() + "'")
         << QZ_CONVERT_FILES << QZ_HOLD_AND_RELEASE(88, 448, "60x200+55+420", "88", "463") << "steady\n";  // TIFF
  for (const char* name : {"cut.jpg", "good.png"}) {
    script << "region 150x20+90+445 field.png; xdotool mousemove 154 291 click 1 mousemove 1500 900; "
              "waitForRegionChange 150x20+90+445 field.png; steady\n"  // Add Files: the requester
           << "typeIntoField 150 453 " << name << "; region " << list << " list.png\n"
           << "xdotool mousemove 151 478 click 1 mousemove 1500 900; waitForRegionChange " << list
           << " list.png; steady\n";  // its Ok: the file is listed
  }
  script << "region " << list << " listed.png\n"
         << "xdotool mousemove 180 487 click 1 mousemove 1500 900; waitForColour FFCC00 300; echo $? > asked.txt\n"
         << "shot asked.xwd; xdotool key Return; steady; region " << list << " kept.png\n"
         << "compare -metric AE listed.png kept.png null: 2> kept.txt\n"
         << "typeIntoField 290 363 '" << dir.file("out") << "'\n"
         << "xdotool mousemove 180 487 click 1 mousemove 1500 900; waitForColour FFCC00 300; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("asked.txt"), "0\n") << "no box asked for a folder\n" << err;
  EXPECT_EQ(contents("kept.txt"), "0") << "the window and its list did not stay\n" << err;
  EXPECT_EQ(qztest::pixelDifferences(dir.file("good.png"), dir.file("out/good.tif")), 0) << err;
  EXPECT_NE(err.find("Batch Convert (not answered): 2 of 2 files were converted.\nThis one was converted only in "
                     "part:\ncut.jpg: the file is damaged and was read only as far as it could be\n"),
            std::string::npos)
      << err;
  expectCleanStop(err);
}

}  // namespace
