// Whole-program cases under a virtual X server (1600x1000): work painted
// and not fixed (in Paint mode a stroke, then a fill or a text; or a stroke
// through an earlier clone source), the clone tool chosen and its source
// set with a Control drag. Neither the choice nor the source changes a
// pixel of that work, on the screen or in the saved file; a stroke after it
// copies the picture from the source, Ctrl+Z takes that stroke back and
// the redo button brings it back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

#define QZ_CLONE_TOOL 518, 44
#define QZ_FILL_TOOL 269, 44
#define QZ_TEXT_TOOL 241, 44

// A drag from (x0, y0) to (x1, y1) in five moves with the Control key held.
#define QZ_CONTROL_DRAG(x0, y0, x1, y1)                                                                       \
  "xdotool mousemove " #x0 " " #y0 " keydown ctrl mousedown 1; for i in 1 2 3 4 5; do xdotool mousemove "    \
  "$((" #x0 " + (" #x1 " - " #x0 ") * i / 5)) $((" #y0 " + (" #y1 " - " #y0 ") * i / 5)); sleep 0.05; done; " \
  "xdotool mouseup 1 keyup ctrl mousemove 1500 900; steady\n"

struct CloneSourceCase {
  const char* name;
  bool newPicture;      // File > New (640 x 480, white) instead of the opened photo
  const char* paint;    // the work, left unfixed
  const char* source;   // the Control drag from the source to where it is copied
  const char* stroke;   // the stroke that clones
  const char* picture;  // where the picture shows (WxH+X+Y)
  const char* target;   // a part of the picture the clone stroke paints on...
  const char* from;     // ...and the same part shifted back by the offset, as the source shows it
};

const CloneSourceCase kCases[] = {
    // A stroke over the blue half and the red half filled; the source set
    // 200 pixels right of where it is copied: a stroke on the filled half
    // shows the blue half below the painted stroke.
    {"AStrokeAndAFillOnTheOpenedPhoto", false,
     QZ_STROKE(530, 130, 660, 180) QZ_CHOOSE_TOOL(QZ_FILL_TOOL) QZ_STEP("mousemove 320 370 click 1"),
     QZ_CONTROL_DRAG(600, 300, 400, 300), QZ_STROKE(320, 330, 470, 330), "400x300+297+92", "120x10+335+325",
     "120x10+535+325"},
    // Clone paint as the work: the clone tool, a source 200 pixels right
    // of where it is copied and a stroke on the red half showing blue; the
    // freehand tool chosen after it. The new source is 240 pixels left of
    // where it is copied: a stroke on the blue half shows red, and the
    // stroke before keeps its blue.
    {"AnEarlierSourceOnTheOpenedPhoto", false,
     QZ_CHOOSE_TOOL(QZ_CLONE_TOOL) QZ_CONTROL_DRAG(600, 150, 400, 150) QZ_STROKE(320, 150, 470, 150)
         QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL),
     QZ_CONTROL_DRAG(350, 330, 590, 330), QZ_STROKE(540, 330, 680, 330), "400x300+297+92", "120x10+550+325",
     "120x10+310+325"},
    // A stroke on a new paint layer over the photo's own, where a mode
    // chosen is rendered at once; the source as in the first case.
    {"AStrokeOnANewPaintLayer", false, QZ_NEW_PAINT_LAYER QZ_STROKE(330, 130, 460, 180),
     QZ_CONTROL_DRAG(600, 300, 400, 300), QZ_STROKE(320, 330, 470, 330), "400x300+297+92", "120x10+335+325",
     "120x10+535+325"},
    // A stroke and a text on a new white picture (the freehand tool chosen
    // after it takes the text box's handles away); the source set 100
    // pixels left of and 240 above where it is copied, so that a clone
    // stroke under the painted one copies its left end and the white left of it.
    {"AStrokeAndATextOnANewPicture", true,
     QZ_STROKE(350, 170, 600, 170) QZ_CHOOSE_TOOL(QZ_TEXT_TOOL)
         "xdotool mousemove 700 250 click 1 type --delay 60 'gg'; steady\n" QZ_CHOOSE_TOOL(QZ_FREEHAND_TOOL),
     QZ_CONTROL_DRAG(450, 170, 550, 410), QZ_STROKE(350, 410, 600, 410), "640x480+297+92", "200x4+375+408",
     "200x4+275+168"},
};

class CloneSourceOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<CloneSourceCase> {};

TEST_P(CloneSourceOnX11, SettingTheSourceChangesNoWorkAndAStrokeClones) {
  const CloneSourceCase& c = GetParam();
  const std::string picture = c.picture;
  script << (c.newPicture ? startLines("608CFF", {}, "") + qztest::newPictureLines() : startLines("0000FF"))
         << "region " << picture << " start.png\n"
         << c.paint << "region " << picture << " painted.png\n"
         << QZ_CHOOSE_TOOL(QZ_CLONE_TOOL) << "region " << picture << " chosen.png\n"
         << c.source << "region " << picture << " set.png\n";
  // The opened photo saved in place keeps the work as it showed.
  if (!c.newPicture) script << "xdotool key ctrl+s; steady\n";
  script << c.stroke << "region " << picture << " cloned.png\n"
         << "xdotool key ctrl+z; steady; region " << picture << " undone.png\n"
         << QZ_REDO_BUTTON << "steady; region " << picture << " redone.png\n"
         << "compare -metric AE start.png painted.png null: 2> painted.txt\n"
         << "compare -metric AE painted.png chosen.png null: 2> chosen.txt\n"
         << "compare -metric AE painted.png set.png null: 2> set.txt\n"
         << "compare -metric AE set.png cloned.png null: 2> cloned.txt\n"
         << "compare -metric AE set.png undone.png null: 2> undone.txt\n"
         << "compare -metric AE cloned.png redone.png null: 2> redone.txt\n"
         << "convert cloned.png -crop " << c.target << " +repage target.png; convert set.png -crop " << c.from
         << " +repage from.png; compare -metric AE target.png from.png null: 2> copied.txt\n";
  if (!c.newPicture) script << "compare -metric AE painted.png photo.png null: 2> saved.txt\n";
  script << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 420));
  const std::string err = contents("err.log");
  ASSERT_GT(number("painted.txt"), 1000) << "the work does not show\n" << err;
  EXPECT_EQ(contents("chosen.txt"), "0") << "choosing the clone tool changed the picture";
  EXPECT_EQ(contents("set.txt"), "0") << "setting the source changed the picture";
  if (!c.newPicture) {
    EXPECT_EQ(contents("saved.txt"), "0") << "the saved file differs from the painted picture";
  }
  EXPECT_GT(number("cloned.txt"), 1000) << "the clone stroke does not show";
  EXPECT_EQ(contents("copied.txt"), "0") << "the clone stroke does not copy the picture from the source";
  EXPECT_EQ(contents("undone.txt"), "0") << "Ctrl+Z did not take the clone stroke back";
  EXPECT_EQ(contents("redone.txt"), "0") << "redo did not bring the clone stroke back";
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, CloneSourceOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CloneSourceCase>& info) { return info.param.name; });

}  // namespace
