// Under a virtual X server (1600x1000) on a 400x300 picture, left half red
// and right half blue: while a question or a requester waits for its
// answer, what the user does to the pictures behind it does nothing, then
// or after the answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

TEST_F(ProgramRunOnX11, APictureTakesNoPaintWhileABoxWaitsForAnAnswer) {
  const std::string picture = "400x300+297+92", box = "260x80+690+460";
  // The save requester starts in the home folder: the picture's own.
  script << startLines("0000FF", "HOME='" + dir.path() + "'")
         // File > Save As, then the requester's Ok for the name it offers.
         << "region 120x140+0+20 menu.png; xdotool mousemove 18 9 click 1; "
            "waitForRegionChange 120x140+0+20 menu.png; steady\n"
         << "region 400x400+60+40 requester.png; xdotool mousemove 50 112 click 1 mousemove 1500 900; "
            "waitForRegionChange 400x400+60+40 requester.png; steady\n"
         << "region " << box << " nobox.png; xdotool mousemove 151 478 click 1 mousemove 1500 900; "
         << "waitForRegionChange " << box << " nobox.png; steady\n"
         << "region " << picture << " asked.png\n"
         << QZ_STROKE(400, 200, 600, 260) << "region " << picture << " dragged.png\n"
         << "compare -metric AE asked.png dragged.png null: 2> whileAsked.txt\n"
         // The box's Cancel: the file stays as it was.
         << "xdotool mousemove 839 530 click 1 mousemove 1500 900; waitForRegion " << box << " nobox.png; steady\n"
         << QZ_STROKE(400, 200, 600, 260) << "region " << picture << " answered.png\n"
         << "compare -metric AE asked.png answered.png null: 2> afterwards.txt\n"
         << qztest::stopLines(10, "exit.rc");
  // Each of its waits for the screen may take half a minute on a machine
  // busy with the other whole-program tests.
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("whileAsked.txt"), "0") << "the drag painted behind the box\n" << err;
  EXPECT_GT(number("afterwards.txt"), 100) << "the drag after the answer painted nothing\n" << err;
  expectCleanStop(err);
}

// A question or requester opened over a picture with a stroke on it, what
// the user does behind it, and where its Cancel is.
struct BehindCase {
  const char* name;
  const char* open;
  const char* behind;
  const char* cancel;  // "X Y"
  // The part of the screen the question or requester changes; the part of
  // the picture looked at (one it leaves uncovered), as the picture's own
  // left and width; what closes what is left open once it is answered.
  const char* shown = "300x200+700+400";
  int pictureLeft = 0, pictureWidth = 380;
  const char* then = "";
};

// The picture's close box.
#define QZ_CLOSE_PICTURE QZ_STEP("mousemove 689 81 click 1")
// Two drags across the picture's part left of and above the requesters.
#define QZ_TWO_DRAGS QZ_STROKE(350, 150, 550, 350) QZ_STROKE(650, 120, 350, 320)
// '>' typed with the pointer over the picture, where the question leaves it uncovered.
#define QZ_ZOOM_KEY_OVER_THE_PICTURE "xdotool mousemove 400 150 key greater; steady\nxdotool mousemove 1500 900; steady\n"
// The batch window: a part of the screen it covers, its Cancel, the part of
// the picture right of it (left and width, in the picture) and drags there.
#define QZ_BATCH_SHOWN "100x100+100+150"
#define QZ_BATCH_CANCEL "400 487"
#define QZ_RIGHT_OF_BATCH 240, 140
#define QZ_DRAGS_RIGHT_OF_BATCH QZ_STROKE(560, 120, 660, 350) QZ_STROKE(660, 140, 560, 330)

const BehindCase kBehindCases[] = {
    // The question runs on the picture's own thread, where the drags queued
    // and were played once it was answered.
    {"DragsBehindTheCloseQuestion", QZ_CLOSE_PICTURE, QZ_TWO_DRAGS, "838 539"},
    {"UndoTypedIntoTheCloseQuestion", QZ_CLOSE_PICTURE, "xdotool key ctrl+z; steady\n", "838 539"},
    // Revert asks on the main window's thread, through the same question.
    {"DragsBehindTheRevertQuestion", QZ_REVERT_ITEM, QZ_TWO_DRAGS, "838 539"},
    // Scale opens from the menu on the main window's thread; the picture's
    // thread painted the drags at once, and a tool bar click queued on the
    // main window until the requester closed.
    {"DragsBehindScale", QZ_SCALE_ITEM, QZ_TWO_DRAGS, "858 616"},
    {"FillLayerBehindScale", QZ_SCALE_ITEM, QZ_FILL_LAYER_BUTTON, "858 616"},
    // Ctrl+N typed on the picture opens the requester on the picture's thread.
    {"DragsBehindNewImage", "xdotool key ctrl+n; steady\n", QZ_TWO_DRAGS, "836 637"},
    // '>' typed into the question or the requester with the pointer over the
    // picture: the box has no use for it and passed it to the picture, which
    // zoomed once its thread was done asking.
    {"ZoomKeyTypedIntoTheCloseQuestion", QZ_CLOSE_PICTURE, QZ_ZOOM_KEY_OVER_THE_PICTURE, "838 539"},
    {"ZoomKeyTypedIntoNewImage", "xdotool key ctrl+n; steady\n", QZ_ZOOM_KEY_OVER_THE_PICTURE, "836 637"},
    // File > Convert Files... waits for its Convert or Cancel on the main
    // window's thread; its window covers the picture's left part.
    {"DragsBehindTheBatchWindow", QZ_CONVERT_FILES, QZ_DRAGS_RIGHT_OF_BATCH, QZ_BATCH_CANCEL, QZ_BATCH_SHOWN,
     QZ_RIGHT_OF_BATCH},
    // Convert with no folder to write to: a box says to choose one, and the
    // window stays until it is cancelled.
    {"DragsBehindTheBatchFolderBox",
     "region " QZ_BATCH_SHOWN " nobatch.png\n" QZ_CONVERT_FILES
     "typeIntoField 290 402 /no/such/folder; xdotool mousemove 180 487 click 1 mousemove 1500 900\n",
     QZ_DRAGS_RIGHT_OF_BATCH, "798 538", "300x200+700+400", QZ_RIGHT_OF_BATCH,
     "waitForRegion 300x200+700+400 nobox.png; steady\nxdotool mousemove " QZ_BATCH_CANCEL
     " click 1 mousemove 1500 900; waitForRegion " QZ_BATCH_SHOWN " nobatch.png; "},
};

class BehindAQuestionOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<BehindCase> {};

// A stroke, then the question or requester, what is done behind it, and its
// Cancel: the picture is as it was when it was asked, and Ctrl+Z after the
// answer takes back the stroke, not a step made behind it.
TEST_P(BehindAQuestionOnX11, ChangesNothingThenOrAfterTheAnswer) {
  const BehindCase& c = GetParam();
  // The picture, less its corner under the scale requester (and its part
  // under the batch window).
  const std::string size = std::to_string(c.pictureWidth) + "x290+";
  const std::string crop = size + std::to_string(c.pictureLeft) + "+0",
                    picture = size + std::to_string(297 + c.pictureLeft) + "+92";
  // The picture as its file holds it, waited for: a busy machine may show
  // it a while after the first of its blue.
  script << startLines("0000FF") << "convert photo.png -crop " << crop << " +repage before.png; waitForRegion "
         << picture << " before.png\n"
         << QZ_STROKE(400, 200, 600, 260) << "region " << c.shown << " nobox.png\n"
         << c.open << "waitForRegionChange " << c.shown << " nobox.png; steady\n"
         << "region " << picture << " asked.png\n"
         << c.behind << "xdotool mousemove " << c.cancel << " click 1 mousemove 1500 900; " << c.then
         << "waitForRegion " << c.shown << " nobox.png; steady\n"
         << "region " << picture << " answered.png\n"
         << "compare -metric AE asked.png answered.png null: 2> answered.txt\n"
         // The undo is waited for: on a busy machine it may start after a steady screen.
         << "xdotool key ctrl+z; waitForRegionChange " << picture << " answered.png; steady\nregion " << picture
         << " undone.png\n"
         << "compare -metric AE before.png undone.png null: 2> undone.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("answered.txt"), "0") << "the picture changed behind the question\n" << err;
  EXPECT_EQ(contents("undone.txt"), "0") << "Ctrl+Z did not take back the stroke before the question\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, BehindAQuestionOnX11, testing::ValuesIn(kBehindCases),
                         [](const testing::TestParamInfo<BehindCase>& info) { return info.param.name; });

}  // namespace
