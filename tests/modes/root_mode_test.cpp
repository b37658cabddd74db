// RootMode: its settings, flags, re-render request and the re-notification
// of an attached source's changes; and that every mode class is made by
// name and answers them through its RootMode instance.
#include <gtest/gtest.h>

#include <vector>

#include "compositor/compositor_kit.h"
#include "objects/qz_linked_list.h"
#include "objects/qz_notify.h"

namespace {

using qztest::Document;
using qztest::Rgb;

// Documents handed to the re-render poster, in order; SetUp and each step clear it so that only
// the posts of the call under test are seen.
std::vector<Qz_Image*> gPosts;
void RecordPost(Qz_Image* document) { gPosts.push_back(document); }

// Notice callback: data carries the vector to fill, and words[0] is the value notified.
void RecordValue(QzWord data, Qz_Object*, uint32_t, const QzWord* words) {
  reinterpret_cast<std::vector<QzWord>*>(data)->push_back(words[0]);
}

// The defaulted == lets whole vectors of rectangles be compared by EXPECT_EQ.
struct Rect {
  int32_t x0, y0, x1, y1;
  bool operator==(const Rect&) const = default;
};
// Reads the notice's words 2 to 5 as x0, y0, x1, y1 of the changed region.
void RecordRect(QzWord data, Qz_Object*, uint32_t, const QzWord* words) {
  reinterpret_cast<std::vector<Rect>*>(data)->push_back(
      {int32_t(words[2]), int32_t(words[3]), int32_t(words[4]), int32_t(words[5])});
}

class RootModeTest : public ::testing::Test {
 protected:
  // The poster is hooked before the layer is added and gPosts is cleared after it, so whatever
  // adding the layer posts is not counted by any test.
  void SetUp() override {
    gPosts.clear();
    Qz__SetModeRerenderPoster(RecordPost);
    // The layer is placed at (2, 1) with width 8 and height 6 inside the 16x12 document.
    layer = doc.AddPaintLayer("Multiply", {1, 2, 3}, 2, 1, 8, 6,
                              [](int32_t, int32_t) { return uint8_t(0); });
    ASSERT_NE(layer, nullptr);
    gPosts.clear();
  }
  // Unhooking the poster keeps later tests from pushing into gPosts.
  void TearDown() override { Qz__SetModeRerenderPoster(nullptr); }

  Document doc{16, 12, [](int32_t, int32_t) { return Rgb{0, 0, 0}; }};
  Qz_Image* layer = nullptr;
};

TEST_F(RootModeTest, SettingsStoreSixteenBitsAndNotifyOnlyOnChange) {
  // Each pair is a setter id followed by the getter that reads the same setting back.
  const uint32_t pairs[][2] = {{0x12006E, 0x120078}, {0x120082, 0x12008C}, {0x120096, 0x1200A0},
                               {0x1200AA, 0x1200B4}, {0x1200BE, 0x1200C8}, {0x1200FA, 0x120104},
                               {0x12010E, 0x120118}, {0x120122, 0x12012C}, {0x120136, 0x120140},
                               {0x12014A, 0x120154}};
  Qz_Object* mode = layer->mode;
  for (const auto& pair : pairs) {
    SCOPED_TRACE(testing::Message() << std::hex << pair[0]);
    std::vector<QzWord> notified;
    const QzWord handle = Qz_AddCallBackNotify(mode, pair[0], kNotifyAnyValue, RecordValue,
                                               reinterpret_cast<QzWord>(&notified));
    struct Step {
      uint32_t value;
      QzWord stored;
      bool changes;
    };
    // Steps run in order against the value left by the previous one: the repeated 5 and 70000, and
    // the 32767 after a clamped 70000, leave the stored value as it was, so they must raise no
    // notice and post nothing; 70000 is stored as 32767 while uint32_t(-1) reads back as
    // 0xFFFFFFFF.
    const Step steps[] = {{5, 5, true},          {5, 5, false},
                          {uint32_t(-1), 0xFFFFFFFF, true}, {70000, 32767, true},
                          {70000, 32767, false},  {32767, 32767, false}};
    size_t expectedNotices = 0;
    for (const Step& step : steps) {
      gPosts.clear();
      EXPECT_EQ(Qz_DoMethod(mode, pair[0], step.value), step.stored);
      EXPECT_EQ(Qz_DoMethod(mode, pair[1]), step.stored);
      if (step.changes) ++expectedNotices;
      ASSERT_EQ(notified.size(), expectedNotices);
      if (step.changes) {
        EXPECT_EQ(notified.back(), step.stored);
        EXPECT_EQ(gPosts, std::vector<Qz_Image*>{doc.image});  // the document, not the layer
      } else {
        EXPECT_TRUE(gPosts.empty());
      }
    }
    // Removed before the next pair so the callback never writes into a vector that has left scope.
    Qz_RemoveNotify(mode, handle);
  }
}

TEST_F(RootModeTest, FlagsLayerAndReRenderRequest) {
  Qz_Object* mode = layer->mode;
  // A fresh attached mode has no flags, no panel and amount 0, and kQzModeGetImage answers the
  // layer it belongs to.
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetFlags), 0u);
  Qz_DoMethod(mode, kQzModeSetFlags, 5);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetFlags), 5u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetPanel), 0u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetAmount), 0u);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetImage), qz::toWord(layer));
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeChanged), 1u);
  EXPECT_EQ(gPosts, std::vector<Qz_Image*>{doc.image});

  // A mode made directly by name is attached to no layer, so kQzModeChanged still answers 1 but
  // posts nothing.
  Qz_Object* unattached = Qz_CreateObject("MultiplyMode");
  ASSERT_NE(unattached, nullptr);
  gPosts.clear();
  EXPECT_EQ(Qz_DoMethod(unattached, kQzModeChanged), 1u);
  EXPECT_TRUE(gPosts.empty());
  // Without a panel an active-image change only answers 1.
  EXPECT_EQ(Qz_DoMethod(unattached, kQzModeActiveImageChanged, layer), 1u);
  EXPECT_EQ(Qz_DoMethod(unattached, kQzModeGetPanel), 0u);
  Qz_DisposeObject(unattached);
}

TEST_F(RootModeTest, SourceRegionChangesLandInTheLayer) {
  Qz_Object* mode = layer->mode;
  // The source's coordinates are moved by secondX and secondY: the region (1, 2, 3, 4) becomes
  // (1+5, 2-3, 3+5, 4-3) = (6, -1, 8, 1).
  layer->placement.secondX = 5;
  layer->placement.secondY = -3;
  Document source(30, 35, [](int32_t, int32_t) { return Rgb{0, 0, 0}; });
  std::vector<Rect> rects;
  const QzWord handle = Qz_AddCallBackNotify(&layer->object, kQzImageChanged, kNotifyAnyValue,
                                             RecordRect, reinterpret_cast<QzWord>(&rects));
  struct Case {
    const char* name;
    uint32_t flags, kind;
    int32_t stripPass;
    std::vector<Rect> expected;
  };
  // Each case sets the flags and the strip-pass state, then sends one region change; kind 3 yields
  // no notice, and flags 5 with interruptible 0 gives the same notice as flags 0.
  const Case cases[] = {
      {"kind 0 is moved by the source's position", 0, 0, 0, {{6, -1, 8, 1}}},
      {"kind 2 likewise", 0, 2, 0, {{6, -1, 8, 1}}},
      {"kind 3 is ignored", 0, 3, 0, {}},
      {"flag 4 outside a strip pass: as kind 0", 5, 0, 0, {{6, -1, 8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rects.clear();
    Qz_DoMethod(mode, kQzModeSetFlags, c.flags);
    // A nonzero interruptible marks the source as inside a strip pass.
    source.image->interruptible = c.stripPass;
    EXPECT_EQ(Qz_DoMethod(mode, kQzModeSourceRegionChanged, c.kind, source.image, 1, 2, 3, 4), 0u);
    EXPECT_EQ(rects, c.expected);
  }
  // Flag 4 in a strip pass of 10-row strips: the strips' notices wait, and
  // the pass's end brings one notice over the layer's whole width (also
  // for a pass cut short, whose strips never reach the last row).
  rects.clear();
  Qz_DoMethod(mode, kQzModeSetFlags, 5);
  source.image->interruptible = 1;
  // Strips of rows 0-9, 10-19, 20-29 and 30-34, the last clamped to row 34 of the 35-row source.
  for (int32_t top = 0; top < 35; top += 10)
    Qz_DoMethod(mode, kQzModeSourceRegionChanged, 0, source.image, 0, top, 29,
                std::min(top + 9, 34));
  EXPECT_EQ(rects, std::vector<Rect>{});
  source.image->interruptible = 0;
  Qz_DoMethod(mode, kQzModeSourcePassDone, source.image);
  // The single notice spans the layer's columns 0 to 7 (width 8) and the source rows 0 to 34 moved
  // by secondY -3, giving -3 to 31.
  EXPECT_EQ(rects, (std::vector<Rect>{{0, -3, 7, 31}}));
  Qz_RemoveNotify(&layer->object, handle);
}

// Makes the layer the active document's mode target (none: no document is
// active) and tells the mode so, as the application image's notice does.
void MakeActive(Qz_Object* mode, Qz_Image* document, Qz_Image* layer) {
  // The image base is shared by every test, so tests that set its fields put them back to null
  // before ending.
  Qz_ImageBase* base = Qz_GetImageBase();
  // With no layer, activeImage is cleared and the document's activeLayer is left as it was.
  base->activeImage = layer ? document : nullptr;
  if (layer) document->activeLayer = layer;
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeActiveImageChanged, layer), 1u);
}

// The panel sits in the mode-options group while the mode's layer is the
// active document's mode target, and leaves it when another layer becomes
// active or the mode is disposed.
TEST_F(RootModeTest, PanelFollowsTheActiveLayer) {
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Image* other = doc.AddPaintLayer("Multiply", {1, 2, 3}, 0, 0, 4, 4, [](int32_t, int32_t) { return uint8_t(0); });
  ASSERT_NE(other, nullptr);
  Qz_Object* group = Qz_CreateObject("LinkedList");
  ASSERT_NE(group, nullptr);
  // The panel is expected in whatever group modePanelGroup holds when the active-image notice
  // arrives.
  base->modePanelGroup = group;
  Qz_Object* mode = Qz_CreateObject("DarkenMode");
  Qz_Object* panel = Qz_CreateObject("Root");
  ASSERT_TRUE(mode && panel);
  Qz_DoMethod(mode, kQzModeSetPanel, panel);
  EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetPanel), qz::toWord(panel));
  // Handed a layer that is not the active one: not shown.
  MakeActive(mode, doc.image, other);
  // The layer is attached while another layer is active, so attaching alone must not show the
  // panel.
  Qz_DoMethod(mode, kQzModeSetImage, layer);
  EXPECT_EQ(Qz_DoMethod(group, kLinkedListCount), 0u);
  struct Step {
    const char* name;
    Qz_Image* active;
    QzWord members;
  };
  // Steps run in order: activating the same layer twice must not add the panel twice, and clearing
  // the active document hides it as switching layers does.
  const Step steps[] = {{"its layer becomes active", layer, 1},
                        {"again: still once", layer, 1},
                        {"another layer", other, 0},
                        {"its layer again", layer, 1},
                        {"no active document", nullptr, 0},
                        {"its layer once more", layer, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    MakeActive(mode, doc.image, step.active);
    EXPECT_EQ(Qz_DoMethod(group, kLinkedListCount), step.members);
  }
  Qz_DisposeObject(mode);
  EXPECT_EQ(Qz_DoMethod(group, kLinkedListCount), 0u);
  // The base is cleared before the group is disposed so it never holds a freed group.
  base->modePanelGroup = nullptr;
  base->activeImage = nullptr;
  Qz_DisposeObject(group);
}

// A new mode-options group (a restored panel layout): the next
// active-image notice moves the shown panel out of the old group into it.
TEST_F(RootModeTest, ShownPanelMovesToANewOptionsGroup) {
  Qz_ImageBase* base = Qz_GetImageBase();
  // Groups, as the options panels make: a member knows its group.
  Qz_Object* oldGroup = Qz_CreateObject("Group");
  Qz_Object* newGroup = Qz_CreateObject("Group");
  ASSERT_TRUE(oldGroup && newGroup);
  base->modePanelGroup = oldGroup;
  Qz_Object* mode = Qz_CreateObject("DarkenMode");
  Qz_Object* panel = Qz_CreateObject("Root");
  ASSERT_TRUE(mode && panel);
  Qz_DoMethod(mode, kQzModeSetPanel, panel);
  Qz_DoMethod(mode, kQzModeSetImage, layer);
  MakeActive(mode, doc.image, layer);
  ASSERT_EQ(Qz_DoMethod(oldGroup, kLinkedListCount), 1u);
  // Changing modePanelGroup alone moves nothing; the next active-image notice moves the panel out
  // of the old group and makes it the new group's first member.
  base->modePanelGroup = newGroup;
  MakeActive(mode, doc.image, layer);
  EXPECT_EQ(Qz_DoMethod(oldGroup, kLinkedListCount), 0u);
  EXPECT_EQ(Qz_DoMethod(newGroup, kLinkedListFirst), qz::toWord(panel));
  MakeActive(mode, doc.image, layer);
  EXPECT_EQ(Qz_DoMethod(newGroup, kLinkedListCount), 1u) << "shown once";
  Qz_DisposeObject(mode);
  EXPECT_EQ(Qz_DoMethod(newGroup, kLinkedListCount), 0u);
  base->modePanelGroup = nullptr;
  base->activeImage = nullptr;
  Qz_DisposeObject(oldGroup);
  Qz_DisposeObject(newGroup);
}

TEST(ModeClasses, EveryModeIsMadeByNameAndAnswersRootModeIds) {
  struct Case {
    const char* name;
    uint32_t classId;
  };
  // Each class is looked up by name and must carry the listed class id and version 2; several
  // names share one id.
  const Case cases[] = {
      {"RootMode", 0x800},      {"PaintMode", 0x801},     {"AddColourMode", 0x801},
      {"SubtractColourMode", 0x801}, {"DarkenMode", 0x801}, {"LightenMode", 0x801},
      {"DifferenceRGBMode", 0x801}, {"MultiplyMode", 0x801}, {"ScreenMode", 0x801},
      {"BurnMode", 0x801},      {"DodgeMode", 0x801},     {"OverlayMode", 0x801},
      {"SoftLightMode", 0x801}, {"HardLightMode", 0x801}, {"TintMode", 0x801},
      {"ColouriseMode", 0x814}, {"SepiaMode", 0x814},     {"BiColourMode", 0x804},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Class* record = Qz_FindClassFromName(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classId, c.classId);
    EXPECT_EQ(record->version, 2u);
    Qz_Object* mode = Qz_CreateObject(c.name);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetFlags), 0u);
    EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetPanel), 0u);
    // Setting the radius answers the value set and the getter returns it on every class, each
    // through its RootMode part.
    EXPECT_EQ(Qz_DoMethod(mode, kQzModeSetRadius, 7), 7u);
    EXPECT_EQ(Qz_DoMethod(mode, kQzModeGetRadius), 7u);
    Qz_DisposeObject(mode);
  }
  // SepiaMode's record must name ColouriseMode's record as its superclass.
  EXPECT_EQ(Qz_FindClassFromName("SepiaMode")->superClass, Qz_FindClassFromName("ColouriseMode"));
}

}  // namespace
