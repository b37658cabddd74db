// The mode selector: its two shipped lists name only modes of the program,
// stepping wraps and passes over what is no mode, the flat list fits the
// screen or is refused, and a choice goes to the active layer by its key.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/class_registration.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_widgets.h"
#include "image/qz_image.h"
#include "objects/object_services.h"
#include "objects/object_text.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "plugins/mode_list.h"
#include "panel_fixture.h"
#include "support/ui_harness.h"

// Declared with C linkage so the fixture can take the selector plugin's init and cleanup as plain
// function pointers in its PanelClass.
QZ_EXTERN_C_BEGIN
QzWord Qz_InitPaintModeSelectorPluginClass(Qz_GlobalData*);
void Qz_CleanupPaintModeSelectorPluginClass(void);
QZ_EXTERN_C_END

namespace {

using qz::plugins::modeKeyOf;

// kGroupFirst gives a group's first member and kGroupNext the member after m, each as a QzWord
// cast back to an object; a null answer past the end is what stops every loop here that walks a
// group.
Qz_Object* first(Qz_Object* group) { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kGroupFirst)); }
Qz_Object* next(Qz_Object* group, Qz_Object* m) {
  return reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kGroupNext, m));
}

// Keys of a list's mode items, the families' columns included, in order.
void collectKeys(Qz_Object* list, std::vector<std::string>& keys, bool nested) {
  // A group member is walked into only when nested is set; otherwise it goes through modeKeyOf
  // like any other member. Members for which modeKeyOf gives null, such as spaces, are dropped, so
  // only mode keys are collected.
  for (Qz_Object* m = first(list); m; m = next(list, m)) {
    if (nested && Qz_GetObjectClassID(m) == kGroupClassId) collectKeys(m, keys, nested);
    else if (const char* key = modeKeyOf(m)) keys.push_back(key);
  }
}

// Builds small lists in memory. Every list made is recorded in lists_, including those made inline
// in an expression, and TearDown disposes each of them.
class ModeListTest : public testing::Test {
 protected:
  // A list of MenuItems by key; "-" stands for a space between them.
  Qz_Object* makeList(const std::vector<const char*>& keys) {
    // Each "-" becomes a Space. Any other key becomes a MenuItem whose object name and text are
    // both that key, so modeKeyOf and shownModeName both see the key.
    Qz_Object* list = Qz_CreateObject("Group", kGroupSetMode, 1);
    for (const char* key : keys) {
      Qz_Object* item = std::strcmp(key, "-") == 0
                            ? Qz_CreateObject("Space")
                            : Qz_CreateObject("MenuItem", kRootSetObjectName, key, kMenuItemSetText, key);
      Qz_DoMethod(list, kGroupAddTail, item);
    }
    lists_.push_back(list);
    return list;
  }
  void TearDown() override {
    for (Qz_Object* list : lists_) Qz_DisposeObject(list);
  }
  qztest::UiHarness ui;
  std::vector<Qz_Object*> lists_;
};

TEST_F(ModeListTest, ShippedListsNameEveryModeOfTheProgramAndNothingElse) {
  // While this object lives, the relative "Data/..." paths below resolve against the data root, as
  // they do in the program.
  qztest::InDataRoot here;
  std::set<std::string> modes;
  // The expected set holds every class in the Modes group except RootMode, each with its last four
  // characters cut off. For example, "PaintMode" has 9 characters, so its first 5 give "Paint".
  for (const char* name : qz::app::classGroup(qz::app::ClassGroup::Modes))
    if (std::strcmp(name, "RootMode") != 0) modes.insert(std::string(name, std::strlen(name) - 4));
  struct Case {
    const char* file;
    bool nested;
    const char* switchKey;
  };
  // The categorised list is read with its nested family columns, and the flat list is read as a
  // single level. Each list must end with the key that switches to the other list.
  for (const Case& c : {Case{"Data/ModeList.QzStr", true, qz::plugins::kShowCompleteList},
                        Case{"Data/CompleteModeList.QzStr", false, qz::plugins::kShowCategorisedList}}) {
    SCOPED_TRACE(c.file);
    Qz_Object* list = Qz_RestoreObjectFromDisk(c.file);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> keys;
    collectKeys(list, keys, c.nested);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), c.switchKey) << "the switch between the lists comes last";
    // The switch key is dropped so that only mode keys are compared.
    keys.pop_back();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), modes);
    // Set equality alone would let a duplicate slip through. An equal size, checked after the
    // switch key is removed, shows that each mode appears exactly once.
    EXPECT_EQ(keys.size(), modes.size()) << "each mode once";
    Qz_DisposeObject(list);
  }
}

TEST_F(ModeListTest, StepsWrapAndPassOverWhatIsNoMode) {
  // Two spaces and a non-mode "(Categorised)" item sit between and after the modes, so stepping
  // must pass over both kinds.
  Qz_Object* list = makeList({"Paint", "Multiply", "-", "Screen", "Tint", "-", "(Categorised)"});
  struct Case {
    const char* from;
    bool forward;
    const char* to;  // null: no step
  };
  const Case cases[] = {{"Paint", true, "Multiply"},  {"Multiply", true, "Screen"},
                        {"Tint", true, "Paint"},      {"Paint", false, "Tint"},
                        {"Screen", false, "Multiply"}, {"Unknown", true, nullptr}};
  // Forward from Tint passes the space and "(Categorised)" and wraps to Paint. Backward from Paint
  // wraps to Tint. Forward from Multiply skips the space to reach Screen. A key not in the list
  // gives no item, so modeKeyOf must yield null.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.forward ? " next" : " previous"));
    const char* to = modeKeyOf(qz::plugins::stepModeItem(list, c.from, c.forward));
    if (!c.to) {
      EXPECT_EQ(to, nullptr);
    } else {
      EXPECT_STREQ(to, c.to);
    }
  }
  // A mode this program lacks is passed over too.
  EXPECT_STREQ(modeKeyOf(qz::plugins::stepModeItem(list, "Multiply", true,
                                                   [](const char* key) { return std::strcmp(key, "Screen") != 0; })),
               "Tint");
  // A list of one mode steps onto itself; one of none steps nowhere.
  EXPECT_STREQ(modeKeyOf(qz::plugins::stepModeItem(makeList({"Paint", "-"}), "Paint", true)), "Paint");
  // A list whose only item is not a mode gives null even when stepping from that item's own key.
  EXPECT_EQ(qz::plugins::stepModeItem(makeList({"(Categorised)"}), "(Categorised)", true), nullptr);
}

TEST_F(ModeListTest, ShownNameIsTheItemsTextOrTheKeyItself) {
  Qz_Object* list = makeList({"Paint"});
  // The text is changed after creation so that the shown name differs from the key.
  Qz_DoMethod(first(list), kMenuItemSetText, "Plain Paint");
  EXPECT_STREQ(qz::plugins::shownModeName(list, "Paint"), "Plain Paint");
  // A key with no item, and also a null list, both fall back to showing the key unchanged.
  EXPECT_STREQ(qz::plugins::shownModeName(list, "Swirl"), "Swirl");
  EXPECT_STREQ(qz::plugins::shownModeName(nullptr, "Swirl"), "Swirl");
}

TEST(ModeMenuTest, TheFlatListIsRefusedWhenItFillsTheScreen) {
  struct Case {
    uint32_t entries;
    int32_t screenHeight;
    uint32_t lineHeight;
    bool fits;
  };
  // (768 - 50) / 17 = 42 lines.
  const Case cases[] = {{41, 768, 17, true},  {42, 768, 17, false}, {102, 768, 17, false},
                        {102, 1900, 17, true}, {1, 40, 17, false},   {1, 768, 0, false}};
  // By the formula above, entries must be fewer than the lines: 41 of 42 fit, but 42 do not. (1900
  // - 50) / 17 = 108 lines take 102 entries. A 40-high screen leaves nothing after the 50 is taken
  // off, and a zero line height fits nothing.
  for (const Case& c : cases)
    EXPECT_EQ(qz::plugins::menuFitsScreen(c.entries, c.screenHeight, c.lineHeight), c.fits)
        << c.entries << " lines on " << c.screenHeight;
}

// Starts the real selector plugin with the Modes and Actions class groups on an 8 x 8 document.
// popUp_ is the first PopUp found in the panel, and every test acts through it.
class ModeSelectorPanelTest : public qztest::PanelImageTest {
 protected:
  void SetUp() override {
    StartUp({Qz_InitPaintModeSelectorPluginClass, Qz_CleanupPaintModeSelectorPluginClass, "PaintModeSelectorPlugin"},
            {qz::app::ClassGroup::Modes, qz::app::ClassGroup::Actions}, 8, 8);
    popUp_ = Find(panel_, "PopUp");
    ASSERT_NE(popUp_, nullptr);
  }
  // The name the pop-up's face shows.
  std::string shownName() {
    // Reads the label of the first Text object under the pop-up. The result is empty when there is
    // no such object or it has no label, so comparisons never meet null.
    Qz_Object* label = Find(popUp_, "Text");
    auto* text = label ? reinterpret_cast<const char*>(Qz_DoMethod(label, kRootGetLabel)) : nullptr;
    return text ? text : "";
  }
  std::vector<Qz_Object*> arrowButtons() {
    std::vector<Qz_Object*> buttons;
    // Climbs from the pop-up's top-most object to its parent row and collects that row's buttons
    // in order; the tests take the first as previous and the second as next.
    Qz_Object* row = Qz_GetParentObject(Qz_GetTopMostObject(popUp_));
    for (Qz_Object* m = first(row); m; m = next(row, m))
      if (Qz_GetObjectClassID(m) == kButtonClassId) buttons.push_back(m);
    return buttons;
  }

  Qz_Object* popUp_ = nullptr;
};

TEST_F(ModeSelectorPanelTest, AChoiceGoesToTheActiveLayerByItsKeyAndShowsItsName) {
  Qz_Object* item = Qz_CreateObject("MenuItem", kRootSetObjectName, "DifferenceRGB", kMenuItemSetText,
                                    "Difference RGB");
  // The chosen MenuItem carries the key as its object name and the display text as its text. The
  // key must reach both the layer and the image base's defaultMode, while the face shows the text.
  Qz_DoNotify(popUp_, kPopUpChosen, item);
  EXPECT_STREQ(layer_->chosenModeName, "DifferenceRGB");
  EXPECT_STREQ(Qz_GetImageBase()->defaultMode, "DifferenceRGB");
  EXPECT_EQ(shownName(), "Difference RGB");
  Qz_DisposeObject(item);
}

TEST_F(ModeSelectorPanelTest, PreviousAndNextStepThroughTheFlatList) {
  const auto buttons = arrowButtons();
  ASSERT_EQ(buttons.size(), 2u);  // previous, next
  // The mode is set directly on the layer, not through the pop-up, so the steps that follow start
  // from a known mode.
  Qz_DoMethod(&layer_->object, kQzImageSetLayerMode, "Paint");
  ASSERT_STREQ(layer_->chosenModeName, "Paint");
  Qz_DoNotify(buttons[1], kButtonPressed, 0);
  const std::string after = layer_->chosenModeName;
  EXPECT_NE(after, "Paint");
  // One step forward must land on a mode this program has, and one step back must return exactly
  // to Paint.
  EXPECT_TRUE(qz::plugins::modeAvailable(after.c_str())) << after;
  Qz_DoNotify(buttons[0], kButtonPressed, 0);
  EXPECT_STREQ(layer_->chosenModeName, "Paint");
  EXPECT_EQ(shownName(), "Paint");
}

// An image layer paints through the paint layer it holds: a choice made
// while it is active reaches that layer, the arrows step from its mode, and
// the selector shows the mode of whichever layer becomes active.
TEST_F(ModeSelectorPanelTest, WithAnImageLayerActiveTheModeGoesToThePaintLayerItHolds) {
  // The paint layer is given a mode of its own first, so a choice that lands on it instead of the
  // held layer would show up.
  Qz_DoMethod(&layer_->object, kQzImageSetLayerMode, "Negative");
  auto* imageLayer = reinterpret_cast<Qz_Image*>(
      Qz_DoMethod(&doc_->object, kQzImageMakeLayer, kQzImageLayer, doc_->width, doc_->height, 8));
  ASSERT_NE(imageLayer, nullptr);
  ASSERT_EQ(doc_->activeLayer, imageLayer);
  // Making an image layer makes it the document's active layer. The paint layer it holds becomes
  // the document's paintLayer, and that held layer is the one the choices must reach.
  Qz_Image* held = imageLayer->activeLayer;
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(doc_->paintLayer, held);

  Qz_Object* item = Qz_CreateObject("MenuItem", kRootSetObjectName, "ColourToGrey", kMenuItemSetText,
                                    "Colour to Grey");
  Qz_DoNotify(popUp_, kPopUpChosen, item);
  Qz_DisposeObject(item);
  EXPECT_STREQ(held->chosenModeName, "ColourToGrey") << "the choice did not reach the layer strokes paint on";
  // The document's own paint layer keeps Negative, which shows the choice went only to the held
  // layer.
  EXPECT_STREQ(layer_->chosenModeName, "Negative");

  const auto buttons = arrowButtons();
  ASSERT_EQ(buttons.size(), 2u);
  // Next and then previous, both taken from the held layer's mode, must leave it back on
  // ColourToGrey.
  Qz_DoNotify(buttons[1], kButtonPressed, 0);
  EXPECT_STRNE(held->chosenModeName, "ColourToGrey") << "the arrow stepped another layer";
  Qz_DoNotify(buttons[0], kButtonPressed, 0);
  EXPECT_STREQ(held->chosenModeName, "ColourToGrey") << "the arrows stepped from another layer's mode";

  struct Switch {
    Qz_Image* to;
    const char* key;
    const char* name;
  };
  for (const Switch& s :
       {Switch{layer_, "Negative", "Negative"}, Switch{imageLayer, "ColourToGrey", "Colour to Grey"}}) {
    // Switching the active layer must update both defaultMode and the face: back to Negative for
    // the paint layer, and to the held layer's ColourToGrey for the image layer.
    Qz_DoMethod(&doc_->object, kQzImageMakeActive, s.to);
    EXPECT_STREQ(Qz_GetImageBase()->defaultMode, s.key);
    EXPECT_EQ(shownName(), s.name);
  }
}

TEST_F(ModeSelectorPanelTest, FollowsModesSetElsewhere) {
  Qz_Object* app = &Qz_GetImageBase()->applicationImage->object;
  // Modes are announced by notifying the application image. A known key shows its item's text, an
  // unknown key is shown unchanged, and an empty key leaves the face as it was.
  Qz_DoNotify(app, kQzImageSetLayerMode, "HSVBlur");
  EXPECT_EQ(shownName(), "HSV Blur");
  Qz_DoNotify(app, kQzImageSetLayerMode, "NoSuchMode");
  EXPECT_EQ(shownName(), "NoSuchMode");
  Qz_DoNotify(app, kQzImageSetLayerMode, "");
  EXPECT_EQ(shownName(), "NoSuchMode");
}

}  // namespace
