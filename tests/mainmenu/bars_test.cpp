// The two menu bars as built: their items, labels and shortcuts, and which
// items are greyed with no image open and with one.
#include <set>
#include <string>

#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "main_menu_env.h"
#include "platform/menu_bar.h"

namespace qztest {
namespace {

// The full bar: ids, catalogue labels and shortcut suffixes.
const char* const kFullBar =
      "> File\n"
      "  60 New\tCtrl+N\n"
      "  51 Open\tCtrl+O\n"
      "  139 Browse...\tCtrl+B\n"
      "  52 Save\tCtrl+S\n"
      "  53 Save As...\n"
      "  54 Save a Copy...\n"
      "  55 Save for the Web...\n"
      "  61 Revert\n"
      "  -\n"
      "  > Acquire\n"
      "    64 Grab Screen...\n"
      "    -\n"
      "    62 From TWAIN Source...\n"
      "    63 Select Source...\n"
      "  -\n"
      "  56 Page Setup...\n"
      "  57 Print...\tCtrl+P\n"
      "  -\n"
      "  65 Close\n"
      "  66 Close All\n"
      "  -\n"
      "  59 Convert Files...\n"
      "  -\n"
      "  67 Preferences...\n"
      "  -\n"
      "  68 Check for Updates...\n"
      "  -\n"
      "  69 Quit\n"
      "> Edit\n"
      "  135 Undo\tCtrl+Z\n"
      "  136 Redo\n"
      "  -\n"
      "  137 Copy Image to Clipboard\tCtrl+C\n"
      "  138 Paste Image from Clipboard\tCtrl+V\n"
      "> Image\n"
      "  > Flip\n"
      "    89 Horizontally\n"
      "    91 Vertically\n"
      "    90 Both Ways\n"
      "  > Rotate\n"
      "    95 90° Clockwise\n"
      "    96 90° Anticlockwise\n"
      "    97 180°\n"
      "    98 Free Rotate...\n"
      "  > Scale\n"
      "    78 Double Size\n"
      "    79 Half Size\n"
      "    80 Scale...\n"
      "  112 Invert\n"
      "  100 Add Space\n"
      "  133 Duplicate\n"
      "  -\n"
      "  83 Grid Settings...\n"
      "  84 Snap to Grid\n"
      "  -\n"
      "  85 New View\n"
      "  86 Hide View\n"
      "  87 Fit to Window\n"
      "> Layer\n"
      "  > New Layer\n"
      "    73 Paint Layer\n"
      "    74 Image Layer\n"
      "  -\n"
      "  > Flip\n"
      "    92 Horizontally\n"
      "    94 Vertically\n"
      "    93 Both Ways\n"
      "  -\n"
      "  > Arrange\n"
      "    115 To Front\n"
      "    116 Forward\n"
      "    117 Backward\n"
      "    118 To Back\n"
      "  > Place\n"
      "    76 Top Left\n"
      "    77 Centre\n"
      "  -\n"
      "  119 Make Alpha from Layer\n"
      "  120 Apply Alpha to Layer\n"
      "  114 Duplicate Layer\n"
      "  -\n"
      "  81 Scale\n"
      "  113 Invert\n"
      "  -\n"
      "  101 Hide Layer\n"
      "  102 Show Layer\n"
      "  -\n"
      "  88 Transparency Off\n"
      "  -\n"
      "  75 Delete Layer\n"
      "> Help\n"
      "  124 Help Contents\tF1\n"
      "  125 Help Index\n"
      "  126 Search Help...\n"
      "  123 Getting Started\n"
      "  -\n"
      "  129 Tutorials\n"
      "  -\n"
      "  131 Tip of the Day\n"
      "  -\n"
      "  103 About Quillantrix...\n";

// A bar's items without their greying, which the build's requesters decide.
std::string layout(QzMenu* bar) {
  // The dump marks each greyed item with a " [grey]" suffix; removing every one leaves only the
  // structure, so these comparisons hold whatever state the items are in.
  std::string text = qz::menus::dump(bar);
  // Each pass searches from the start again and erases the 7 characters of " [grey]"; the loop
  // ends once no suffix is left.
  for (std::size_t at; (at = text.find(" [grey]")) != std::string::npos;) text.erase(at, 7);
  return text;
}

// Collects the table commands whose item reads state 0, which these tests treat as greyed (1 is
// enabled). An id the bar does not hold reads -1, so it never lands in this set.
std::set<uint16_t> greyed(QzMenu* bar) {
  std::set<uint16_t> out;
  for (const qz::app::MenuCommand& c : qz::app::menuCommands())
    if (Qz_GetMenuItemState(bar, c.id) == 0) out.insert(c.id);
  return out;
}

// The ids the build cannot carry out, by the table's own availability test; these stay greyed
// whether or not an image is open.
std::set<uint16_t> unavailable() {
  std::set<uint16_t> out;
  for (const qz::app::MenuCommand& c : qz::app::menuCommands())
    if (!qz::app::menuCommandAvailable(c.id)) out.insert(c.id);
  return out;
}

// Each test starts with the reduced bar built and installed, and ends with both bars destroyed.
class Bars : public MainMenuTest {
 protected:
  // As the main window does.
  void SetUp() override {
    // Building returns the reduced bar; setting it as the main menu matches the state with no
    // image open, which the greying test checks at its start.
    QzMenu* reduced = Qz__CreateMainMenuBar();
    ASSERT_NE(reduced, nullptr);
    Qz_SetMainMenu(reduced);
  }
  void TearDown() override {
    // Because a second build returns the same bar (checked below), the bars are destroyed here so
    // the next test gets freshly built ones with labels, checks and greying at their defaults.
    qz::app::destroyMainMenuBars();
    MainMenuTest::TearDown();
  }
};

TEST_F(Bars, FullAndReducedBarsHoldTheTablesItemsInOrder) {
  EXPECT_EQ(layout(qz::app::fullMenuBar()), kFullBar);
  // The reduced bar shares File, Edit and Help, without Image and Layer.
  std::string reduced = kFullBar;
  // Erases from "> Image\n" up to, but not including, "> Help\n", removing the Image and Layer
  // menus whole; this relies on both lying between Edit and Help in the table's order.
  reduced.erase(reduced.find("> Image\n"), reduced.find("> Help\n") - reduced.find("> Image\n"));
  EXPECT_EQ(layout(qz::app::reducedMenuBar()), reduced);
  // A second build hands back the bar already made rather than a new one.
  EXPECT_EQ(Qz__CreateMainMenuBar(), qz::app::reducedMenuBar()) << "built once";
  // Without a colour-management library item 144 is not there at all.
  EXPECT_EQ(Qz_GetMenuItemState(qz::app::fullMenuBar(), 144), -1);
}

// needImage lists the items that are greyed only for want of an image, such as 52 Save and 135
// Undo; with no image the greyed set is these plus whatever the build cannot do.
TEST_F(Bars, NoImageGreysTheImageItemsAndAnImageEnablesWhatTheBuildCanDo) {
  const std::set<uint16_t> needImage = {52, 53, 54, 55, 56, 57, 61, 65, 89, 90, 91, 92, 93, 94, 135, 136, 137};
  std::set<uint16_t> expected = unavailable();
  expected.insert(needImage.begin(), needImage.end());
  // Item 144 reads -1 in the bar, so greyed() cannot report it even though unavailable() may list
  // it.
  expected.erase(144);  // not in the bars
  EXPECT_EQ(greyed(qz::app::fullMenuBar()), expected) << "the state at start";
  EXPECT_EQ(Qz_GetMainMenu(), qz::app::reducedMenuBar());

  // With an image the main menu becomes the full bar and only the unavailable commands stay
  // greyed.
  qz::app::setImageMenus();
  std::set<uint16_t> open = unavailable();
  open.erase(144);
  EXPECT_EQ(greyed(qz::app::fullMenuBar()), open);
  EXPECT_EQ(Qz_GetMainMenu(), qz::app::fullMenuBar());
  // For these sample items, state 1 (enabled) holds exactly when the build can carry the command
  // out.
  for (uint16_t id : {51, 52, 60, 135, 136, 137, 138})
    EXPECT_EQ(Qz_GetMenuItemState(qz::app::fullMenuBar(), id) == 1, qz::app::menuCommandAvailable(id)) << id;

  // Going back to no image restores both the greying and the reduced main menu of the start.
  qz::app::setNoImageMenus();
  EXPECT_EQ(greyed(qz::app::fullMenuBar()), expected);
  EXPECT_EQ(Qz_GetMainMenu(), qz::app::reducedMenuBar());
  // The scanner commands stay open: without a scanner program they say so.
  for (uint16_t id : {62, 63}) EXPECT_TRUE(qz::app::menuCommandAvailable(id));
}

// The three calls set the non-default forms; the dump is read unstripped so the labels and the "
// [check]" suffix can be found.
TEST_F(Bars, LabelsAndCheckFollowTheirState) {
  QzMenu* full = qz::app::fullMenuBar();
  qz::app::relabelViewItem(false);
  qz::app::relabelLayerItem(false);
  qz::app::setSnapCheck(true);
  const std::string text = qz::menus::dump(full);
  EXPECT_NE(text.find("86 Show View\n"), std::string::npos);
  EXPECT_NE(text.find("88 Transparency On\n"), std::string::npos);
  EXPECT_NE(text.find("84 Snap to Grid [check]\n"), std::string::npos);
  // Restoring the defaults must give the table's text exactly: layout() strips only greying, so a
  // leftover label or check mark would fail this comparison.
  qz::app::relabelViewItem(true);
  qz::app::relabelLayerItem(true);
  qz::app::setSnapCheck(false);
  EXPECT_EQ(layout(full), kFullBar);
}

}  // namespace
}  // namespace qztest
