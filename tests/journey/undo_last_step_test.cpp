// Short sequences the random journeys found wrong, played through the
// program's own commands: one Ctrl+Z after the last step shows the picture
// from before it, and two steps that take each other back (a flip done
// twice, a turn and the opposite turn) show it too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "journey/journey_program.h"

namespace qztest::journey {
namespace {

using Action = std::function<void(JourneyProgram&)>;

const Action kStroke = [](JourneyProgram& p) {
  p.ChooseTool(Tool::Freehand);
  p.Drag({{22, 29}, {40, -5}, {10, -2}, {45, 13}});
};
const Action kNewColour = [](JourneyProgram& p) { p.SetColour(0x443e97); };
const Action kOtherColour = [](JourneyProgram& p) { p.SetColour(0x47bb5f); };
const Action kUndo = [](JourneyProgram& p) { p.UndoKey(); };
const Action kRedo = [](JourneyProgram& p) { p.Redo(); };
const Action kFix = [](JourneyProgram& p) { p.Fix(); };
const Action kCrop = [](JourneyProgram& p) {
  p.ChooseTool(Tool::Crop);
  p.Drag({{5, 5}, {40, 30}});
  p.PressCrop();
};
Action Mode(const char* key) {
  return [key](JourneyProgram& p) { p.ChooseMode(key); };
}
Action Menu(uint16_t command) {
  return [command](JourneyProgram& p) { p.Menu(command); };
}
constexpr uint16_t kTurnLeft = 96, kTurnRight = 95, kFlipAcross = 89, kScaleHalf = 79, kFlipLayerDown = 93;
constexpr uint16_t kNewPaintLayer = 73, kNewImageLayer = 74, kFillLayer = 143;

struct Case {
  const char* name;
  std::vector<Action> steps;  // the last one is undone
  bool shows = true;          // the last step changes the picture (Fix lays down what shows)
};

const Case kCases[] = {
    {"scale from the menu", {kStroke, Menu(kScaleHalf)}},
    {"a quarter turn after a stroke", {kStroke, Menu(kTurnLeft)}},
    {"fix after a turn", {kStroke, Menu(kTurnRight), kFix}, false},
    {"fix after a flip", {kStroke, Menu(kFlipAcross), kFix}, false},
    {"fix on a new paint layer", {kStroke, Menu(kNewPaintLayer), kFix}, false},
    // The filled layer is opaque already: the stroke shows nothing new.
    {"a stroke after Fill Layer on an image layer", {Menu(kNewImageLayer), Menu(kFillLayer), kStroke}, false},
    {"Fill Layer after a stroke on an image layer", {Menu(kNewImageLayer), kStroke, Menu(kFillLayer)}},
    {"a turn after a new colour", {kStroke, kNewColour, Menu(kTurnRight)}},
    {"a flip after a new colour", {kStroke, kNewColour, Menu(kFlipAcross)}},
    {"a crop after a new colour", {kStroke, kNewColour, kCrop}},
    {"a crop over a stroke on an image layer", {Menu(kNewImageLayer), kStroke, kCrop}},
    {"a crop over Fill Layer on an image layer", {Menu(kNewImageLayer), Menu(kFillLayer), kCrop}},
    // The second choice replaces the first; neither is in force before the fix.
    {"fix after a mode chosen twice", {kStroke, Mode("GaussianBlur"), Mode("Posterize"), kFix}, false},
    {"fix after a scale and a mode chosen twice",
     {kStroke, Menu(kScaleHalf), kStroke, Mode("GaussianBlur"), Mode("Posterize"), kFix}, false},
    // Undone, the fill is replayed in the mode it was made in, the choice still waiting.
    {"fix after Fill Layer and a mode", {Menu(kFillLayer), kStroke, Mode("GaussianBlur"), kFix}, false},
    // Undone, the fix gives each layer its waiting choice back; the selector ends on the active one's.
    {"fix after modes on two paint layers",
     {Mode("Posterize"), Menu(kNewPaintLayer), Mode("GaussianBlur"), kStroke, kFix}, false},
    // The stroke lies on the paint layer the image layer holds, where the choice waits.
    {"a flip after a mode chosen on an image layer",
     {Menu(kNewImageLayer), kStroke, Mode("Negative"), Menu(kFlipAcross)}},
    // The new colour was shown at once (a layer lies below); undone, the fix
    // must not give the stroke back in the colour before.
    {"fix after a new colour shown over a layer, under a new paint layer",
     {Menu(kNewPaintLayer), kStroke, kNewColour, Menu(kNewPaintLayer), kFix}, false},
    // The choice waits on the paint layer the image layer holds; undone, the fix gives it back there.
    {"fix after a mode chosen on an image layer, under a new paint layer",
     {Menu(kNewImageLayer), kStroke, Mode("Negative"), Menu(kNewPaintLayer), kFix}, false},
    {"fix over a filled image layer under a paint layer",
     {Menu(kNewImageLayer), Menu(kFillLayer), Menu(kNewPaintLayer), kFix},
     false},
};

TEST(UndoLastStep, ShowsThePictureBeforeIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    JourneyProgram program;
    ASSERT_TRUE(program.OpenPhoto(48, 36));
    for (size_t i = 0; i + 1 < c.steps.size(); ++i) c.steps[i](program);
    const Picture before = program.Shown();
    c.steps.back()(program);
    if (c.shows) {
      ASSERT_GT(PixelsApart(program.Shown(), before), 0) << "the last step changed nothing";
    } else {
      EXPECT_EQ(PixelsApart(program.Shown(), before), 0) << "the last step changed what shows";
    }
    program.UndoKey();
    const Picture undone = program.Shown();
    EXPECT_EQ(PixelsApart(undone, before), 0) << undone.width << "x" << undone.height;
    // The selector shows the mode the next stroke paints with.
    const std::string modeShown = program.ModeShown();
    if (!modeShown.empty()) {
      EXPECT_EQ(modeShown, program.ModePainting());
    }
  }
}

struct BackAgainCase {
  const char* name;
  std::vector<Action> setUp;
  Action step, back;
};

// An image layer shows its own layers over its pixels: a stroke on one must
// move with it, whether it is the active layer or lies under another.
const BackAgainCase kBackAgainCases[] = {
    {"a layer flip of an image layer", {Menu(kNewImageLayer), kStroke}, Menu(kFlipLayerDown), Menu(kFlipLayerDown)},
    {"a flip over an image layer under a paint layer",
     {Menu(kNewImageLayer), kStroke, Menu(kNewPaintLayer)},
     Menu(kFlipAcross),
     Menu(kFlipAcross)},
    {"turns over an image layer under a paint layer",
     {Menu(kNewImageLayer), kStroke, Menu(kNewPaintLayer)},
     Menu(kTurnLeft),
     Menu(kTurnRight)},
    // The redo keeps a copy of the picture to undo to; a new colour waiting
    // on an image layer must not be fixed into that copy while it is made.
    {"a flip redone over image layers with a new colour waiting",
     {Menu(kNewImageLayer), kNewColour, Menu(kNewImageLayer), Menu(kTurnRight), Menu(kFlipAcross), kOtherColour,
      kUndo},
     kRedo,
     kUndo},
};

TEST(StepAndItsOpposite, ShowThePictureBeforeThem) {
  for (const BackAgainCase& c : kBackAgainCases) {
    SCOPED_TRACE(c.name);
    JourneyProgram program;
    ASSERT_TRUE(program.OpenPhoto(48, 36));
    for (const Action& step : c.setUp) step(program);
    const Picture before = program.Shown();
    c.step(program);
    ASSERT_GT(PixelsApart(program.Shown(), before), 0) << "the step changed nothing";
    c.back(program);
    const Picture back = program.Shown();
    EXPECT_EQ(PixelsApart(back, before), 0) << back.width << "x" << back.height;
  }
}

}  // namespace
}  // namespace qztest::journey
