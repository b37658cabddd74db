// What the modes' panels show: each slider's value in its format (read off
// the screen beside a reference slider), and the titles and labels the
// catalogue gives.
#include <gtest/gtest.h>

#include <string>

#include "compositor/compositor_kit.h"
#include "gadgets/qz_group.h"
#include "image/qz_mode_protocol.h"
#include "modes/mode_panel.h"
#include "modes/qz_rub_modes.h"
#include "modes/qz_texture_modes.h"
#include "modes/qz_warp_modes.h"
#include "objects/catalogue.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "plugins/qz_root_plugin.h"
#include "support/object_tree.h"
#include "support/program_catalogue.h"
#include "support/slider_text.h"
#include "support/ui_harness.h"

// The class set-up and clean-up entry points the fixture calls, declared inside a C-linkage block.
QZ_EXTERN_C_BEGIN
QzWord Qz_InitRootPluginClass(Qz_GlobalData*);
void Qz_CleanupRootPluginClass(void);
QzWord Qz_InitSpiralBlurModeClass(Qz_GlobalData*);
void Qz_CleanupSpiralBlurModeClass(void);
QZ_EXTERN_C_END

namespace {

class PanelTexts : public testing::Test {
 protected:
  // The catalogue must be loaded before any mode is made, since the titles and labels below are
  // compared with its strings; each class init must answer 1.
  void SetUp() override {
    ASSERT_TRUE(catalogue_.loaded());
    ASSERT_EQ(Qz_InitRootPluginClass(nullptr), 1u);
    ASSERT_EQ(Qz_InitSpiralBlurModeClass(nullptr), 1u);  // the program does not register it
  }
  // Modes are disposed before their classes are cleaned up, so no object outlives the class it was
  // made from.
  void TearDown() override {
    for (Qz_Object* m : modes_) Qz_DisposeObject(m);
    Qz_CleanupSpiralBlurModeClass();
    Qz_CleanupRootPluginClass();
  }
  // Makes "<name>Mode" by class name and keeps it for TearDown to dispose; a failure is only
  // recorded here, so callers assert on the null result themselves.
  Qz_Object* Make(const std::string& name) {
    Qz_Object* m = Qz_CreateObject((name + "Mode").c_str());
    EXPECT_NE(m, nullptr) << name;
    if (m) modes_.push_back(m);
    return m;
  }
  // The text over a gadget: the first member of the column it shares with it.
  static std::string LabelOver(Qz_Object* gadget) {
    // Any missing link (no parent, an empty column or no label) yields "", so a comparison fails
    // instead of dereferencing null.
    Qz_Object* column = Qz_GetParentObject(gadget);
    auto* text = column ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(column, kGroupFirst)) : nullptr;
    auto* label = text ? reinterpret_cast<const char*>(Qz_DoMethod(text, kRootGetLabel)) : nullptr;
    return label ? label : "";
  }

  qztest::UiHarness ui_;
  qztest::ProgramCatalogue catalogue_;  // the labels, as at start-up
  std::vector<Qz_Object*> modes_;
};

TEST_F(PanelTexts, SlidersShowTheirValuesInTheirFormats) {
  struct Case {
    const char* mode;
    uint32_t setter;
    const char* format;
  };
  // Each case names a mode, the method id whose panel gadget is looked up, and the printf-style
  // format its value should appear in; Stellate is listed twice for two different sliders.
  const Case cases[] = {
      // Lengths and radii in steps show the half-width of their window.
      {"RubEmboss", kQzRubEmbossSetLength, "%ld.5"},
      {"PaintTexture", kQzTextureSetLength, "%ld.5"},
      {"ThickPaint", kQzTextureSetLength, "%ld.5"},
      {"BumpMap", kQzBumpMapSetRadius, "%ld.5"},
      {"SpiralBlur", kQzSwirlSetStrength, "%ld.5"},
      {"Stellate", 0x826, "%ld.5"},
      {"BloomBlur", 2458, "%ld.5"},
      {"MakeSeamless", 0x820, "%ld%%"},
      {"Stellate", 0x84E, "%ld%%"},
      {"Swirl", kQzSwirlSetStrength, "%ld"},
      {"RubEmboss", kQzRubEmbossSetAmount, "%ld"},
      {"Twirl", kQzTwirlSetRadius, "%d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.setter));
    Qz_Object* mode = Make(c.mode);
    ASSERT_NE(mode, nullptr);
    // panelGadget finds the slider bound to the setter; SliderShowsFormat then reads its text off
    // the screen and compares it with a reference slider shown in the given format.
    Qz_Object* slider = qz::modes::panelGadget(mode, c.setter);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(qztest::SliderShowsFormat(ui_, slider, c.format));
  }
  // The comparison sees the difference a format makes.
  Qz_Object* stellate = Make("Stellate");
  ASSERT_NE(stellate, nullptr);
  // This slider passes with "%ld.5" above, so a false answer for plain "%ld" shows that the check
  // does not accept every format.
  EXPECT_FALSE(qztest::SliderShowsFormat(ui_, qz::modes::panelGadget(stellate, 0x826), "%ld"));
}

TEST_F(PanelTexts, TitlesAndLabelsFromTheCatalogue) {
  Qz_Object* relief = Make("BasRelief");
  ASSERT_NE(relief, nullptr);
  // The panel is asked of the mode itself, and its title must equal the catalogue text by content.
  auto* panel = reinterpret_cast<Qz_Object*>(Qz_DoMethod(relief, kQzModeGetPanel));
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(panel, kQzPluginGetTitle)), Qz_CatalogString(87));
  Qz_Object* stellate = Make("Stellate");
  ASSERT_NE(stellate, nullptr);
  EXPECT_EQ(LabelOver(qz::modes::panelGadget(stellate, 0x84E)), Qz_CatalogString(97));
  EXPECT_EQ(LabelOver(qz::modes::panelGadget(stellate, 0x826)), Qz_CatalogString(89));
  // The sphere's check boxes, as they read.
  Qz_Object* sphere = Make("Spherize");
  ASSERT_NE(sphere, nullptr);
  const std::pair<uint32_t, const char*> boxes[] = {{kQzSpherizeSetUseColour, "use colour"},
                                                    {kQzSpherizeSetHorizontal, "apply horizontally"},
                                                    {kQzSpherizeSetVertical, "apply vertically"}};
  for (const auto& [setter, text] : boxes) {
    Qz_Object* box = qz::modes::panelGadget(sphere, setter);
    ASSERT_NE(box, nullptr) << text;
    // Each check box must carry exactly one Text object, whose label is compared with the literal
    // text in the table.
    const std::vector<Qz_Object*> texts = qztest::FindAllOf(box, "Text");
    ASSERT_EQ(texts.size(), 1u) << text;
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(texts[0], kRootGetLabel)), text);
  }
}

// Each channel's row of controls begins with the channel's name, and the
// name sits in that row only.
TEST_F(PanelTexts, ChannelRowsNameTheirChannels) {
  struct Case {
    const char* mode;
    uint32_t firstSetter[3];  // a gadget of the red, green and blue row
  };
  // Each setter finds one gadget known to sit in the red, green or blue row; the ids serve only to
  // look the gadgets up.
  const Case cases[] = {{"ChannelFlip", {2078, 2118, 2158}},
                        {"ChannelRandomize", {2080, 2120, 2160}},
                        {"ChannelThreshold", {2059, 2079, 2099}}};
  // Walks from the object up through its parents, counting the object itself, so a gadget that is
  // the row also counts as within it.
  const auto within = [](Qz_Object* object, Qz_Object* group) {
    for (; object; object = Qz_GetParentObject(object))
      if (object == group) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Qz_Object* mode = Make(c.mode);
    ASSERT_NE(mode, nullptr);
    auto* panel = reinterpret_cast<Qz_Object*>(Qz_DoMethod(mode, kQzModeGetPanel));
    ASSERT_NE(panel, nullptr);
    for (int channel = 0; channel < 3; ++channel) {
      SCOPED_TRACE(channel);
      // Channels 0, 1 and 2 take catalogue entries 84, 85 and 86 as their names.
      const char* name = Qz_CatalogString(84 + uint32_t(channel));
      Qz_Object* label = nullptr;
      // If several texts carry the name, the last one found is kept, and the row checks below use
      // that one.
      for (Qz_Object* text : qztest::FindAllOf(panel, "Text")) {
        auto* shown = reinterpret_cast<const char*>(Qz_DoMethod(text, kRootGetLabel));
        if (shown && std::string(shown) == name) label = text;
      }
      ASSERT_NE(label, nullptr) << name;
      Qz_Object* row = Qz_GetParentObject(label);
      // The name must be the row's first member, and each channel's gadget must lie in that row
      // exactly when it is the same channel; for ChannelFlip's green row only the 2118 gadget is
      // inside.
      EXPECT_EQ(reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupFirst)), label);
      for (int other = 0; other < 3; ++other) {
        Qz_Object* gadget = qz::modes::panelGadget(mode, c.firstSetter[other]);
        ASSERT_NE(gadget, nullptr);
        EXPECT_EQ(within(gadget, row), other == channel) << other;
      }
    }
  }
}

}  // namespace
