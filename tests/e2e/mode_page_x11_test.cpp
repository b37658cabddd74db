// Whole-program cases under a virtual X server (1600x1000) on a 400x300
// picture, left half red and right half blue: modes chosen, set, painted
// with, undone and redone as a user does it, each step checked by what the
// Method page or the picture shows afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where a step looks: the Method page in the panel column, or the picture
// in its window.
struct Region {
  const char* geometry;
  const char* what;
};
constexpr Region kPage{"266x800+22+76", "the Method page"};
constexpr Region kPicture{"400x300+297+92", "the picture"};
// Three clicks on the arrow that raises Swirl's Strength on the Method page.
#define QZ_SWIRL_STRENGTH_UP QZ_STEP("mousemove 280 195 click --repeat 3 --delay 300 1")

// The Image Control page's tab, and on it the first of two layers chosen
// in the pop-up the Layer thumbnail holds.
#define QZ_IMAGE_CONTROL_TAB QZ_STEP("mousemove 10 150 click 1")
#define QZ_FIRST_LAYER_CHOSEN QZ_HOLD_AND_RELEASE(154, 203, "60x40+225+210", "188", "228")

constexpr Region kSelector{"120x16+" QZ_SELECTOR_X(701) "+21", "the mode selector's name"};

enum class Kind {
  Keep,     // saves what it shows as `name` once the screen stands still
  Changes,  // waits until it no longer shows what it did before the step, then keeps it as `name`
  Shows,    // waits until it shows `name`, kept before, and must still show it once the screen stands still
  Colour,   // once the screen stands still, shows at least 100 pixels of the colour `name` (RRGGBB)
};

struct Look {
  Region region;
  Kind kind;
  const char* name;
};

struct Step {
  const char* what;  // for the failure message
  const char* does;  // shell lines; may be empty
  std::vector<Look> looks;
};

struct StepsCase {
  const char* name;
  std::vector<Step> steps;
};

const StepsCase kCases[] = {
    // A second picture handed to the running program takes the mode chosen
    // last: the page shows its Convolve matrix once, and then each mode
    // chosen on it shows its own panel alone.
    {"TheMethodPageFollowsTheModesOfAPictureHandedOver",
     {{"the Method page", QZ_METHOD_TAB, {{kPage, Kind::Changes, "empty"}}},
      {"Pixelize chosen", QZ_CHOOSE_MODE(QZ_PIXELIZE), {{kPage, Kind::Changes, "pixelize"}}},
      {"Convolve chosen", QZ_CHOOSE_MODE(QZ_CONVOLVE), {{kPage, Kind::Changes, "convolve"}}},
      {"a second picture handed over", "\"$PROGRAM\" second.png 2>>handover.log; waitForColour 00C000\n",
       {{kPage, Kind::Shows, "convolve"}}},
      {"Rub Through chosen on it", QZ_CHOOSE_MODE(QZ_RUB_THROUGH), {{kPage, Kind::Shows, "empty"}}},
      {"Pixelize chosen on it", QZ_CHOOSE_MODE(QZ_PIXELIZE), {{kPage, Kind::Shows, "pixelize"}}},
      {"Convolve chosen on it", QZ_CHOOSE_MODE(QZ_CONVOLVE), {{kPage, Kind::Shows, "convolve"}}}}},
    // A paint layer added over one painting with a set Solarize starts with
    // a Solarize of its own, whose panel takes the page; Negative, chosen
    // on it, has no panel.
    {"TheMethodPageFollowsTheModeOfANewLayer",
     {{"the Method page", QZ_METHOD_TAB, {{kPage, Kind::Changes, "empty"}}},
      {"Solarize chosen", QZ_CHOOSE_MODE(QZ_SOLARIZE), {{kPage, Kind::Changes, "solarize"}}},
      {"its threshold raised", QZ_FIRST_SLIDER_UP(59), {{kPage, Kind::Changes, "raised"}}},
      {"a paint layer added", QZ_NEW_PAINT_LAYER, {{kPage, Kind::Shows, "solarize"}}},
      {"Negative chosen on it", QZ_CHOOSE_MODE(QZ_NEGATIVE), {{kPage, Kind::Shows, "empty"}}}}},
    // After a stroke with a set Solarize, Adjust is chosen and its hue
    // turned: it waits for the next stroke, the Solarize stroke showing as
    // painted; a second stroke, undone and redone: the redo paints what the
    // undo took away, and neither brings Solarize or a fresh Adjust back.
    {"ARedoneAdjustStrokeIsTheStrokeUndone",
     {{"the Method page", QZ_METHOD_TAB, {{kPage, Kind::Changes, "empty"}}},
      {"Solarize chosen", QZ_CHOOSE_MODE(QZ_SOLARIZE), {{kPage, Kind::Changes, "solarize"}}},
      {"its threshold raised", QZ_FIRST_SLIDER_UP(59), {{kPage, Kind::Changes, "raised"}}},
      {"a stroke across the picture", QZ_STROKE(320, 120, 640, 130), {{kPicture, Kind::Changes, "solarized"}}},
      {"Adjust chosen", QZ_CHOOSE_MODE(QZ_ADJUST), {{kPage, Kind::Changes, "adjust"}}},
      {"its hue turned", QZ_FIRST_SLIDER_UP(60), {{kPage, Kind::Changes, "hue"}, {kPicture, Kind::Shows, "solarized"}}},
      {"a stroke over the red half", QZ_STROKE(330, 150, 420, 300), {{kPicture, Kind::Changes, "stroked"}}},
      {"Ctrl+Z", "xdotool key ctrl+z\n", {{kPicture, Kind::Shows, "solarized"}, {kPage, Kind::Shows, "hue"}}},
      {"redo", QZ_REDO_BUTTON, {{kPicture, Kind::Shows, "stroked"}, {kPage, Kind::Shows, "hue"}}},
      {"Ctrl+Z again", "xdotool key ctrl+z\n", {{kPicture, Kind::Shows, "solarized"}, {kPage, Kind::Shows, "hue"}}}}},
    // One layer over a photo: a choice waits until the next stroke fixes
    // the layer, a step of its own. Each Ctrl+Z (the pointer off the
    // picture) shows the picture shown before the step it takes back, the
    // Negative stroke painted with Negative again once the fix before the
    // Emboss stroke is undone; the redone steps show each picture again.
    {"FixedChoicesUndoAndRedoToThePicturesShown",
     {{"the picture", "", {{kPicture, Kind::Keep, "start"}}},
      {"Negative chosen", QZ_CHOOSE_MODE(QZ_NEGATIVE), {{kPicture, Kind::Shows, "start"}}},
      {"a Negative stroke", QZ_STROKE(320, 120, 320, 370), {{kPicture, Kind::Changes, "negative"}}},
      {"Emboss chosen", QZ_CHOOSE_MODE(QZ_EMBOSS), {{kPicture, Kind::Shows, "negative"}}},
      {"an Emboss stroke", QZ_STROKE(480, 120, 480, 370), {{kPicture, Kind::Changes, "emboss"}}},
      {"Ctrl+Z: the stroke", "xdotool key ctrl+z\n", {{kPicture, Kind::Shows, "negative"}}},
      {"Ctrl+Z: the fix", "xdotool key ctrl+z\n", {{kPicture, Kind::Shows, "negative"}}},
      {"Ctrl+Z: the choice", "xdotool key ctrl+z\n", {{kPicture, Kind::Shows, "negative"}}},
      {"redo: the choice", QZ_REDO_BUTTON, {{kPicture, Kind::Shows, "negative"}}},
      {"redo: the fix", QZ_REDO_BUTTON, {{kPicture, Kind::Shows, "negative"}}},
      {"redo: the stroke", QZ_REDO_BUTTON, {{kPicture, Kind::Shows, "emboss"}}}}},
    // Negative chosen first thing on a photo, and Ctrl+Z with the pointer
    // off the picture: the choice is undone, the selector names Paint again
    // and the next stroke paints in the paint colour.
    {"CtrlZOffThePictureUndoesTheChoiceTheSelectorShows",
     {{"the picture", "", {{kPicture, Kind::Keep, "start"}, {kSelector, Kind::Keep, "paint"}}},
      {"Negative chosen", QZ_CHOOSE_MODE(QZ_NEGATIVE), {{kSelector, Kind::Changes, "negative"}}},
      {"Ctrl+Z", "xdotool key ctrl+z\n", {{kSelector, Kind::Shows, "paint"}, {kPicture, Kind::Shows, "start"}}},
      {"a stroke", QZ_STROKE(330, 150, 420, 300), {{kPicture, Kind::Colour, "64B1FF"}}}}},
    // A stroke, then Swirl chosen on a photo's only layer: Swirl waits for
    // the next stroke, and its option changed on the Method page reaches no
    // paint before that. Undone and redone, the choice shows the stroke as
    // painted and the selector names the mode the next stroke paints with;
    // the stroke after it paints through Swirl, and undone it shows the
    // picture before it again.
    {"AnOptionOfAWaitingSwirlWaitsWithIt",
     {{"the Method page", QZ_METHOD_TAB, {{kPage, Kind::Changes, "empty"}, {kSelector, Kind::Keep, "paint"}}},
      {"a stroke across the picture", QZ_STROKE(320, 120, 640, 130), {{kPicture, Kind::Changes, "painted"}}},
      {"Swirl chosen", QZ_CHOOSE_MODE(QZ_SWIRL),
       {{kPage, Kind::Changes, "swirl"}, {kSelector, Kind::Changes, "swirling"}, {kPicture, Kind::Shows, "painted"}}},
      {"its Strength raised", QZ_SWIRL_STRENGTH_UP, {{kPage, Kind::Changes, "set"}, {kPicture, Kind::Shows, "painted"}}},
      {"Ctrl+Z: the choice", "xdotool key ctrl+z\n",
       {{kPicture, Kind::Shows, "painted"}, {kSelector, Kind::Shows, "paint"}}},
      {"redo: the choice", QZ_REDO_BUTTON, {{kPicture, Kind::Shows, "painted"}, {kSelector, Kind::Shows, "swirling"}}},
      {"a stroke over the red half", QZ_STROKE(330, 150, 420, 300), {{kPicture, Kind::Changes, "swirled"}}},
      {"Ctrl+Z: the stroke", "xdotool key ctrl+z\n",
       {{kPicture, Kind::Shows, "painted"}, {kSelector, Kind::Shows, "swirling"}}},
      {"redo: the stroke", QZ_REDO_BUTTON, {{kPicture, Kind::Shows, "swirled"}}}}},
    // A paint layer added over a photo, Negative chosen on it, a stroke,
    // then Emboss; the photo's layer made current again in the Image
    // Control's layer pop-up. Ctrl+Z takes back the Emboss of the layer
    // above, and the selector still names the current layer's Paint.
    {"UndoingAChoiceOfAnotherLayerLeavesTheSelectorOnTheCurrentLayer",
     {{"the picture", "", {{kSelector, Kind::Keep, "paint"}}},
      {"a paint layer added", QZ_NEW_PAINT_LAYER, {{kSelector, Kind::Shows, "paint"}}},
      {"Negative chosen", QZ_CHOOSE_MODE(QZ_NEGATIVE), {{kSelector, Kind::Changes, "negative"}}},
      {"a stroke", QZ_STROKE(330, 150, 420, 300), {{kPicture, Kind::Changes, "stroked"}}},
      {"Emboss chosen", QZ_CHOOSE_MODE(QZ_EMBOSS), {{kSelector, Kind::Changes, "emboss"}}},
      {"the first layer chosen", QZ_IMAGE_CONTROL_TAB QZ_FIRST_LAYER_CHOSEN, {{kSelector, Kind::Shows, "paint"}}},
      {"Ctrl+Z", "xdotool key ctrl+z\n", {{kPicture, Kind::Shows, "stroked"}, {kSelector, Kind::Shows, "paint"}}}}},
    // Negative chosen after a stroke on a photo waits for the next stroke;
    // a paint layer added over the photo's layer lays that stroke down
    // first, as it shows. The photo's layer made current again, a stroke
    // on it paints with Negative, and Ctrl+Z shows the first stroke as it
    // was painted.
    {"AChoiceWaitingWhenALayerIsAddedIsFixedFirst",
     {{"a stroke", QZ_STROKE(320, 120, 640, 130), {{kPicture, Kind::Changes, "stroked"}}},
      {"Negative chosen", QZ_CHOOSE_MODE(QZ_NEGATIVE), {{kPicture, Kind::Shows, "stroked"}}},
      {"a paint layer added", QZ_NEW_PAINT_LAYER, {{kPicture, Kind::Shows, "stroked"}}},
      {"the first layer chosen", QZ_IMAGE_CONTROL_TAB QZ_FIRST_LAYER_CHOSEN, {{kPicture, Kind::Shows, "stroked"}}},
      {"a stroke on it", QZ_STROKE(330, 150, 420, 300), {{kPicture, Kind::Changes, "negative"}}},
      {"Ctrl+Z", "xdotool key ctrl+z\n", {{kPicture, Kind::Shows, "stroked"}}},
      {"redo", QZ_REDO_BUTTON, {{kPicture, Kind::Shows, "negative"}}}}},
    // A new image layer paints through the paint layer it holds: Negative,
    // chosen while the image layer is active, is the mode the next stroke
    // paints with there, turning the layer's own black pixels white.
    {"AModeChosenOnANewImageLayerIsTheModeItPaintsWith",
     {{"an image layer added", QZ_NEW_IMAGE_LAYER, {{kSelector, Kind::Keep, "paint"}}},
      {"Negative chosen", QZ_CHOOSE_MODE(QZ_NEGATIVE), {{kSelector, Kind::Changes, "negative"}}},
      {"a stroke over the red half", QZ_STROKE(330, 150, 420, 300),
       {{kPicture, Kind::Colour, "FFFFFF"}}}}},
};

// The script lines of a step. Each look writes what it found to
// step<index>-<look>.txt: nothing when the part looked at changed as it
// should, "never changed" when it did not, and for Shows the number of
// pixels that differ. A step that fails ends the steps: those after it
// would start from the wrong screen.
std::string LookFile(size_t step, size_t look) {
  return "step" + std::to_string(step) + "-" + std::to_string(look) + ".txt";
}

std::string StepLines(const Step& step, size_t index) {
  std::string before, after;
  for (size_t i = 0; i < step.looks.size(); ++i) {
    const Look& look = step.looks[i];
    const std::string region = std::string("\"") + look.region.geometry + "\" ", name = std::string(look.name) + ".png";
    const std::string found = LookFile(index, i), was = "was" + std::to_string(i) + ".png";
    switch (look.kind) {
      case Kind::Keep: after += "steady; region " + region + name + "; : > " + found + "\n"; break;
      case Kind::Changes:
        before += "region " + region + was + "\n";
        after += "if waitForRegionChange " + region + was + "; then steady; region " + region + name + "; : > " +
                 found + "; else echo never changed > " + found + "; return; fi\n";
        break;
      case Kind::Shows:
        after += "waitForRegion " + region + name + "; steady; region " + region + "now.png; compare -metric AE " +
                 name + " now.png null: 2> " + found + "; [ \"$(cat " + found + ")\" = 0 ] || return\n";
        break;
      case Kind::Colour:
        after += std::string("steady; region ") + region + "now.png; n=$(convert now.png -fill black +opaque '#" +
                 look.name + "' -fill white -opaque '#" + look.name + "' -format '%[fx:round(mean*w*h)]' info:); " +
                 "if [ \"${n:-0}\" -ge 100 ]; then : > " + found + "; else echo \"${n:-0} pixels\" > " + found +
                 "; return; fi\n";
        break;
    }
  }
  return before + step.does + after;
}

// The script's bound: the start, and each step.
constexpr int kStartSeconds = 60, kStepSeconds = 45;

class StepsOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<StepsCase> {};

TEST_P(StepsOnX11, EachStepShowsWhatItShould) {
  const StepsCase& c = GetParam();
  // The picture handed over: green all over.
  ASSERT_EQ(std::system(("convert -size 300x200 xc:'#00C000' '" + dir.file("second.png") + "'").c_str()), 0);
  script << startLines("0000FF") << "PROGRAM='" << program << "'\n";
  script << "steps() {\n";
  for (size_t i = 0; i < c.steps.size(); ++i) script << StepLines(c.steps[i], i);
  script << "}\nsteps\n" << qztest::stopLines(10, "exit.rc");
  // Each step waits for the screen to stand still, which on a machine busy
  // with the other whole-program tests takes half a minute: the bound
  // grows with the steps.
  const int seconds = kStartSeconds + kStepSeconds * int(c.steps.size());
  if (!run("1600x1000", seconds)) {
    size_t done = 0;
    while (done < c.steps.size() && std::filesystem::exists(dir.file(LookFile(done, c.steps[done].looks.size() - 1))))
      ++done;
    FAIL() << "still running after " << seconds << " s, " << done << " of " << c.steps.size() << " steps done"
           << (done < c.steps.size() ? std::string(", at ") + c.steps[done].what : std::string());
  }
  const std::string err = contents("err.log");
  for (size_t i = 0; i < c.steps.size() && !HasFailure(); ++i)  // the steps after a failed one did not run
    for (size_t j = 0; j < c.steps[i].looks.size(); ++j) {
      const Look& look = c.steps[i].looks[j];
      const bool shows = look.kind == Kind::Shows;
      const std::string fault = shows                      ? std::string(": pixels unlike what it showed as ") + look.name
                                : look.kind == Kind::Colour ? std::string(": too few pixels of #") + look.name
                                                            : std::string(" never changed");
      EXPECT_EQ(contents(LookFile(i, j)), shows ? "0" : "")
          << "after " << c.steps[i].what << ", " << look.region.what << fault << "\n"
          << err;
    }
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, StepsOnX11, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StepsCase>& info) { return info.param.name; });

}  // namespace
