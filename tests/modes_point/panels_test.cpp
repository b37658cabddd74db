// The modes' options panels: each gadget drives its setter and re-renders
// the layer, each setter shows in its gadget, Adjust's reset button brings
// every slider back, the levels panel shows the document's counts and its
// preset points, and without the panel classes the modes work all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_histogram.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "gadgets/qz_widgets.h"
#include "modes/mode_panel.h"
#include "modes/qz_point_modes.h"
#include "objects/object_services.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "compositor/mode_panel_kit.h"
#include "point_kit.h"

namespace {

namespace mp = qz::modes;
using qztest::Document;

using qztest::PanelOf;

// The panels with the histogram gadget the levels show.
class PointPanels : public qztest::ModePanelTest {
 protected:
  // Registers the histogram gadget class after the base setup; the levels panel in these tests is
  // built only when that class exists, and the assert stops the test if registration does not
  // answer 1.
  void SetUp() override {
    ModePanelTest::SetUp();
    ASSERT_EQ(Qz_InitHistogramClass(nullptr), 1u);
  }
  // Unregisters the histogram class before the base teardown, the reverse of the order in SetUp.
  void TearDown() override {
    Qz_CleanupHistogramClass();
    ModePanelTest::TearDown();
  }
};

// Each row names the mode, its setter and getter ids, the gadget's own set and get methods, the
// gadget's label, and the mode's initial value and two further values. The Histogram rows'
// initials of 0 and 255 hold only for a document whose levels preset their points there, as the
// one in the next test does.
const qztest::PanelGadgetCase kGadgets[] = {
    {"Solarize", kQzSolarizeSetThreshold, kQzSolarizeGetThreshold, kValueSet, kValueGet, "Threshold", 127, 40, 200},
    {"Threshold", kQzThresholdSetLevel, kQzThresholdGetLevel, kValueSet, kValueGet, "Threshold", 127, 256, 3},
    {"Threshold", kQzThresholdSetLow, kQzThresholdGetLow, kValueSet, kValueGet, "Low", 0, 30, 9},
    {"Threshold", kQzThresholdSetHigh, kQzThresholdGetHigh, kValueSet, kValueGet, "High", 255, 99, 250},
    {"Posterize", kQzPosterizeSetShift, kQzPosterizeGetShift, kValueSet, kValueGet, "Levels", 5, 2, 7},
    {"ColourToGrey", kQzColourToGreySetRule, kQzColourToGreyGetRule, kPopUpListSetIndex, kPopUpListGetIndex,
     "Grey Rule", 9, 3, 10},
    {"Adjust", kQzAdjustSetHue, kQzAdjustGetHue, kValueSet, kValueGet, "Hue", 0, -90, 200},
    {"Adjust", kQzAdjustSetSaturation, kQzAdjustGetSaturation, kValueSet, kValueGet, "Saturation", 0, 50, -50},
    {"Adjust", kQzAdjustSetBrightness, kQzAdjustGetBrightness, kValueSet, kValueGet, "Brightness", 0, 20, -20},
    {"Adjust", kQzAdjustSetContrast, kQzAdjustGetContrast, kValueSet, kValueGet, "Contrast", 127, 255, 10},
    {"Adjust", kQzAdjustSetGamma, kQzAdjustGetGamma, kValueSet, kValueGet, "Gamma", 100, 50, 400},
    {"Adjust", kQzAdjustSetRedOffset, kQzAdjustGetRedOffset, kValueSet, kValueGet, "Red", 0, 5, -5},
    {"Adjust", kQzAdjustSetGreenOffset, kQzAdjustGetGreenOffset, kValueSet, kValueGet, "Green", 0, 6, -6},
    {"Adjust", kQzAdjustSetBlueOffset, kQzAdjustGetBlueOffset, kValueSet, kValueGet, "Blue", 0, 7, -7},
    {"Histogram", kQzHistogramSetBlackPoint, kQzHistogramGetBlackPoint, kValueSet, kValueGet, "Black Point", 0,
     50, 20},
    {"Histogram", kQzHistogramSetWhitePoint, kQzHistogramGetWhitePoint, kValueSet, kValueGet, "White Point", 255,
     150, 240},
};

TEST_F(PointPanels, GadgetsDriveTheSettersAndShowThem) {
  // Eight pixels, none clipped: the levels preset their points to 0 and 255.
  Document doc(4, 2, [](int32_t x, int32_t) { return x < 2 ? qztest::Rgb{0, 0, 0} : qztest::Rgb{255, 255, 255}; });
  // One document serves every row; each case is handed the same doc.
  for (const qztest::PanelGadgetCase& c : kGadgets) qztest::ExpectGadgetDrivesItsSetter(doc, c);
}

TEST_F(PointPanels, AdjustResetBringsEverySliderBack) {
  Document doc(4, 2, qztest::NoisePixel);
  Qz_Image* layer = doc.AddPaintLayer("Adjust", {0, 0, 0}, 0, 0, 4, 2, pointtest::Opaque);
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(PanelOf(layer->mode), nullptr);
  // Eight sliders, one for each Adjust row in kGadgets: hue, saturation, brightness, contrast,
  // gamma and the three colour offsets.
  EXPECT_EQ(qztest::FindAllOf(PanelOf(layer->mode), "CompactSlider").size(), 8u);
  // Moves three settings away from their initials so the reset has something to bring back.
  pointtest::Apply(layer->mode, {{kQzAdjustSetHue, 30}, {kQzAdjustSetGamma, 250}, {kQzAdjustSetBlueOffset, -9}});
  qztest::RerenderCounter rerenders;
  // The reset is pressed through its gadget's notification, not a mode setter; the test expects
  // one re-render for each setting changed above, so three.
  Qz_DoNotify(mp::panelGadget(layer->mode, kQzAdjustReset), kButtonPressed, 1u);
  EXPECT_EQ(rerenders.Count(doc.image), 3u);
  for (const qztest::PanelGadgetCase& c : kGadgets) {
    if (std::string(c.mode) != "Adjust") continue;
    SCOPED_TRACE(c.label);
    // Both the slider and the mode's getter must show the initial value again, so the reset
    // updates the mode and its gadgets together.
    EXPECT_EQ(int32_t(Qz_DoMethod(mp::panelGadget(layer->mode, c.setter), kValueGet)), c.initial);
    EXPECT_EQ(int32_t(Qz_DoMethod(layer->mode, c.getter)), c.initial);
  }
}

TEST_F(PointPanels, LevelsShowTheCountsAndThePresetPoints) {
  // 200 pixels: brightness 30 for 100 of them, 90 for the rest.
  Document doc(20, 10, [](int32_t, int32_t y) { return y < 5 ? qztest::Rgb{20, 30, 40} : qztest::Rgb{90, 90, 90}; });
  Qz_Image* layer = doc.AddPaintLayer("Histogram", {0, 0, 0}, 0, 0, 20, 10, pointtest::Opaque);
  ASSERT_NE(layer, nullptr);
  const auto graphs = qztest::FindAllOf(PanelOf(layer->mode), "Histogram");
  ASSERT_EQ(graphs.size(), 1u);
  Qz_Object* graph = graphs[0];
  // The graph's entry index is the brightness level, and its entry is that level's pixel count;
  // level 60 lies between the two and stays empty.
  EXPECT_EQ(Qz_DoMethod(graph, kHistogramGetEntry, 30), 100u);
  EXPECT_EQ(Qz_DoMethod(graph, kHistogramGetEntry, 90), 100u);
  EXPECT_EQ(Qz_DoMethod(graph, kHistogramGetEntry, 60), 0u);
  // The points preset to the lowest and highest occupied levels, 30 and 90, rather than to 0 and
  // 255.
  EXPECT_EQ(Qz_DoMethod(mp::panelGadget(layer->mode, kQzHistogramSetBlackPoint), kValueGet), 30u);
  EXPECT_EQ(Qz_DoMethod(mp::panelGadget(layer->mode, kQzHistogramSetWhitePoint), kValueGet), 90u);
}

// The choice is a mutual exclude; beside it, a page for each choice: an
// empty one for Automatic, the colour picker hint for Manual.
TEST_F(PointPanels, ColourCastChoiceIsAMutualExcludeWithAPageForEach) {
  Document doc(4, 2, qztest::NoisePixel);
  Qz_Image* layer = doc.AddPaintLayer("RemoveColourCast", {0, 0, 0}, 0, 0, 4, 2, pointtest::Opaque);
  ASSERT_NE(layer, nullptr);
  Qz_Object* panel = PanelOf(layer->mode);
  const auto labels = qztest::TextLabels(panel);
  // Both choice labels must be present somewhere in the panel.
  for (const char* wanted : {"Automatic", "Manual"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), wanted), labels.end()) << wanted;
  // The hint is found by its exact text, leading newline included.
  const std::string hint = "\nUse the Colour\nPicker Tool to\nselect the desired\nWhite Point.";
  Qz_Object* hintText = nullptr;
  for (Qz_Object* text : qztest::FindAllOf(panel, "Text"))
    if (auto* label = reinterpret_cast<const char*>(Qz_DoMethod(text, kRootGetLabel)); label && hint == label)
      hintText = text;
  ASSERT_NE(hintText, nullptr);
  // The hint's parent is taken as the page group: two pages, the first (Automatic) shown at the
  // start.
  Qz_Object* pages = Qz_GetParentObject(hintText);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(Qz_DoMethod(pages, kGroupCount), 2u);
  EXPECT_EQ(Qz_DoMethod(pages, kGroupGetPageIndex), 0u);
  // The Automatic page holds no gadgets.
  auto* empty = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pages, kGroupFirst));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Qz_DoMethod(empty, kGroupCount), 0u);

  Qz_Object* choice = mp::panelGadget(layer->mode, kQzColourCastSetChoice);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(Qz_DoMethod(choice, kMutualExcludeGetMarked), 0u);
  qztest::RerenderCounter rerenders;
  // Marking the second choice in the gadget sets the mode's choice, turns the group to the Manual
  // page and asks for one re-render.
  Qz_DoMethod(choice, kMutualExcludeMark, 1u);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kQzColourCastGetChoice), 1u);
  EXPECT_EQ(Qz_DoMethod(pages, kGroupGetPageIndex), 1u);
  EXPECT_EQ(rerenders.Count(doc.image), 1u);
  // Setting the choice through the mode goes the other way: the gadget and the page follow, with a
  // second re-render.
  Qz_DoMethod(layer->mode, kQzColourCastSetChoice, 0u);
  EXPECT_EQ(Qz_DoMethod(choice, kMutualExcludeGetMarked), 0u);
  EXPECT_EQ(Qz_DoMethod(pages, kGroupGetPageIndex), 0u);
  EXPECT_EQ(rerenders.Count(doc.image), 2u);
}

// Without the graph's class the levels mode has no panel, and still keeps
// its own counts, presets its points and renders.
TEST_F(PointPanels, LevelsWithoutTheHistogramGadget) {
  // Unregisters the class before the document is built, so the mode is made without the histogram
  // gadget.
  Qz_CleanupHistogramClass();
  // Each column's grey is x * 10, 0 to 190, so the levels preset the black point to 0 and the
  // white point to 190.
  Document doc(20, 10, [](int32_t x, int32_t) { return qztest::Rgb{uint8_t(x * 10), uint8_t(x * 10), uint8_t(x * 10)}; });
  Qz_Image* layer = doc.AddPaintLayer("Histogram", {0, 0, 0}, 0, 0, 20, 10, pointtest::Opaque);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kQzModeGetPanel), 0u);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kQzHistogramGetBlackPoint), 0u);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kQzHistogramGetWhitePoint), 190u);
  doc.Composite();
  // The white point maps to 255, and column 10's grey of 100 becomes 100 * 255 / 190 = 134.2,
  // truncated to 134.
  EXPECT_EQ(doc.Pixel(19, 0), (qztest::Rgb{255, 255, 255}));
  EXPECT_EQ(doc.Pixel(10, 0), (qztest::Rgb{134, 134, 134}));  // 100 * 255 / 190
  // Registers the class again so TearDown's cleanup still pairs with a registration.
  ASSERT_EQ(Qz_InitHistogramClass(nullptr), 1u);
}

}  // namespace
