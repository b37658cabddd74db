#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server (1600x1000) on a 400x300 picture, left half red
// and right half blue: what a user does to set a case up, a step that
// changes the picture and the step that should take the change back.
struct BackAgainCase {
  const char* name;
  const char* setUp;   // ends with the screen to come back to
  const char* change;  // must change the screen
  const char* back;    // must bring the set-up screen back
  const char* setShows = nullptr;  // a colour (RRGGBB) the set-up picture must show, when one proves it set up
};

const BackAgainCase kCases[] = {
    // Paint to Negative is four modes back in the selector's list; the
    // stroke goes on the picture's own paint layer.
    {"TransparencyOffThenOnShowsTheNegativeStrokeAgain",
     QZ_PREVIOUS_MODE QZ_PREVIOUS_MODE QZ_PREVIOUS_MODE QZ_PREVIOUS_MODE
         QZ_STROKE(400, 200, 560, 260),
     QZ_TRANSPARENCY_ITEM, QZ_TRANSPARENCY_ITEM, "00FFFF"},  // red turned cyan
    // The clone tool; a Control drag from the blue half to the red sets the
    // offset, the stroke in the red half copies blue, Ctrl+Z takes it back.
    {"AStrokeAfterANewCloneOffsetUndoes",
     // The button is clicked on the main window's thread and the drags go to
     // the view's: the drag waits until the button shows the tool chosen.
     "region 28x28+504+30 was.png; xdotool mousemove 518 44 click 1 mousemove 1500 900\n"
     "waitForRegionChange 28x28+504+30 was.png; steady\n"
     "xdotool mousemove 600 200 keydown ctrl mousedown 1; for i in 1 2 3 4 5; do xdotool mousemove $((600 - 40 * i)) "
     "200; sleep 0.05; done; xdotool mouseup 1 keyup ctrl; xdotool mousemove 1500 900; steady\n",
     QZ_STROKE(330, 150, 420, 300), "xdotool key ctrl+z; steady\n"},
    // A stroke across the picture, then the crop tool's box over part of it
    // and its Crop in the Tool page; Ctrl+Z with the pointer off the
    // picture brings back the whole picture with the whole stroke.
    {"UndoingACropBringsBackTheStrokeBeforeIt", QZ_STROKE(330, 150, 640, 300),
     QZ_CHOOSE_TOOL(QZ_CROP_TOOL) QZ_STROKE(320, 110, 600, 330) QZ_TOOL_TAB QZ_STEP("mousemove 154 261 click 1"),
     "xdotool key ctrl+z; steady\n"},
    // A stroke, a new paint layer over it and Fix; a stroke on the new
    // layer, then Ctrl+Z twice (the stroke, the fix): the first stroke,
    // which the fix had cleared from its layer, shows again.
    {"UndoingFixKeepsTheStrokeOnTheLayerBelow", QZ_STROKE(330, 150, 640, 300) QZ_NEW_PAINT_LAYER QZ_FIX_BUTTON,
     QZ_STROKE(330, 280, 640, 120), "xdotool key ctrl+z; steady\nxdotool key ctrl+z; steady\n"},
    // A stroke on a new image layer, then Fill Layer from the tool bar;
    // Ctrl+Z takes the fill back and the stroke shows again.
    {"UndoingFillLayerKeepsTheStrokeOnAnImageLayer", QZ_NEW_IMAGE_LAYER QZ_STROKE(330, 150, 640, 300),
     QZ_FILL_LAYER_BUTTON, "xdotool key ctrl+z; steady\n"},
};

class BackAgainOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<BackAgainCase> {};

TEST_P(BackAgainOnX11, TheStepTakesTheChangeBack) {
  const BackAgainCase& c = GetParam();
  // The picture in its window.
  const std::string picture = "-crop 400x300+297+92 +repage";
  script << startLines("0000FF") << c.setUp << "shot set.xwd\n"
         << c.change << "shot changed.xwd\n"
         << c.back << "shot back.xwd\n"
         << "for f in set changed back; do convert $f.xwd " << picture << " $f.png; done\n"
         << "compare -metric AE set.png changed.png null: 2> changed.txt\n"
         << "compare -metric AE set.png back.png null: 2> back.txt\n";
  if (c.setShows)
    script << "convert set.png -fill black +opaque '#" << c.setShows << "' -fill white -opaque '#" << c.setShows
           << "' -format '%[fx:round(mean*w*h)]' info: > shows.txt\n";
  script << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("changed.txt"), 100) << "the step changed nothing\n" << err;
  EXPECT_EQ(contents("back.txt"), "0") << "the picture did not come back\n" << err;
  if (c.setShows) {
    EXPECT_GT(number("shows.txt"), 100) << "the set-up picture shows too little #" << c.setShows << "\n" << err;
  }
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackAgainOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BackAgainCase>& info) { return info.param.name; });

}  // namespace
