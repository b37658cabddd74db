// Strokes painted through a layer's mode, undone and redone among mode
// choices and settings: every step leaves the picture a document rebuilt
// from scratch with the same steps shows, and undoing or redoing a choice
// brings back the very mode with the settings made on it.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "action_fixture.h"
#include "actions/action_internal.h"
#include "app/class_registration.h"
#include "media/qz_root_media.h"
#include "modes/mode_kit.h"
#include "image/qz_mode_protocol.h"
#include "modes/qz_point_modes.h"

namespace {

using qztest::Plane;

constexpr int32_t kWidth = 24, kHeight = 16;
constexpr uint32_t kPixelizeSetCellWidth = 0x820;

struct ModeKind {
  const char* name;
  uint32_t setter;  // 0: no setting the loop changes
  std::vector<int32_t> values;
};
const ModeKind kModes[] = {
    {"Paint", 0, {}},
    {"Adjust", kQzAdjustSetHue, {59, -120, 200}},
    {"Solarize", kQzSolarizeSetThreshold, {40, 186}},
    {"Posterize", kQzPosterizeSetShift, {2, 5}},
    {"Negative", 0, {}},
    {"Pixelize", kPixelizeSetCellWidth, {2, 5}},
};

// A setting asks for a re-render; here it runs at once, as the image thread would run it.
void RerenderNow(Qz_Image* document) { Qz_DoMethod(&document->object, kQzImageRerender); }

class ModeStrokeUndoTest : public qztest::ActionTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Modes), Qz_GetGlobalData()), 0u);
  }
  static void TearDownTestSuite() { qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Modes)); }
  void SetUp() override { Qz__SetModeRerenderPoster(RerenderNow); }
  void TearDown() override {
    ActionTest::TearDown();
    Qz__SetModeRerenderPoster(nullptr);
  }

  // A picture with a gradient and `layers` paint layers, painted with the
  // program's AirBrush on the last one, which starts with Paint; what comes
  // before that is no step to undo.
  Qz_Image* Picture(int layers) {
    Qz_Image* doc = MakeDocument(kWidth, kHeight, layers);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        doc->r[y][x] = doc->undoR[y][x] = uint8_t(x * 10);
        doc->g[y][x] = doc->undoG[y][x] = uint8_t(y * 15);
        doc->b[y][x] = doc->undoB[y][x] = uint8_t(200 - x * 5);
      }
    Qz_DisposeObject(doc->media);
    doc->media = Qz_CreateObject("AirBrushMedia");
    EXPECT_NE(doc->media, nullptr);
    Qz_DoMethod(doc->media, kMediaSize, 5u);
    Qz_DoMethod(doc->media, kMediaPressure, 150u);
    Qz_Image* layer = Layer(doc, layers - 1);
    Qz_DoMethod(&doc->object, kQzImageMakeActive, layer);
    Qz_DoMethod(&layer->object, kQzImageSetLayerMode, "Paint");
    Qz_DoLayerDoesntNeedsFixing(layer);
    Qz_Object* stop = Qz_CreateObject("RootAction", kActionSetFlags, kActionPanelStop);
    EXPECT_EQ(Qz_AddImageAction(doc, stop, 0), 1u);
    RerenderNow(doc);
    return doc;
  }
  static Qz_Image* Painted(Qz_Image* doc) { return doc->activeLayer; }
  static std::vector<uint8_t> Shown(Qz_Image* doc) {
    std::vector<uint8_t> bytes;
    for (Qz_Plane p : {doc->r, doc->g, doc->b}) {
      const std::vector<uint8_t> plane = Plane(p, kWidth, kHeight);
      bytes.insert(bytes.end(), plane.begin(), plane.end());
    }
    return bytes;
  }
  static const char* CurrentName(Qz_Image* layer) {
    return layer->chosenMode ? layer->chosenModeName : layer->modeName;
  }
  static void Choose(Qz_Image* layer, const char* name) { Qz_DoMethod(&layer->object, kQzImageSetLayerMode, name); }
  static void Set(Qz_Image* layer, uint32_t setter, int32_t value) {
    Qz_DoMethod(qz::undo::currentMode(layer), setter, uint32_t(value));
  }
};

using Points = std::vector<std::pair<int32_t, int32_t>>;

// What the loop did, as a user's history: the steps done (strokes and mode
// choices, each choice a mode of its own with the settings made on it) and
// those undone, waiting to be redone.
struct History {
  struct Mode {
    int kind;
    std::map<uint32_t, int32_t> settings;
  };
  struct Step {
    bool choice;
    int mode;  // a choice: its mode
    Points stroke;
  };
  std::vector<Mode> modes{{0, {}}};  // 0: the Paint the layer starts with
  std::vector<Step> done, undone;

  int Current() const {
    for (auto step = done.rbegin(); step != done.rend(); ++step)
      if (step->choice) return step->mode;
    return 0;
  }
};

// Random choices, settings, strokes, undos and redos on the upper layer of
// two (a layer with one below takes a chosen mode at once): after every
// step the picture is the one a new document shows after the steps done,
// painted afresh with the current mode and its settings, and that mode's
// settings are the ones made on it.
TEST_F(ModeStrokeUndoTest, EveryStepShowsWhatTheStepsDoneShowWhenMadeAfresh) {
  std::mt19937 random(20240611);
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    Qz_Image* doc = Picture(2);
    Qz_Image* layer = Painted(doc);
    History h;
    std::string log;
    for (int op = 0; op < 40; ++op) {
      const int what = int(random() % 10);
      if (what < 2) {
        const int kind = int(random() % std::size(kModes));
        if (kind == h.modes[size_t(h.Current())].kind) continue;
        log += std::string(" choose ") + kModes[kind].name;
        Choose(layer, kModes[kind].name);
        h.modes.push_back({kind, {}});
        // A choice right after a choice is made again in that same step.
        if (!h.done.empty() && h.done.back().choice && h.undone.empty()) {
          h.done.back().mode = int(h.modes.size()) - 1;
        } else {
          h.done.push_back({true, int(h.modes.size()) - 1, {}});
          h.undone.clear();
        }
      } else if (what < 4) {
        History::Mode& mode = h.modes[size_t(h.Current())];
        const ModeKind& kind = kModes[mode.kind];
        if (!kind.setter) continue;
        const int32_t value = kind.values[random() % kind.values.size()];
        log += " set " + std::to_string(value);
        Set(layer, kind.setter, value);
        mode.settings[kind.setter] = value;
      } else if (what < 7) {
        Points points;
        for (int i = 0, n = 2 + int(random() % 3); i < n; ++i)
          points.push_back({int32_t(random() % kWidth), int32_t(random() % kHeight)});
        log += " stroke";
        Stroke(layer, points);
        h.done.push_back({false, 0, points});
        h.undone.clear();
      } else if (what < 9) {
        if (h.done.empty()) continue;
        log += " undo";
        ASSERT_EQ(Qz_UndoImageAction(doc), 1u) << log;
        h.undone.push_back(h.done.back());
        h.done.pop_back();
      } else {
        if (h.undone.empty()) continue;
        log += " redo";
        ASSERT_EQ(Qz_RedoImageAction(doc), 1u) << log;
        h.done.push_back(h.undone.back());
        h.undone.pop_back();
      }
      const History::Mode& current = h.modes[size_t(h.Current())];
      ASSERT_STREQ(CurrentName(layer), kModes[current.kind].name) << log;
      for (const auto& [setter, value] : current.settings)
        ASSERT_EQ(int32_t(Qz_DoMethod(qz::undo::currentMode(layer), setter + 10)), value) << log;
      // The same steps, made afresh: the current mode with its settings, the strokes done.
      Qz_Image* fresh = Picture(2);
      Choose(Painted(fresh), kModes[current.kind].name);
      for (const auto& [setter, value] : current.settings) Set(Painted(fresh), setter, value);
      for (const History::Step& step : h.done)
        if (!step.choice) Stroke(Painted(fresh), step.stroke);
      ASSERT_EQ(Shown(doc), Shown(fresh)) << log;
      DisposeDocument(fresh);
    }
    DisposeDocument(doc);
  }
}

// One layer painted over a photo, as the program opens it: each mode chosen
// takes hold when its setting is made. The stroke painted with Adjust's hue
// is undone and redone exactly, and neither brings a new Adjust or an old
// Solarize back into force.
TEST_F(ModeStrokeUndoTest, ARedoneStrokeIsPaintedWithTheModeItWasPaintedWith) {
  Qz_Image* doc = Picture(1);
  Qz_Image* layer = Painted(doc);
  Choose(layer, "Solarize");
  Set(layer, kQzSolarizeSetThreshold, 40);
  Stroke(layer, {{2, 2}, {20, 3}});
  Choose(layer, "Adjust");
  Set(layer, kQzAdjustSetHue, 59);
  Qz_Object* adjust = qz::undo::currentMode(layer);
  const std::vector<uint8_t> beforeStroke = Shown(doc);
  Stroke(layer, {{3, 12}, {21, 10}});
  const std::vector<uint8_t> afterStroke = Shown(doc);
  ASSERT_NE(afterStroke, beforeStroke);
  struct Step {
    const char* name;
    bool undo;
    const std::vector<uint8_t>* shows;
  };
  const Step steps[] = {{"undo", true, &beforeStroke}, {"redo", false, &afterStroke}, {"undo again", true, &beforeStroke}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(step.undo ? Qz_UndoImageAction(doc) : Qz_RedoImageAction(doc), 1u);
    EXPECT_EQ(Shown(doc), *step.shows);
    EXPECT_EQ(qz::undo::currentMode(layer), adjust);
    EXPECT_STREQ(CurrentName(layer), "Adjust");
    EXPECT_EQ(Qz_DoMethod(adjust, kQzAdjustGetHue), 59u);
  }
}

// Undoing a choice brings back the mode before it as it was set, and the
// picture it showed; redoing it brings back the mode undone, as it was set.
TEST_F(ModeStrokeUndoTest, UndoingAChoiceBringsBackTheModeBeforeItWithItsSettings) {
  Qz_Image* doc = Picture(2);
  Qz_Image* layer = Painted(doc);
  Choose(layer, "Adjust");
  Set(layer, kQzAdjustSetHue, 59);
  Qz_Object* adjust = qz::undo::currentMode(layer);
  Stroke(layer, {{2, 2}, {20, 12}});
  const std::vector<uint8_t> withAdjust = Shown(doc);
  Choose(layer, "Solarize");
  Set(layer, kQzSolarizeSetThreshold, 186);
  Qz_Object* solarize = qz::undo::currentMode(layer);
  const std::vector<uint8_t> withSolarize = Shown(doc);
  ASSERT_NE(withSolarize, withAdjust);
  ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
  EXPECT_EQ(qz::undo::currentMode(layer), adjust);
  EXPECT_EQ(Qz_DoMethod(adjust, kQzAdjustGetHue), 59u);
  EXPECT_EQ(Shown(doc), withAdjust);
  ASSERT_EQ(Qz_RedoImageAction(doc), 1u);
  EXPECT_EQ(qz::undo::currentMode(layer), solarize);
  EXPECT_EQ(Qz_DoMethod(solarize, kQzSolarizeGetThreshold), 186u);
  EXPECT_EQ(Shown(doc), withSolarize);
}

// One layer over a photo, a stroke on it, then a mode chosen, which waits for
// the next stroke to fix the layer. Whatever asks for the picture to be
// drawn again meanwhile (a setting of the waiting mode, a secondary image
// attached, a re-render as such) draws the stroke as it was painted; undone
// and redone, the choice shows that picture, and the stroke after it fixes
// the layer and is undone and redone to the pictures shown.
TEST_F(ModeStrokeUndoTest, ARedrawWhileAChoiceWaitsDrawsTheModeInForce) {
  struct Route {
    const char* name;
    const char* mode;  // the mode chosen
    void (*ask)(Qz_Image* doc, Qz_Image* layer, Qz_Image* other);
  };
  const Route routes[] = {
      {"a setting of the waiting mode", "Solarize", [](Qz_Image*, Qz_Image* layer, Qz_Image*) {
         Set(layer, kQzSolarizeSetThreshold, 40);
       }},
      {"the offsets of a waiting clone mode, as its page sets them", "Clone",
       [](Qz_Image*, Qz_Image* layer, Qz_Image*) {
         Set(layer, kQzCloneSetX, -9);
         Set(layer, kQzCloneSetY, 7);
       }},
      {"a secondary image attached", "Solarize", [](Qz_Image*, Qz_Image* layer, Qz_Image* other) {
         Qz_DoMethod(&layer->object, kQzImageSetSecondSource, other);
       }},
      {"a re-render asked for", "Solarize", [](Qz_Image* doc, Qz_Image*, Qz_Image*) { RerenderNow(doc); }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    Qz_Image* doc = Picture(1);
    Qz_Image* other = Picture(1);
    Qz_Image* layer = Painted(doc);
    Stroke(layer, {{2, 2}, {20, 12}});
    const std::vector<uint8_t> painted = Shown(doc);
    Choose(layer, route.mode);
    route.ask(doc, layer, other);
    EXPECT_EQ(Shown(doc), painted);
    EXPECT_STREQ(layer->modeName, "Paint");
    EXPECT_STREQ(CurrentName(layer), route.mode);
    const struct {
      const char* name;
      bool undo;
      const char* mode;
    } moves[] = {{"choice undone", true, "Paint"}, {"choice redone", false, route.mode}};
    for (const auto& move : moves) {
      SCOPED_TRACE(move.name);
      ASSERT_EQ(move.undo ? Qz_UndoImageAction(doc) : Qz_RedoImageAction(doc), 1u);
      EXPECT_EQ(Shown(doc), painted);
      EXPECT_STREQ(CurrentName(layer), move.mode);
    }
    Stroke(layer, {{3, 13}, {21, 4}});
    const std::vector<uint8_t> stroked = Shown(doc);
    EXPECT_STREQ(layer->modeName, route.mode);
    ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
    EXPECT_EQ(Shown(doc), painted);
    EXPECT_STREQ(CurrentName(layer), route.mode);
    ASSERT_EQ(Qz_RedoImageAction(doc), 1u);
    EXPECT_EQ(Shown(doc), stroked);
    Qz_DoMethod(&layer->object, kQzImageSetSecondSource, nullptr);
    DisposeDocument(doc);
    DisposeDocument(other);
  }
}

// A paint layer under another is never fixed by a stroke: a colour chosen
// for it recolours its paint at once, and the stroke after it is undone to
// the picture the choice showed.
TEST_F(ModeStrokeUndoTest, AColourForAPaintLayerUnderAnotherShowsAtOnceAndUndoesToIt) {
  Qz_Image* doc = Picture(2);
  Qz_Image* lower = Layer(doc, 0);
  Qz_DoMethod(&doc->object, kQzImageMakeActive, lower);
  Choose(lower, "Paint");
  Stroke(lower, {{2, 2}, {20, 12}});
  const std::vector<uint8_t> painted = Shown(doc);
  ASSERT_EQ(Qz_DoMethod(&lower->object, kQzImageSetColour, 0x0000FFu), 1u);
  const std::vector<uint8_t> recoloured = Shown(doc);
  EXPECT_NE(recoloured, painted);
  Stroke(lower, {{3, 13}, {21, 4}});
  const std::vector<uint8_t> stroked = Shown(doc);
  ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
  EXPECT_EQ(Shown(doc), recoloured);
  ASSERT_EQ(Qz_RedoImageAction(doc), 1u);
  EXPECT_EQ(Shown(doc), stroked);
}

}  // namespace

// One layer over a photo: a choice waits until the next stroke fixes the
// layer (a step of its own, before the stroke). Every step undone shows the
// picture shown before it, with the mode in force then, and the steps
// redone show each picture again, to the last.
TEST_F(ModeStrokeUndoTest, ChoicesFixedByTheirStrokesUndoAndRedoToThePicturesShown) {
  Qz_Image* doc = Picture(1);
  Qz_Image* layer = Painted(doc);
  Qz_Object* list = Qz_GetUndoList(doc);
  auto steps = [&] { return uint32_t(Qz_DoMethod(list, kLinkedListCount)); };
  struct Shot {
    uint32_t steps;
    std::vector<uint8_t> shown;
    std::string mode;
  };
  std::vector<Shot> shots{{steps(), Shown(doc), CurrentName(layer)}};
  auto keep = [&] { shots.push_back({steps(), Shown(doc), CurrentName(layer)}); };
  for (int32_t y = 2; y < 12; y += 2) {
    Stroke(layer, {{1, y}, {22, y + 1}});
    keep();
  }
  const std::pair<const char*, int32_t> choices[] = {{"Negative", 4}, {"GaussianBlur", 10}, {"Emboss", 16}};
  for (auto [mode, x] : choices) {
    Choose(layer, mode);
    keep();
    Stroke(layer, {{x, 0}, {x + 1, 15}});
    keep();
  }
  for (size_t i = shots.size() - 1; i > 0; --i) {
    SCOPED_TRACE(testing::Message() << "undoing step " << i);
    while (steps() > shots[i - 1].steps) ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
    ASSERT_EQ(steps(), shots[i - 1].steps);
    EXPECT_EQ(Shown(doc), shots[i - 1].shown);
    EXPECT_EQ(CurrentName(layer), shots[i - 1].mode);
  }
  for (size_t i = 1; i < shots.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "redoing step " << i);
    while (steps() < shots[i].steps) ASSERT_EQ(Qz_RedoImageAction(doc), 1u);
    EXPECT_EQ(Shown(doc), shots[i].shown);
    EXPECT_EQ(CurrentName(layer), shots[i].mode);
  }
}
