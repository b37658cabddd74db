#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"
#include "support/external_tools.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server: a start with a picture, a second start that
// hands its picture over, and a stop that ends the first cleanly.
TEST_F(ProgramRunOnX11, StartHandOverAndStop) {
  ASSERT_EQ(std::system(("convert -size 120x80 xc:'#FF0000' '" + dir.file("red.png") + "' && convert -size 120x80 "
                         "xc:'#0000FF' '" + dir.file("blue.png") + "'").c_str()),
            0);
  // The picture is drawn in bands: half of it shown, not its first pixel.
  script << qztest::programStartLines(program, state, dir.path(), "red.png", "FF0000")
         << "waitForColour FF0000 4800 || " << qztest::stacksCommand("stall.txt") << "\n"
         << "cp colour.xwd shot.xwd\n"
         << "'" << program << "' blue.png >second.log 2>&1; echo $? > second.rc\n"
         << qztest::stopLines(10, "first.rc");
  ASSERT_TRUE(run("1024x768"));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("second.rc"), "0\n") << contents("second.log");
  EXPECT_EQ(contents("first.rc"), "0\n") << err << contents("stacks.txt");
  const long red = colourCount(dir.file("shot.xwd"), "#FF0000");
  ASSERT_GE(red, 0) << "the screenshot could not be read";
  EXPECT_GE(red, 120 * 80 / 2) << "the document window did not show the picture\n" << err << contents("stall.txt");
}

// The scripts count pixels of exactly one colour, black as well as any
// other, in the whole picture or a part of it.
TEST_F(ProgramRunOnX11, ColourCountsTakeOnlyThatColour) {
  const std::string picture = dir.file("counted.xwd");  // black, its left half white, one red pixel
  ASSERT_EQ(std::system(("convert -size 10x10 xc:black -fill white -draw 'rectangle 0,0 4,9' -fill '#FF0000' -draw "
                         "'point 9,9' '" + picture + "'").c_str()),
            0);
  struct Case {
    const char* colour;
    const char* geometry;
    long count;
  } const cases[] = {{"#000000", "", 49},        {"#FFFFFF", "", 50}, {"#FF0000", "", 1},
                     {"#00FF00", "", 0},         {"#000000", "5x5+5+5", 24}, {"#FFFFFF", "5x5+5+5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colour) + " " + c.geometry);
    EXPECT_EQ(colourCount(picture, c.colour, c.geometry), c.count);
  }
}

}  // namespace
