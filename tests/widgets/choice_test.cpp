// Check boxes, radio columns and pop-ups: what a click changes and what it
// fires, and the Tab ring that reaches them in a box.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "objects/qz_notify.h"
#include "support/ui_harness.h"
#include "widgets/fired_values.h"

namespace {

using Fired = qztest::FiredValues;

class Choice : public testing::Test {
 protected:
  // Clicks the middle of o's layout box and waits for the window to settle. The ASSERT there ends
  // only this helper, not the calling test.
  void clickOn(Qz_Object* win, Qz_Object* o) {
    const Qz_LayoutBox b = qztest::UiHarness::box(o);
    ui.click(win, b.left + b.width / 2, b.top + b.height / 2);
    ASSERT_TRUE(ui.settle(win));
  }
  // ui drives the headless window. fired collects notified values, and take() hands them over and
  // clears them, so each step sees only its own.
  qztest::UiHarness ui;
  Fired fired;
};

TEST_F(Choice, CheckBoxSwitchesOnEachClick) {
  Qz_Object* box = Qz_CreateObject("CheckBox", kRootSetLabel, "Show at start");
  ASSERT_NE(box, nullptr);
  // The box is added and the window opened before watching, so only the clicks and the post below
  // are recorded.
  Qz_Object* win = ui.window("Check", 100, 100);
  Qz_DoMethod(win, kGroupAddTail, box);
  ASSERT_TRUE(ui.open(win));
  fired.watch(box, kCheckBoxSetState);
  struct Step {
    std::vector<uint32_t> fired;
    QzWord state;
  };
  // Each click flips the state and notifies the new one: on, off, on.
  const Step steps[] = {{{1}, 1}, {{0}, 0}, {{1}, 1}};
  for (const Step& s : steps) {
    clickOn(win, box);
    EXPECT_EQ(fired.take(), s.fired);
    EXPECT_EQ(Qz_DoMethod(box, kCheckBoxGetState), s.state);
  }
  // Posted through the window rather than called directly; the state goes from 1, left by the last
  // click, to 0.
  ui.post(win, box, kCheckBoxSetState, 0);
  ASSERT_TRUE(ui.settle(win));
  EXPECT_EQ(fired.take(), std::vector<uint32_t>{0}) << "set from outside: one notification";
  EXPECT_EQ(Qz_DoMethod(box, kCheckBoxGetState), 0u);
}

// The box round the mark shows there is a choice, also while unchecked
// (when the mark itself draws nothing); checked, the tick is inside it.
TEST_F(Choice, CheckBoxDrawsItsBoxInBothStates) {
  Qz_Object* box = Qz_CreateObject("CheckBox", kRootSetLabel, "Bold", kRootSetWeight, 0u);
  ASSERT_NE(box, nullptr);
  Qz_Object* win = ui.window("Check", 100, 100, 160, 60);
  Qz_DoMethod(win, kGroupAddTail, box);
  ASSERT_TRUE(ui.open(win));
  // The mark's frame is the first member of the check box's first member, its row.
  auto* row = reinterpret_cast<Qz_Object*>(Qz_DoMethod(box, kGroupMemberAt, 0u));
  auto* frame = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupMemberAt, 0u));
  ASSERT_NE(frame, nullptr);
  const Qz_LayoutBox b = qztest::UiHarness::box(frame);
  // At least 12 x 12, so the 3-pixel inset of inkInside leaves an interior; at 12 x 12 that
  // interior is 6 x 6 pixels.
  ASSERT_GE(b.width, 12);
  ASSERT_GE(b.height, 12);
  const Qz_LayoutBox whole = qztest::UiHarness::box(box);
  // Background is sampled 2 pixels in from the check box's right edge at mid-height, a spot the
  // test takes to be clear of the mark and its label.
  const uint32_t background = ui.pixel(win, whole.left + whole.width - 2, whole.top + whole.height / 2);
  // Counts frame border pixels that show the background colour, so 0 means every pixel of all four
  // edges is drawn. Corners are read twice, which does not change a zero result.
  const auto edgesDrawn = [&] {
    int blank = 0;
    for (int x = b.left; x < b.left + b.width; ++x)
      blank += (ui.pixel(win, x, b.top) == background) + (ui.pixel(win, x, b.top + b.height - 1) == background);
    for (int y = b.top; y < b.top + b.height; ++y)
      blank += (ui.pixel(win, b.left, y) == background) + (ui.pixel(win, b.left + b.width - 1, y) == background);
    return blank;
  };
  // Compares every pixel inset 3 from the frame with the one at (left+2, top+2), just inside the
  // border, so any tick pixel counts as ink.
  const auto inkInside = [&] {
    int ink = 0;
    for (int y = b.top + 3; y < b.top + b.height - 3; ++y)
      for (int x = b.left + 3; x < b.left + b.width - 3; ++x) ink += ui.pixel(win, x, y) != ui.pixel(win, b.left + 2, b.top + 2);
    return ink;
  };
  EXPECT_EQ(edgesDrawn(), 0) << "unchecked";
  EXPECT_EQ(inkInside(), 0) << "unchecked: an empty box";
  ui.post(win, box, kCheckBoxSetState, 1);
  ASSERT_TRUE(ui.settle(win));
  EXPECT_EQ(edgesDrawn(), 0) << "checked";
  EXPECT_GT(inkInside(), 0) << "checked: the tick";
}

// Ticking a box changes its mark and nothing else: the label and the row
// round it keep their colours.
TEST_F(Choice, CheckingChangesOnlyTheMark) {
  Qz_Object* box = Qz_CreateObject("CheckBox", kRootSetLabel, "Bold", kRootSetWeight, 0u);
  ASSERT_NE(box, nullptr);
  Qz_Object* win = ui.window("Check", 100, 100, 160, 60);
  Qz_DoMethod(win, kGroupAddTail, box);
  ASSERT_TRUE(ui.open(win));
  auto* row = reinterpret_cast<Qz_Object*>(Qz_DoMethod(box, kGroupMemberAt, 0u));
  auto* frame = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupMemberAt, 0u));
  ASSERT_NE(frame, nullptr);
  const Qz_LayoutBox mark = qztest::UiHarness::box(frame);
  const Qz_LayoutBox whole = qztest::UiHarness::box(box);
  // Gathers every pixel of the whole check box outside the mark's rectangle in row order, so two
  // results compare position by position.
  const auto outsideTheMark = [&] {
    std::vector<uint32_t> pixels;
    for (int y = whole.top; y < whole.top + whole.height; ++y)
      for (int x = whole.left; x < whole.left + whole.width; ++x) {
        const bool inMark = x >= mark.left && x < mark.left + mark.width && y >= mark.top && y < mark.top + mark.height;
        if (!inMark) pixels.push_back(ui.pixel(win, x, y));
      }
    return pixels;
  };
  const std::vector<uint32_t> unchecked = outsideTheMark();
  // Setting the state on and then off from outside must each leave the rest of the row as it was
  // when unchecked.
  for (QzWord state : {1u, 0u}) {
    SCOPED_TRACE(state);
    ui.post(win, box, kCheckBoxSetState, state);
    ASSERT_TRUE(ui.settle(win));
    EXPECT_TRUE(outsideTheMark() == unchecked) << "the row changed colour outside its mark";
  }
  // The click path is checked separately from the posts: the click must leave the box checked with
  // the row outside the mark unchanged.
  clickOn(win, box);
  ASSERT_EQ(Qz_DoMethod(box, kCheckBoxGetState), 1u);
  EXPECT_TRUE(outsideTheMark() == unchecked) << "ticked by a click, the row changed colour outside its mark";
}

TEST_F(Choice, RadioColumnMarksTheClickedRowOnce) {
  Qz_Object* column = Qz_CreateObject("MutualExclude");
  ASSERT_NE(column, nullptr);
  // Marking on an empty column answers 0.
  EXPECT_EQ(Qz_DoMethod(column, kMutualExcludeMark, 0), 0u) << "an empty column marks nothing";
  for (const char* label : {"Red", "Green", "Blue"}) {
    Qz_DoMethod(column, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, label));
  }
  Qz_Object* win = ui.window("Radio", 100, 100);
  Qz_DoMethod(win, kGroupAddTail, column);
  ASSERT_TRUE(ui.open(win));
  fired.watch(column, kMutualExcludeMark);
  // Row i is the column's i-th member, the Text made for it above.
  auto row = [&](QzWord i) { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(column, kGroupMemberAt, i)); };
  struct Step {
    QzWord row;
    std::vector<uint32_t> fired;
  };
  // Clicking the already marked row 1 again fires nothing, and the mark still reads 1.
  const Step steps[] = {{1, {1}}, {1, {}}, {2, {2}}, {0, {0}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "row " << s.row);
    clickOn(win, row(s.row));
    EXPECT_EQ(fired.take(), s.fired);
    EXPECT_EQ(Qz_DoMethod(column, kMutualExcludeGetMarked), s.row);
  }
}

// A box's Tab ring: Tab stops at the text field, the check box, the pop-up
// list, each row of the radio column and the button (not the disabled
// one), in the order they stand, the first after the last; Shift+Tab goes
// back. Space works the control with the ring; Return presses the button
// with the ring, and from anything else the default button (here Ok).
TEST_F(Choice, TabReachesEveryControlOfABoxAndSpaceWorksIt) {
  Qz_Object* field = Qz_CreateObject("StringEdit", kStringEditSetMaxLength, 20);
  Qz_Object* check = Qz_CreateObject("CheckBox", kRootSetLabel, "Smooth");
  Qz_Object* list = Qz_CreateObject("PopUpList");
  Qz_Object* column = Qz_CreateObject("MutualExclude");
  Qz_Object* off = Qz_CreateObject("Button", kRootSetLabel, "Off");
  Qz_Object* cancel = Qz_CreateObject("Button", kRootSetLabel, "Cancel");
  // Ok gets key 13, the character the Return steps type below.
  Qz_Object* ok = Qz_CreateObject("Button", kRootSetLabel, "Ok", kButtonSetKey, 13u);
  ASSERT_TRUE(field && check && list && column && off && cancel && ok);
  for (const char* unit : {"cm", "mm", "inches"}) Qz_DoMethod(list, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, unit));
  for (const char* fill : {"None", "White"}) Qz_DoMethod(column, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, fill));
  // Disabled, so the ring passes over it.
  Qz_DoMethod(off, kRootDisable);
  Qz_Object* win = ui.window("Box", 100, 100, 0, 0, kWindowKindFreeStanding);
  // All seven controls go into one group in this order, and the ring steps through them in that
  // order.
  Qz_DoMethod(win, kGroupAddTail, ui.group(1, {field, check, list, column, off, cancel, ok}, 4));
  ASSERT_TRUE(ui.open(win));
  fired.watch(ok, kButtonPressed);
  // Cancel's presses are collected apart from Ok's, so the final Return can be told apart.
  Fired cancelled;
  cancelled.watch(cancel, kButtonPressed);

  const char* const names[] = {"field", "check box", "pop-up list", "row None", "row White", "Cancel", "Ok"};
  // The field counts as ringed while editing, a button while focused, and a radio row when the
  // column's focused index equals its position. The answer is the one ringed name, or "N stops"
  // when none or several are ringed.
  const auto ringed = [&] {
    std::vector<const char*> out;
    const bool at[] = {Qz_DoMethod(field, kStringEditGetEditing) != 0, Qz_DoMethod(check, kButtonGetFocused) != 0,
                       Qz_DoMethod(list, kButtonGetFocused) != 0,
                       uint32_t(Qz_DoMethod(column, kMutualExcludeGetFocused)) == 0,
                       uint32_t(Qz_DoMethod(column, kMutualExcludeGetFocused)) == 1,
                       Qz_DoMethod(cancel, kButtonGetFocused) != 0, Qz_DoMethod(ok, kButtonGetFocused) != 0};
    for (size_t i = 0; i < std::size(at); ++i)
      if (at[i]) out.push_back(names[i]);
    return out.size() == 1 ? std::string(out[0]) : std::to_string(out.size()) + " stops";
  };
  enum Key { kTab, kBackTab, kSpace, kReturn };
  struct Step {
    Key key;
    const char* ringed;
    QzWord checked, unit, marked;
  };
  // Space on the pop-up list steps its index to 1, 2 and back to 0 over three units, and Space on
  // a radio row marks it. Tab after Ok wraps to the field, and Shift+Tab from there goes back to
  // Ok.
  const Step steps[] = {
      {kTab, "field", 0, 0, 0},          {kTab, "check box", 0, 0, 0},  {kSpace, "check box", 1, 0, 0},
      {kReturn, "check box", 1, 0, 0},  // Ok's: the box stays ticked
      {kTab, "pop-up list", 1, 0, 0},    {kSpace, "pop-up list", 1, 1, 0}, {kSpace, "pop-up list", 1, 2, 0},
      {kSpace, "pop-up list", 1, 0, 0},  {kTab, "row None", 1, 0, 0},      {kTab, "row White", 1, 0, 0},
      {kSpace, "row White", 1, 0, 1},    {kTab, "Cancel", 1, 0, 1},        {kTab, "Ok", 1, 0, 1},
      {kTab, "field", 1, 0, 1},          {kBackTab, "Ok", 1, 0, 1},        {kBackTab, "Cancel", 1, 0, 1},
      {kBackTab, "row White", 1, 0, 1},  {kBackTab, "row None", 1, 0, 1},  {kSpace, "row None", 1, 0, 0},
      {kBackTab, "pop-up list", 1, 0, 0}, {kBackTab, "check box", 1, 0, 0}, {kSpace, "check box", 0, 0, 0},
  };
  int okPresses = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << (&s - steps) << ", to " << s.ringed);
    // Shift is held down only around the Tab of a back step.
    if (s.key == kBackTab) qz::headless::keyDown(qz::host::kVkShift);
    if (s.key == kTab || s.key == kBackTab) qz::headless::typeKey(qz::host::kVkTab, U'\t');
    if (s.key == kBackTab) qz::headless::keyUp(qz::host::kVkShift);
    if (s.key == kSpace) qz::headless::typeKey(qz::host::kVkSpace, U' ');
    if (s.key == kReturn) qz::headless::typeKey(qz::host::kVkReturn, U'\r');
    ASSERT_TRUE(ui.settle(win));
    // Counts Return steps; the table has one, after Space ticked the check box.
    okPresses += s.key == kReturn;
    // The state is read on the window's thread, where the keys are handled.
    ASSERT_TRUE(ui.onWindowThread(win, [&] {
      EXPECT_EQ(ringed(), s.ringed);
      EXPECT_EQ(Qz_DoMethod(check, kCheckBoxGetState), s.checked);
      EXPECT_EQ(Qz_DoMethod(list, kPopUpListGetIndex), s.unit);
      EXPECT_EQ(Qz_DoMethod(column, kMutualExcludeGetMarked), s.marked);
    }));
    // Ok fires exactly on the Return step and never on Tab or Space.
    EXPECT_EQ(fired.take().size(), size_t(s.key == kReturn ? 1 : 0)) << "Ok's presses";
  }
  // Return with the ring on a button presses that button, not the default.
  for (int i = 0; i < 4; ++i) qz::headless::typeKey(qz::host::kVkTab, U'\t');
  qz::headless::typeKey(qz::host::kVkReturn, U'\r');
  ASSERT_TRUE(ui.settle(win));
  EXPECT_EQ(ui.onWindowThread(win, [&] { EXPECT_EQ(ringed(), "Cancel"); }), true);
  EXPECT_EQ(cancelled.take().size(), 1u);
  EXPECT_TRUE(fired.take().empty()) << "Ok was pressed too";
  EXPECT_EQ(okPresses, 1);
}

// The ring shows on the control Tab reached and goes with it, leaving the
// control as it was drawn before.
TEST_F(Choice, TheRingShowsOnTheControlTabReachedAndGoesWithIt) {
  Qz_Object* check = Qz_CreateObject("CheckBox", kRootSetLabel, "Smooth");
  Qz_Object* list = Qz_CreateObject("PopUpList");
  Qz_Object* column = Qz_CreateObject("MutualExclude");
  ASSERT_TRUE(check && list && column);
  for (const char* unit : {"cm", "mm"}) Qz_DoMethod(list, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, unit));
  for (const char* fill : {"None", "White"}) Qz_DoMethod(column, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, fill));
  Qz_Object* win = ui.window("Box", 100, 100, 0, 0, kWindowKindFreeStanding);
  Qz_DoMethod(win, kGroupAddTail, ui.group(1, {check, list, column}, 4));
  ASSERT_TRUE(ui.open(win));
  // Copies every pixel of the object's layout box, row by row, for comparison.
  const auto pixels = [&](Qz_Object* o) {
    const Qz_LayoutBox b = qztest::UiHarness::box(o);
    std::vector<uint32_t> out;
    for (int32_t y = b.top; y < b.top + b.height; ++y)
      for (int32_t x = b.left; x < b.left + b.width; ++x) out.push_back(ui.pixel(win, x, y));
    return out;
  };
  // The radio column's ring is checked on its first row, where Tab lands first.
  Qz_Object* firstRow = reinterpret_cast<Qz_Object*>(Qz_DoMethod(column, kGroupMemberAt, 0u));
  Qz_Object* const controls[] = {check, list, firstRow};
  std::vector<std::vector<uint32_t>> before;
  // The snapshots are taken before any Tab, while no control is ringed.
  for (Qz_Object* control : controls) before.push_back(pixels(control));
  // Each round ends with Shift+Tab back on controls[i], so the next round's first Tab lands on
  // controls[i+1]. For example, the check box round moves the ring to the pop-up list and back,
  // and the next Tab then reaches the pop-up list.
  for (size_t i = 0; i < std::size(controls); ++i) {
    SCOPED_TRACE(i == 0 ? "check box" : i == 1 ? "pop-up list" : "radio row");
    qz::headless::typeKey(qz::host::kVkTab, U'\t');
    ASSERT_TRUE(ui.settle(win));
    EXPECT_NE(pixels(controls[i]), before[i]) << "no ring shows";
    qz::headless::typeKey(qz::host::kVkTab, U'\t');
    ASSERT_TRUE(ui.settle(win));
    EXPECT_EQ(pixels(controls[i]), before[i]) << "the ring stayed";
    qz::headless::keyDown(qz::host::kVkShift);
    qz::headless::typeKey(qz::host::kVkTab, U'\t');
    qz::headless::keyUp(qz::host::kVkShift);
    ASSERT_TRUE(ui.settle(win));
    EXPECT_NE(pixels(controls[i]), before[i]) << "Shift+Tab did not bring the ring back";
  }
}

}  // namespace

// Cycle is built but not registered: the test registers it for itself.
TEST(Cycle, ChoosesByIndexAndByTheLineReleasedOver) {
  // The harness is constructed before the class lookup and registration below.
  qztest::UiHarness ui;
  ASSERT_EQ(Qz_FindClassFromName("Cycle"), nullptr) << "not among the registered classes";
  // Registers the class with the global data; a nonzero answer is taken as success.
  ASSERT_NE(Qz_InitCycleClass(Qz_GetGlobalData()), 0u);
  Qz_Object* cycle = Qz_CreateObject("Cycle");
  ASSERT_NE(cycle, nullptr);
  // The string list ends in nullptr.
  const char* const texts[] = {"Nearest", "Bilinear", "Bicubic", nullptr};
  Qz_DoMethod(cycle, kCycleSetStrings, texts);
  Fired fired;
  fired.watch(cycle, kCycleChoose);
  struct Step {
    QzWord index;
    QzWord chosen;
    std::vector<uint32_t> fired;
  };
  // Choosing the current index again fires nothing. 3 (past the three strings) and 0xFFFFFFFF are
  // refused: the answer stays at 2 and nothing fires. 0 then fires.
  const Step steps[] = {{2, 2, {2}}, {2, 2, {}}, {3, 2, {}}, {0xFFFFFFFF, 2, {}}, {0, 0, {0}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "index " << s.index);
    EXPECT_EQ(Qz_DoMethod(cycle, kCycleChoose, s.index), s.chosen);
    EXPECT_EQ(Qz_DoMethod(cycle, kCycleGetChosen), s.chosen);
    EXPECT_EQ(fired.take(), s.fired);
  }
  // The line released over in the pop-up comes back as the pop-up's choice.
  Qz_DoMethod(cycle, kPopUpChildrenInPopUp, 1);
  auto* lines = reinterpret_cast<Qz_Object*>(Qz_DoMethod(cycle, kGroupFirst));
  Qz_DoMethod(cycle, kPopUpChildrenInPopUp, 0);
  ASSERT_NE(lines, nullptr);
  // Handing the second line object to kPopUpChosen sets the choice to index 1 and fires 1.
  Qz_DoMethod(cycle, kPopUpChosen, Qz_DoMethod(lines, kGroupMemberAt, 1));
  EXPECT_EQ(Qz_DoMethod(cycle, kCycleGetChosen), 1u);
  EXPECT_EQ(fired.take(), std::vector<uint32_t>{1});
  Qz_DisposeObject(cycle);
  // The object is disposed before the class is cleaned up, since the object was made from that
  // class.
  Qz_CleanupCycleClass();
}
