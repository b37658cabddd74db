// What the tests of the modes' options panels share: the RootPlugin class
// every panel is built on and the program's catalogue for the panels'
// labels, both in force while a test runs, and the check that a gadget of
// a mode's panel drives its setter and shows what the setter is given.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "gadgets/qz_sliders.h"
#include "image/qz_mode_protocol.h"
#include "modes/mode_panel.h"
#include "support/object_tree.h"
#include "support/program_catalogue.h"

QZ_EXTERN_C_BEGIN
QzWord Qz_InitRootPluginClass(Qz_GlobalData*);
void Qz_CleanupRootPluginClass(void);
QZ_EXTERN_C_END

namespace qztest {

class ModePanelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(catalogue_.loaded());
    ASSERT_EQ(Qz_InitRootPluginClass(nullptr), 1u);
  }
  void TearDown() override { Qz_CleanupRootPluginClass(); }

 private:
  ProgramCatalogue catalogue_;  // the labels, as at start-up
};

// The options panel the mode has made, or null.
inline Qz_Object* PanelOf(Qz_Object* mode) { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(mode, kQzModeGetPanel)); }

// A gadget of a mode's panel: the setter and getter it drives, the methods
// that set and read the gadget, its label (from the catalogue), the value it
// starts at, the value given through the gadget, then through the setter.
struct PanelGadgetCase {
  const char* mode;
  uint32_t setter, getter, gadgetSet, gadgetGet;
  const char* label;
  int32_t initial, byGadget, bySetter;
};

// On an opaque layer over the whole of `doc`: the panel shows the gadget's
// label; a value given through the gadget reaches the setter and re-renders
// the layer once; one given to the setter shows in the gadget and re-renders
// once more (the gadget's echo asks for nothing).
inline void ExpectGadgetDrivesItsSetter(Document& doc, const PanelGadgetCase& c) {
  SCOPED_TRACE(testing::Message() << c.mode << " " << c.label);
  Qz_Image* layer = doc.AddPaintLayer(c.mode, {0, 0, 0}, 0, 0, doc.width(), doc.height(),
                                      [](int32_t, int32_t) { return uint8_t(255); });
  ASSERT_NE(layer, nullptr);
  Qz_Object* panel = PanelOf(layer->mode);
  ASSERT_NE(panel, nullptr);
  const std::vector<std::string> labels = TextLabels(panel);
  EXPECT_NE(std::find(labels.begin(), labels.end(), c.label), labels.end());
  Qz_Object* gadget = qz::modes::panelGadget(layer->mode, c.setter);
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(int32_t(Qz_DoMethod(gadget, c.gadgetGet)), c.initial);
  RerenderCounter rerenders;
  Qz_DoMethod(gadget, c.gadgetSet, uint32_t(c.byGadget));
  EXPECT_EQ(int32_t(Qz_DoMethod(layer->mode, c.getter)), c.byGadget);
  EXPECT_EQ(rerenders.Count(doc.image), 1u);
  Qz_DoMethod(layer->mode, c.setter, uint32_t(c.bySetter));
  EXPECT_EQ(int32_t(Qz_DoMethod(gadget, c.gadgetGet)), c.bySetter);
  EXPECT_EQ(int32_t(Qz_DoMethod(layer->mode, c.getter)), c.bySetter);
  EXPECT_EQ(rerenders.Count(doc.image), 2u) << "showing the value sent it back";
}

}  // namespace qztest
