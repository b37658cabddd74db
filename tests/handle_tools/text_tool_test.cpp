// The text tool: boxes from clicks and drags either way, then typing, keys
// and pasted text, each drawn at once, undone in one step; what an undo or
// another picture's input leaves the tool editing; the family a new box
// starts with.
#include <gtest/gtest.h>

#include <string>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "handle_tools/handle_tools_fixture.h"
#include "objects/object_text.h"
#include "platform/clipboard.h"
#include "raster/canvas.h"
#include "tools/handle_overlay.h"
#include "tools/text_font_choice.h"

namespace {

using namespace handle_tools_test;
using namespace qz::tools;

TEST(TextFamilyChoice, ArialThenItsStandInsThenTheFirst) {
  using F = std::vector<std::string>;
  struct Case {
    F families;
    const char* expected;
  } cases[] = {
      {F{"Arial", "DejaVu Sans", "Liberation Sans"}, "Arial"},
      {F{"DejaVu Sans", "Liberation Sans", "Noto"}, "Liberation Sans"},
      {F{"Cantarell", "DejaVu Sans"}, "DejaVu Sans"},
      {F{"Cantarell", "Noto"}, "Cantarell"},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseTextFamily(c.families), c.expected);
  EXPECT_EQ(textFamilyList({"Noto", "DejaVu Sans", "Noto", "Arial", "DejaVu Sans"}),
            (F{"Arial", "DejaVu Sans", "Noto"}));
}

class TextToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gZoomPercent = 100;
    d_.Open(60, 50);
    d_.MakeActive();
    tool_ = Qz_CreateObject("TextTool");
    ASSERT_NE(tool_, nullptr);
    panel_ = reinterpret_cast<Qz_Object*>(Qz_DoMethod(tool_, kToolGetOptions));
  }
  void TearDown() override {
    Qz_DisposeObject(tool_);
    d_.Close();
  }
  void SetSize(int32_t size) {
    Qz_Object* edit = FindGadget(panel_, kStringEditClassId, 2);
    ASSERT_NE(edit, nullptr);
    Qz_DoMethod(edit, kStringEditSetNumber, uint32_t(size));
  }
  // The menu item of the sizes pop-up that reads `size`, chosen.
  void ChooseSize(uint32_t size) {
    Qz_Object* sizes = FindGadget(panel_, kPopUpClassId, 3);
    ASSERT_NE(sizes, nullptr);
    Qz_DoMethod(sizes, kPopUpChildrenInPopUp, 1u);
    Qz_Object* item = FindGadget(qz::undo::listFirst(sizes), kMenuItemClassId, size);
    Qz_DoMethod(sizes, kPopUpChildrenInPopUp, 0u);
    ASSERT_NE(item, nullptr);
    ASSERT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(item, kMenuItemGetText)), std::to_string(size).c_str());
    Qz_DoNotify(sizes, kPopUpChosen, item);
  }
  void NewBoxMode() {
    Qz_Object* chooser = FindGadget(panel_, kMutualExcludeClassId, 14);
    ASSERT_NE(chooser, nullptr);
    Qz_DoMethod(chooser, kMutualExcludeMark, 0u);
    Qz_DoNotify(chooser, kMutualExcludeMark, 0u);
  }
  void Key(uint32_t code, uint16_t qualifier = 0, uint32_t cls = IDCMP_VANILLAKEY) {
    Qz_InputEvent e{};
    e.cls = cls, e.code = code, e.qualifier = qualifier;
    Qz_DoMethod(tool_, kToolInputMethod, d_.doc, &e);
  }
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) Key(uint8_t(*p));
  }
  std::string Text(Qz_Object* action) {
    return reinterpret_cast<const char*>(Qz_DoMethod(action, kTextActionGetString));
  }
  Document d_;
  Qz_Object* tool_ = nullptr;
  Qz_Object* panel_ = nullptr;
};

TEST_F(TextToolTest, ClicksAndDragsEitherWayGiveTheSameBoxes) {
  struct Case {
    const char* name;
    int32_t size, x0, y0, x1, y1;
    Points corners;
  } cases[] = {
      {"a click gives s by s", 8, 10, 12, 10, 12, Points{{10, 12}, {18, 12}, {18, 20}, {10, 20}}},
      {"a drag", 8, 5, 4, 30, 25, Points{{5, 4}, {30, 4}, {30, 25}, {5, 25}}},
      {"the reversed drag", 8, 30, 25, 5, 4, Points{{5, 4}, {30, 4}, {30, 25}, {5, 25}}},
      {"a short drag keeps s", 8, 20, 20, 22, 17, Points{{20, 12}, {28, 12}, {28, 20}, {20, 20}}},
      {"a size of 0 counts as 1", 0, 7, 7, 7, 7, Points{{7, 7}, {8, 7}, {8, 8}, {7, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewBoxMode();
    SetSize(c.size);
    const uint32_t before = d_.Steps();
    Drag(tool_, d_.doc, c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(d_.Steps(), before + 1);
    Qz_Object* action = selectedActionOf(d_.doc, kTextActionClassId);
    ASSERT_EQ(action, d_.Newest());
    EXPECT_EQ(actionPoints(action), c.corners);
    EXPECT_EQ(Qz_DoMethod(FindGadget(panel_, kMutualExcludeClassId, 14), kMutualExcludeGetMarked), 1u);
  }
}

TEST_F(TextToolTest, ThePopUpsSetTheSizeAndSmoothingOfNewAndSelectedBoxes) {
  Qz_Object* smoothing = FindGadget(panel_, kPopUpListClassId, 10);
  ASSERT_NE(smoothing, nullptr);
  ChooseSize(24);
  EXPECT_EQ(Qz_DoMethod(FindGadget(panel_, kStringEditClassId, 2), kStringEditGetNumber), 24u);
  Drag(tool_, d_.doc, 3, 4, 3, 4);
  Qz_Object* action = d_.Newest();
  EXPECT_EQ(actionPoints(action), (Points{{3, 4}, {27, 4}, {27, 28}, {3, 28}}));
  EXPECT_EQ(Qz_DoMethod(action, kTextActionGetFontSize), 24u);
  EXPECT_EQ(Qz_DoMethod(action, kTextActionGetAntiAlias), 2u);  // the second entry at first
  Qz_DoMethod(smoothing, kPopUpListSetIndex, 3u);
  Qz_DoNotify(smoothing, kPopUpListSetIndex, 3u);
  EXPECT_EQ(Qz_DoMethod(action, kTextActionGetAntiAlias), 8u);
  ChooseSize(12);  // for the selected box too
  EXPECT_EQ(Qz_DoMethod(action, kTextActionGetFontSize), 12u);
}

// The size is shown in one place: the sizes pop-up is an arrow over a menu of
// the usual sizes, with no chosen entry that could disagree with the edit.
TEST_F(TextToolTest, TheSizesPopUpShowsNoSizeOfItsOwnAndFillsTheEdit) {
  EXPECT_EQ(FindGadget(panel_, kPopUpListClassId, 3), nullptr);
  Qz_Object* sizes = FindGadget(panel_, kPopUpClassId, 3);
  ASSERT_NE(sizes, nullptr);
  EXPECT_EQ(FindGadget(sizes, kTextClassId, 0), nullptr);  // its face: the arrow alone
  Qz_Object* edit = FindGadget(panel_, kStringEditClassId, 2);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Qz_DoMethod(edit, kStringEditGetNumber), 100u);
  for (uint32_t size : {12u, 144u, 36u}) {
    ChooseSize(size);
    EXPECT_EQ(Qz_DoMethod(edit, kStringEditGetNumber), size);
  }
}

TEST_F(TextToolTest, TypingKeysAndPasteEditTheBoxAndOneUndoTakesItAway) {
  SetSize(10);
  std::vector<uint8_t> before(size_t(d_.layer->width) * size_t(d_.layer->height));
  for (int32_t y = 0; y < d_.layer->height; ++y)
    std::copy_n(d_.layer->grey[y], d_.layer->width, &before[size_t(y) * size_t(d_.layer->width)]);
  const uint32_t steps = d_.Steps();
  Drag(tool_, d_.doc, 2, 2, 57, 45);
  Qz_Object* action = d_.Newest();
  ASSERT_NE(action, nullptr);
  Input(tool_, d_.doc, IDCMP_MOUSEBUTTONS, SELECTDOWN, 5, 5);  // inside: the caret, not the handles
  Input(tool_, d_.doc, IDCMP_MOUSEBUTTONS, SELECTUP, 5, 5);
  Type("Hallo");
  Key(79, 0, IDCMP_ARROWKEY);
  Key(8);  // backspace
  EXPECT_EQ(Text(action), "Halo");
  Key(127, 1);  // shift delete: everything from the caret
  EXPECT_EQ(Text(action), "Hal");
  ASSERT_EQ(Qz_ClipboardSetText("p\xC3\xA9st"), 1);
  Key(22);  // Ctrl+V
  EXPECT_EQ(Text(action), "Halp\xC3\xA9st");
  EXPECT_EQ(Qz_DoMethod(action, kTextActionGetCursor), 7u);
  bool changed = false;  // drawn as typed: no tick comes while the pointer rests off the picture
  for (int32_t y = 0; y < d_.layer->height; ++y)
    for (int32_t x = 0; x < d_.layer->width; ++x)
      changed |= d_.layer->grey[y][x] != before[size_t(y) * size_t(d_.layer->width) + size_t(x)];
  EXPECT_TRUE(changed);
  EXPECT_EQ(d_.Steps(), steps + 1);
  ASSERT_EQ(Qz_UndoImageAction(d_.doc), 1u);
  EXPECT_EQ(d_.Steps(), steps);
  for (int32_t y = 0; y < d_.layer->height; ++y)
    for (int32_t x = 0; x < d_.layer->width; ++x)
      ASSERT_EQ(d_.layer->grey[y][x], before[size_t(y) * size_t(d_.layer->width) + size_t(x)]) << x << "," << y;
}

// A click's box grows with the text typed: wider up to the layer's right
// edge, then a line at a time downward, so every character shows; each
// key draws the text in the box the action stores, so an undo and a redo
// give the same pixels. A box sized by hand keeps its size.
TEST_F(TextToolTest, AClicksBoxGrowsWithItsTextAndKeepsWhatIsDrawn) {
  SetSize(10);
  Drag(tool_, d_.doc, 4, 6, 4, 6);
  Qz_Object* action = d_.Newest();
  ASSERT_NE(action, nullptr);
  Input(tool_, d_.doc, IDCMP_MOUSEBUTTONS, SELECTDOWN, 6, 8);
  Input(tool_, d_.doc, IDCMP_MOUSEBUTTONS, SELECTUP, 6, 8);
  const struct {
    const char* typed;
    int32_t minRight, maxRight;  // where the box's right edge may stand (the layer's last column is 59)
    int32_t minLines, maxLines;
  } steps[] = {{"Hi", 15, 40, 1, 1}, {" there, all of you", 59, 59, 2, 4}, {"\r", 59, 59, 3, 5}};
  int32_t lines = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    Type(step.typed);  // "\r" is the Return key: the caret goes to a line of its own
    const Points corners = actionPoints(action);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], (HandlePoint{4, 6}));
    EXPECT_GE(corners[2].x, step.minRight);
    EXPECT_LE(corners[2].x, step.maxRight);
    const int32_t height = corners[2].y + 1 - 6;  // whole lines, and room under the last for its descenders
    EXPECT_GT(height / 10, lines) << "grown downward";
    lines = height / 10;
    EXPECT_GE(lines, step.minLines);
    EXPECT_LE(lines, step.maxLines);
    EXPECT_EQ(Qz_DoMethod(action, kTextActionGetLeftOut), 0u);
  }

  // Sized by hand (as the handles do), the box keeps that size.
  const Points sized = cornersOf(4, 6, 30, 12);
  setActionPoints(action, sized);
  Type("more");
  EXPECT_EQ(actionPoints(action), sized);
  EXPECT_EQ(Qz_DoMethod(action, kTextActionGetLeftOut), 1u);

  auto grey = [this] {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < d_.layer->height; ++y)
      out.insert(out.end(), d_.layer->grey[y], d_.layer->grey[y] + d_.layer->width);
    return out;
  };
  const std::vector<uint8_t> drawn = grey();
  ASSERT_EQ(Qz_UndoImageAction(d_.doc), 1u);
  ASSERT_EQ(Qz_RedoImageAction(d_.doc), 1u);
  EXPECT_EQ(grey(), drawn) << "the replay draws the box the action stores";
}

// Typing more than a box can show (or text whose descenders it cuts) keeps
// every character, and the box says it holds more: its frame turns red,
// with a red plus beyond its bottom-right corner. A box big enough for the
// text keeps its black frame; a click's box grows to be one.
TEST_F(TextToolTest, ABoxTooSmallForItsTextSaysSoAndKeepsEveryCharacter) {
  constexpr uint32_t kRed = 0xE00000, kBlack = 0x000000;
  struct Case {
    const char* name;
    int32_t x1, y1;  // where the drag ends; the start is (4, 4)
    const char* typed;
    bool leftOut;
  } cases[] = {{"a click's box, grown", 4, 4, "Hello", false},
               {"a click's box, grown with its descenders", 4, 4, "dog.", false},
               {"a short drag's box, s by s", 10, 10, "Hello", true},
               {"a box dragged wide enough", 56, 40, "Hello", false},
               {"a box dragged a line high cuts descenders", 56, 10, "dog.", true},
               {"a box dragged a line high holds capitals", 56, 10, "Hello", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewBoxMode();
    SetSize(12);
    Drag(tool_, d_.doc, 4, 4, c.x1, c.y1);
    Qz_Object* action = d_.Newest();
    ASSERT_NE(action, nullptr);
    Input(tool_, d_.doc, IDCMP_MOUSEBUTTONS, SELECTDOWN, 6, 6);  // inside: typing goes to the box
    Input(tool_, d_.doc, IDCMP_MOUSEBUTTONS, SELECTUP, 6, 6);
    Type(c.typed);
    Input(tool_, d_.doc, IDCMP_MOUSEMOVE, 0, 58, 48);  // the pointer leaves the box: its handles show
    EXPECT_EQ(Text(action), c.typed);
    EXPECT_EQ(Qz_DoMethod(action, kTextActionGetLeftOut), c.leftOut ? 1u : 0u);
    rastertest::Canvas cv(100, 90);
    drawHandles(d_.doc, &cv.rp, 0, 0, 100, 90);
    const Points corners = actionPoints(action);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(cv.at((corners[0].x + corners[1].x) / 2 + 2, corners[0].y), c.leftOut ? kRed : kBlack) << "the top edge";
    // Past the bottom-right handle (a square of 2 * kHandleHalfSize + 1), off the plus's strokes.
    const int32_t beyond = 2 * kHandleHalfSize + 1 + 2 + 2;
    EXPECT_EQ(cv.at(corners[2].x + beyond, corners[2].y + beyond), c.leftOut ? kRed : rastertest::kPaper)
        << "beyond the corner";
  }
}

// Once its box is undone the tool makes a new box again: the next click
// makes one, which takes the typing, and the undone box is gone from the
// redo list.
TEST_F(TextToolTest, AnUndoneBoxIsEditedNoMore) {
  SetSize(10);
  Drag(tool_, d_.doc, 4, 4, 4, 4);
  Qz_Object* first = d_.Newest();
  Type("ab");
  const uint32_t steps = d_.Steps();
  ASSERT_EQ(Qz_UndoImageAction(d_.doc), 1u);
  Qz_Object* chooser = FindGadget(panel_, kMutualExcludeClassId, 14);
  EXPECT_EQ(Qz_DoMethod(chooser, kMutualExcludeGetMarked), 0u) << "New Text Box";
  Drag(tool_, d_.doc, 20, 30, 20, 30);
  Qz_Object* second = d_.Newest();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(d_.Steps(), steps);
  EXPECT_EQ(actionPoints(second)[0], (HandlePoint{20, 30}));
  Type("cd");
  EXPECT_EQ(Text(second), "cd");
  EXPECT_EQ(Qz_DoMethod(chooser, kMutualExcludeGetMarked), 1u) << "Edit Text Box";
  EXPECT_EQ(Qz_RedoImageAction(d_.doc), 0u) << "the undone box came back";
  EXPECT_NE(d_.Newest(), first);
}

// The pointer passing or resting over another picture sends the tool that
// picture's moves and ticks while the keys still go to the box's picture:
// the typing goes on into the box. A press there ends the box.
TEST_F(TextToolTest, AnotherPicturesMovesAndTicksLeaveTheBoxAPressEndsIt) {
  Document other;
  other.Open(40, 30);
  SetSize(10);
  Drag(tool_, d_.doc, 4, 4, 4, 4);
  Qz_Object* box = d_.Newest();
  Type("a");
  Input(tool_, other.doc, IDCMP_MOUSEMOVE, 0, 10, 10);
  Input(tool_, other.doc, IDCMP_INTUITICKS, 0, 10, 10);
  Type("b");
  EXPECT_EQ(Text(box), "ab");
  Input(tool_, other.doc, IDCMP_MOUSEBUTTONS, SELECTDOWN, 10, 10);
  Input(tool_, other.doc, IDCMP_MOUSEBUTTONS, SELECTUP, 10, 10);
  EXPECT_EQ(qz::undo::classIdOf(other.Newest()), kTextActionClassId) << "the press made a box there";
  other.Close();
}

}  // namespace

namespace {

TEST(TextActionText, StoredAndRestoredAsUtf8) {
  for (const char* text : {"plain", "caf\xC3\xA9 \xE2\x82\xAC\nzweite \"Zeile\"\\", ""}) {
    SCOPED_TRACE(text);
    Qz_Object* action = Qz_CreateObject("TextAction", kTextActionSetLive, 0u);
    ASSERT_NE(action, nullptr);
    Qz_DoMethod(action, kTextActionSetString, text);
    Qz_DoMethod(action, kTextActionSetFontName, "Liberation Sans");
    Qz_DoMethod(action, kTextActionSetStyle, 5u);
    size_t length = 0;
    char* stored = Qz_StoreObjectToBuffer(action, &length, 0);
    ASSERT_NE(stored, nullptr);
    Qz_Object* back = Qz_CreateObjectsFromString(stored);
    ASSERT_NE(back, nullptr) << stored;
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(back, kTextActionGetString)), text);
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(back, kTextActionGetFontName)), "Liberation Sans");
    EXPECT_EQ(Qz_DoMethod(back, kTextActionGetStyle), 5u);
    FreeVec(stored);
    Qz_DisposeObject(back);
    Qz_DisposeObject(action);
  }
}

}  // namespace

namespace {

// Scripts and stored undo lists reach the settings by these ids; each getter
// stands 10 above its setter.
TEST(TextActionText, SettingsAnswerAtTheirIds) {
  Qz_Object* action = Qz_CreateObject("TextAction", kTextActionSetLive, 0u);
  ASSERT_NE(action, nullptr);
  struct Case {
    uint32_t setter;
    QzWord value;
  } cases[] = {{0x138c0032, 24}, {0x138c006e, 128}, {0x138c0082, 4}, {0x138c00aa, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setter);
    Qz_DoMethod(action, c.setter, c.value);
    EXPECT_EQ(Qz_DoMethod(action, c.setter + 10), c.value);
  }
  Qz_DoMethod(action, 0x138c0046u, "Liberation Serif");
  EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(action, 0x138c0050u)), "Liberation Serif");
  Qz_DoMethod(action, 0x138c005au, "words");
  EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(action, 0x138c0064u)), "words");
  Qz_DisposeObject(action);
}

TEST(TextActionText, StoredSettingsComeInTheirOrder) {
  Qz_Object* action = Qz_CreateObject("TextAction", kTextActionSetLive, 0u);
  ASSERT_NE(action, nullptr);
  Qz_DoMethod(action, kTextActionSetString, "Hello");
  size_t length = 0;
  char* stored = Qz_StoreObjectToBuffer(action, &length, 0);
  ASSERT_NE(stored, nullptr);
  const std::string text(stored, length);
  FreeVec(stored);
  Qz_DisposeObject(action);
  std::vector<std::string> order;
  for (size_t at = text.find("Qz_SetTextAction"); at != std::string::npos; at = text.find("Qz_SetTextAction", at + 1))
    order.push_back(text.substr(at, text.find(',', at) - at));
  EXPECT_EQ(order, (std::vector<std::string>{"Qz_SetTextActionFontSize", "Qz_SetTextActionFontName",
                                             "Qz_SetTextActionString", "Qz_SetTextActionTrans",
                                             "Qz_SetTextActionAntiAlias", "Qz_SetTextActionStyle",
                                             "Qz_SetTextActionKeyValue"}))
      << text;
}

}  // namespace
