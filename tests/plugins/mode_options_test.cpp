// The mode-options panel with real modes: choosing a layer's mode shows that
// mode's own options panel in it (BiColour has one, the colour-blend modes
// none), and the panel's gadgets drive what the mode paints.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "gadgets/qz_colour_edit.h"
#include "image/qz_compositor.h"
#include "modes/mode_kit.h"
#include "objects/qz_linked_list.h"
#include "objects/qz_root.h"
#include "panel_fixture.h"
#include "support/object_tree.h"
#include "image/image_text.h"

QZ_EXTERN_C_BEGIN
QzWord Qz_InitModeOptionsPluginClass(Qz_GlobalData*);
void Qz_CleanupModeOptionsPluginClass(void);
QZ_EXTERN_C_END

namespace {

int gRerenders = 0;
void Qz__CountRerender(Qz_Image*) { ++gRerenders; }

class ModeOptionsTest : public qztest::PanelImageTest {
 protected:
  void SetUp() override {
    StartUp({Qz_InitModeOptionsPluginClass, Qz_CleanupModeOptionsPluginClass, "ModeOptionsPlugin"},
            {qz::app::ClassGroup::Modes, qz::app::ClassGroup::Actions}, 4, 1);
    ASSERT_NE(Qz_GetImageBase()->modePanelGroup, nullptr);
    Qz__SetModeRerenderPoster(Qz__CountRerender);
  }
  void TearDown() override {
    Qz__SetModeRerenderPoster(nullptr);
    PanelImageTest::TearDown();
  }
  Qz_Object* choose(const char* name) {
    Qz_DoMethod(&layer_->object, kQzImageSetLayerMode, name);
    return layer_->chosenMode;
  }
  static std::vector<Qz_Object*> shownPanels() {
    Qz_Object* group = Qz_GetImageBase()->modePanelGroup;
    std::vector<Qz_Object*> out;
    for (auto* m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kLinkedListFirst)); m;
         m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kLinkedListNext, m)))
      out.push_back(m);
    return out;
  }
  // What the mode writes over the document's pixel (0, 0), whose layer
  // pixel is empty: BiColour's second colour there.
  static uint32_t renderedAtEmptyPixel(Qz_Object* mode, Qz_Image* doc, Qz_Image* layer) {
    uint8_t r = 0, g = 0, b = 0;
    uint8_t *rr = &r, *gr = &g, *br = &b;
    Qz_ImageLock block{};
    block.image = doc;
    block.layer = layer;
    block.r = doc->r, block.g = doc->g, block.b = doc->b;
    Qz_ImageLock spare{};
    Qz_ModeRenderMessage message{&block, &spare, &rr, &gr, &br, nullptr};
    Qz_RenderMode(mode, &message);
    return uint32_t(r | g << 8 | b << 16);
  }
};

// Each choice shows the chosen mode's panel, or none for a mode without
// options; the panel of the mode replaced leaves the group.
TEST_F(ModeOptionsTest, ChoosingAModeShowsItsOwnPanelOnly) {
  struct Case { const char* mode; bool hasPanel; };
  const Case cases[] = {{"BiColour", true}, {"Paint", false}, {"Tint", false}, {"BiColour", true},
                        {"Colourise", false}, {"Sepia", false}, {"Dodge", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Qz_Object* mode = choose(c.mode);
    ASSERT_NE(mode, nullptr);
    auto* panel = reinterpret_cast<Qz_Object*>(Qz_DoMethod(mode, kQzModeGetPanel));
    EXPECT_EQ(panel != nullptr, c.hasPanel);
    EXPECT_EQ(shownPanels(), c.hasPanel ? std::vector<Qz_Object*>{panel} : std::vector<Qz_Object*>{});
  }
}

Qz_Object* PanelOf(Qz_Object* mode) { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(mode, kQzModeGetPanel)); }
Qz_Object* CurrentMode(Qz_Image* layer) { return layer->chosenMode ? layer->chosenMode : layer->mode; }
Qz_Object* ShownOf(Qz_Image* layer) { return PanelOf(CurrentMode(layer)); }
void Choose(Qz_Image* layer, const char* name) { Qz_DoMethod(&layer->object, kQzImageSetLayerMode, name); }
void MakeActiveDocument(Qz_Image* document) {
  Qz_DoMethod(&Qz_GetImageBase()->applicationImage->object, kQzAppMakeActiveImage, document);
}

// A picture of its own, listed and given its paint layer as a loaded one
// is; the layer takes the mode the selector chose last.
Qz_Image* OpenPicture(const char* currentMode) {
  Qz_ImageBase* base = Qz_GetImageBase();
  qz::copyName(base->defaultMode, sizeof base->defaultMode, currentMode);
  auto* document = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  if (!document || !Qz_AllocImage(document, 4, 1, 24, kQzAllocNoThread, nullptr)) return nullptr;
  Qz_DoMethod(&document->object, kQzImageMakeDocument, document);
  Qz_DoMethod(&document->object, kQzImageMakeLayer, kQzPaintLayer, 4u, 1u, 8u);
  return document;
}

// Two pictures whose layers both paint with Convolve: the page shows the
// active picture's matrix alone, follows each choice on that layer (a mode
// without options leaves it empty) and the other picture's when it becomes
// active.
TEST_F(ModeOptionsTest, ThePageShowsTheActivePicturesModeAlone) {
  Qz_DoMethod(&doc_->object, kQzImageMakeDocument, doc_);
  MakeActiveDocument(doc_);
  choose("Convolve");
  ASSERT_EQ(shownPanels(), std::vector<Qz_Object*>{ShownOf(layer_)});
  Qz_Image* second = OpenPicture("Convolve");
  ASSERT_NE(second, nullptr);
  MakeActiveDocument(second);
  Qz_Image* secondLayer = second->activeLayer;
  ASSERT_NE(secondLayer, nullptr);
  ASSERT_STREQ(secondLayer->chosenMode ? secondLayer->chosenModeName : secondLayer->modeName, "Convolve");
  struct Step {
    const char* name;
    Qz_Image* layer;       // chosen on, or null
    const char* mode;
    Qz_Image* activeDocument;
    Qz_Image* shownLayer;  // whose current mode's panel is shown alone; null: none
  };
  const Step steps[] = {{"the second picture opened", nullptr, nullptr, second, secondLayer},
                        {"Rub Through there", secondLayer, "RubThru", second, nullptr},
                        {"Pixelize there", secondLayer, "Pixelize", second, secondLayer},
                        {"Negative there", secondLayer, "Negative", second, nullptr},
                        {"the first picture again", nullptr, nullptr, doc_, layer_},
                        {"the second again", nullptr, nullptr, second, nullptr},
                        {"Solarize there", secondLayer, "Solarize", second, secondLayer}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.layer) Choose(step.layer, step.mode);
    MakeActiveDocument(step.activeDocument);
    EXPECT_EQ(shownPanels(), step.shownLayer ? std::vector<Qz_Object*>{ShownOf(step.shownLayer)}
                                             : std::vector<Qz_Object*>{});
  }
  MakeActiveDocument(nullptr);
  EXPECT_EQ(shownPanels(), std::vector<Qz_Object*>{});
  Qz_DisposeObject(&second->object);
}

// A layer added over one painting with Solarize takes the page with its own
// mode: Negative, which has no options, leaves it empty; the first layer
// made active again shows Solarize's threshold as it was set.
TEST_F(ModeOptionsTest, ANewLayersModeReplacesTheOldLayersPanel) {
  Qz_Object* solarize = choose("Solarize");
  ASSERT_NE(PanelOf(solarize), nullptr);
  Qz_DoLayerDoesntNeedsFixing(layer_);
  auto* added = reinterpret_cast<Qz_Image*>(Qz_DoMethod(&doc_->object, kQzImageMakeLayer, kQzPaintLayer, 4u, 1u, 8u));
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(doc_->activeLayer, added);
  Choose(added, "Negative");
  EXPECT_EQ(shownPanels(), std::vector<Qz_Object*>{});
  Qz_DoMethod(&doc_->object, kQzImageMakeActive, layer_);
  EXPECT_EQ(shownPanels(), std::vector<Qz_Object*>{PanelOf(solarize)});
}

// A mode with a panel in force, then two choices before the layer is fixed:
// the second replaces the first; only its panel is shown, however often the
// active layer is announced, and after the fix.
TEST_F(ModeOptionsTest, OnlyTheNewestChoiceOfALayerShowsItsPanel) {
  choose("Convolve");
  Qz_DoLayerDoesntNeedsFixing(layer_);
  choose("Solarize");
  Qz_Object* pixelize = choose("Pixelize");
  ASSERT_NE(pixelize, nullptr);
  ASSERT_NE(layer_->mode, nullptr);
  ASSERT_NE(PanelOf(layer_->mode), nullptr) << "Convolve, in force, keeps its panel";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the layer announced" : "after the fix");
    // The application's notice reaches every mode, the one in force too.
    for (Qz_Object* mode : {layer_->mode, layer_->chosenMode})
      if (mode) Qz_DoMethod(mode, kQzModeActiveImageChanged, layer_);
    EXPECT_EQ(shownPanels(), std::vector<Qz_Object*>{PanelOf(pixelize)});
    Qz_DoLayerDoesntNeedsFixing(layer_);
  }
}

// Modes chosen on two pictures' layers on two threads while a third switches
// the active picture: once all is done the page holds the active picture's
// newest mode's panel and nothing else, without a further notice.
TEST_F(ModeOptionsTest, ThePageFollowsChoicesMadeOnManyThreadsAtOnce) {
  Qz_DoMethod(&doc_->object, kQzImageMakeDocument, doc_);
  Qz_Image* second = OpenPicture("Paint");
  ASSERT_NE(second, nullptr);
  Qz_Image* layers[2] = {layer_, second->activeLayer};
  ASSERT_NE(layers[1], nullptr);
  const char* const modes[] = {"Convolve", "Negative", "Pixelize", "Solarize", "RubThru", "Adjust", "Paint"};
  constexpr int kRounds = 40;
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRounds; ++i) Choose(layers[t], modes[size_t(i * (t + 2) + trial) % std::size(modes)]);
      });
    threads.emplace_back([&] {
      Qz_Image* documents[] = {doc_, second, nullptr};
      for (int i = 0; i < kRounds; ++i) MakeActiveDocument(documents[size_t(i + trial) % 3]);
      MakeActiveDocument(trial == 1 ? doc_ : second);
    });
    for (std::thread& thread : threads) thread.join();
    Qz_Image* active = trial == 1 ? layers[0] : layers[1];
    Qz_Object* wanted = ShownOf(active);
    EXPECT_EQ(shownPanels(), wanted ? std::vector<Qz_Object*>{wanted} : std::vector<Qz_Object*>{})
        << (active->chosenMode ? active->chosenModeName : active->modeName);
  }
  MakeActiveDocument(nullptr);
  Qz_DisposeObject(&second->object);
}

// BiColour's panel: its second colour editor sets the colour the mode
// paints where the layer is empty, and the change asks for a re-render.
TEST_F(ModeOptionsTest, BiColourPanelSetsTheColoursItPaints) {
  Qz_Object* mode = choose("BiColour");
  ASSERT_NE(mode, nullptr);
  const std::vector<Qz_Object*> edits =
      qztest::FindAllOf(reinterpret_cast<Qz_Object*>(Qz_DoMethod(mode, kQzModeGetPanel)), "ColourEdit");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(renderedAtEmptyPixel(mode, doc_, layer_), 0u);
  const int before = gRerenders;
  const uint32_t second = 20 | 40 << 8 | 60 << 16;
  Qz_DoMethod(edits[1], kQzColourEditColour, second);
  EXPECT_EQ(renderedAtEmptyPixel(mode, doc_, layer_), second);
  EXPECT_GT(gRerenders, before);
}

// The first editor is the layer's paint colour: it shows the layer's
// colour when the mode takes the layer, and what it is given becomes the
// colour the layer paints with.
TEST_F(ModeOptionsTest, BiColourFirstEditorIsTheLayersPaintColour) {
  const uint8_t committed[3] = {10, 20, 30};
  std::memcpy(layer_->committedColour, committed, 3);
  Qz_Object* mode = choose("BiColour");
  ASSERT_NE(mode, nullptr);
  const std::vector<Qz_Object*> edits =
      qztest::FindAllOf(reinterpret_cast<Qz_Object*>(Qz_DoMethod(mode, kQzModeGetPanel)), "ColourEdit");
  ASSERT_EQ(edits.size(), 2u);
  const auto shown = [](Qz_Object* edit) {
    uint32_t rgb = 0;
    Qz_Object* box = qztest::FindAllOf(edit, "ColourBox").front();
    for (uint32_t i = 0; i < 3; ++i) rgb |= uint32_t(Qz_DoMethod(box, kColourBoxGetRed + i)) << (8 * i);
    return rgb;
  };
  EXPECT_EQ(shown(edits[0]), 10u | 20u << 8 | 30u << 16);
  Qz_DoMethod(edits[0], kQzColourEditColour, 0x214365u);
  EXPECT_EQ(layer_->chosenColour[0] | layer_->chosenColour[1] << 8 | uint32_t(layer_->chosenColour[2]) << 16,
            0x214365u);
  EXPECT_EQ(renderedAtEmptyPixel(mode, doc_, layer_), 0u) << "the second colour is the mode's own";
}

}  // namespace
