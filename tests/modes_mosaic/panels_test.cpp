// The mosaic modes' panels: each slider drives its setter and re-renders the
// layer once, and a setter called from elsewhere moves the slider back.
#include <gtest/gtest.h>

#include "compositor/mode_panel_kit.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "objects/qz_notify.h"

namespace {

namespace mp = qz::modes;
using qztest::Document;

// An empty fixture: the shared panel setup comes from ModePanelTest.
class MosaicPanels : public qztest::ModePanelTest {};

// Each row pairs a mode with the setter and getter ids that one slider drives, its label and three
// numbers, all handed unchanged to ExpectGadgetDrivesItsSetter.
const qztest::PanelGadgetCase kSliders[] = {
    {"Pixelize", 0x820, 0x82A, kValueSet, kValueGet, "Width", 6, 40, 3},
    {"Pixelize", 0x834, 0x83E, kValueSet, kValueGet, "Height", 6, 256, 1},
    {"PolarMosaic", 2136, 2146, kValueSet, kValueGet, "Angle delim.", 180, 360, 12},
    {"PolarMosaic", 2066, 2076, kValueSet, kValueGet, "Ring width", 5, 255, 9},
    {"BizarrePixelize", 2086, 2096, kValueSet, kValueGet, "Strength", 1, 100, 4},
    {"BizarrePixelize", 2196, 2206, kValueSet, kValueGet, "Width", 85, 1, 50},
    {"BizarrePixelize", 2216, 2226, kValueSet, kValueGet, "Height", 85, 100, 60},
    {"BizarrePixelize", 2126, 2136, kValueSet, kValueGet, "Quality", 7, 100, 1},
};

// One document serves every row, so each slider case adds its own layer to it.
TEST_F(MosaicPanels, SlidersDriveTheSettersAndShowThem) {
  Document doc(6, 4, qztest::NoisePixel);
  for (const qztest::PanelGadgetCase& c : kSliders) qztest::ExpectGadgetDrivesItsSetter(doc, c);
}

// The centre's two entries set it, and the button puts it back in the layer's middle.
TEST_F(MosaicPanels, CentreEntriesAndButton) {
  // The ids of the two entries' setters and getters and of the centre button, which differ between
  // the two modes.
  struct Case {
    const char* mode;
    uint32_t setX, getX, setY, getY, centre;
  };
  Document doc(40, 22, qztest::NoisePixel);
  for (const Case& c : {Case{"PolarMosaic", 2086, 2096, 2106, 2116, 2126},
                        Case{"BizarrePixelize", 2146, 2156, 2166, 2176, 2186}}) {
    SCOPED_TRACE(c.mode);
    // The layer covers 30 x 16 pixels at (4, 2) with full coverage, which fixes the middle the
    // button must find.
    Qz_Image* layer = doc.AddPaintLayer(c.mode, {0, 0, 0}, 4, 2, 30, 16, [](int32_t, int32_t) { return uint8_t(255); });
    ASSERT_NE(layer, nullptr);
    // The panel is asked for first, and the test stops unless it answers non-zero, before any
    // gadget is looked up.
    ASSERT_NE(Qz_DoMethod(layer->mode, kQzModeGetPanel), 0u);
    Qz_Object* x = mp::panelGadget(layer->mode, c.setX);
    Qz_Object* y = mp::panelGadget(layer->mode, c.setY);
    Qz_Object* button = mp::panelGadget(layer->mode, c.centre);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    ASSERT_NE(button, nullptr);
    // Counting starts only after setup, so each of the two entry edits must cause exactly one
    // re-render.
    qztest::RerenderCounter rerenders;
    // Passed as an unsigned word; the getter is read back as int32_t, which shows the sign
    // survives and that -25 and 300, both off the layer, are kept unclamped.
    Qz_DoMethod(x, kStringEditSetNumber, uint32_t(-25));
    Qz_DoMethod(y, kStringEditSetNumber, 300u);
    EXPECT_EQ(int32_t(Qz_DoMethod(layer->mode, c.getX)), -25);
    EXPECT_EQ(int32_t(Qz_DoMethod(layer->mode, c.getY)), 300);
    EXPECT_EQ(rerenders.Count(doc.image), 2u);
    // The middle works out as 4 + 30 / 2 = 19 across and 2 + 16 / 2 = 10 down.
    Qz_DoNotify(button, kButtonPressed, 1u);
    // The layer's middle, in document pixels.
    EXPECT_EQ(Qz_DoMethod(layer->mode, c.getX), 19u);
    EXPECT_EQ(Qz_DoMethod(layer->mode, c.getY), 10u);
    // The entries must show the centre the button set, not the values typed into them.
    EXPECT_EQ(int32_t(Qz_DoMethod(x, kStringEditGetNumber)), 19);
    EXPECT_EQ(int32_t(Qz_DoMethod(y, kStringEditGetNumber)), 10);
  }
}

}  // namespace
