// The running program's panels on the X11 host, moved with the mouse: a
// panel dragged out of the column into a window of its own docks again
// when dropped on the column (its window goes), and closing its window puts
// it back into the column, where it came from, instead of destroying it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_window.h"
#include "host/host_backend.h"
#include "host/host_input.h"
#include "image/qz_image.h"
#include "objects/async_methods.h"
#include "objects/object_services.h"
#include "objects/qz_linked_list.h"
#include "objects/qz_root.h"
#include "platform/menu_bar.h"
#include "platform/windows.h"
#include "plugins/qz_root_plugin.h"
#include "support/object_tree.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"
#include "x11_gui/x11_gui_support.h"

namespace {

using namespace qztest::x11;

int32_t panelWindows() {
  return std::atomic_ref<int32_t>(Qz_FindClassFromName("PluginContainerWindow")->liveCount).load();
}

// Up to 20 seconds unless told otherwise: sanitizer builds are slow.
template <typename Done>
bool waitFor(Done done, int milliseconds = 20000) {
  for (int i = 0; i < milliseconds / 5 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// The Preview panels in a panel window's tree: a container hands list walks
// to its current page, so the walk goes through its own group.
std::vector<Qz_Object*> panelsIn(Qz_Object* window, const char* className) {
  std::vector<Qz_Object*> found;
  if (!window) return found;
  for (Qz_Object* container : qztest::FindAllOf(window, "PluginContainer")) {
    const std::vector<Qz_Object*> more = qztest::FindAllOf(container->super, className);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}
std::vector<Qz_Object*> previewsIn(Qz_Object* window) { return panelsIn(window, "PreviewPlugin"); }

// Where the program's desktop begins on the X screen, below the menu strip:
// window edges are the desktop's.
void deskOrigin(int* left, int* top) {
  qz::host::Backend::GrabArea screen;
  *left = *top = 0;
  qz::host::backend().grabScreenArea(&screen, left, top);
  *top += qz::host::menuStripHeight();
}

// Presses the title of a panel shown in the window, moves the pointer in
// steps, as a hand would, and lets go at (toX, toY) on the desktop. The
// program takes each event where it was made, however long its window's
// thread takes to get to it.
void dragTitle(Qz_Object* fromObject, Window* from, Qz_Object* panel, int toX, int toY) {
  int deskX = 0, deskY = 0;
  deskOrigin(&deskX, &deskY);
  const Qz_LayoutBox b = qztest::UiHarness::box(panel);
  const int x = deskX + from->LeftEdge + b.left + b.width / 2, y = deskY + from->TopEdge + b.top + 4;
  // Something posted to the window after reading its tree: what the drag
  // makes it do follows the reading.
  settle(fromObject);
  toX += deskX;
  toY += deskY;
  std::string steps = "mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1";
  for (int step = 1; step <= 8; ++step)
    steps += " mousemove " + std::to_string(x + (toX - x) * step / 8) + " " + std::to_string(y + (toY - y) * step / 8);
  xdotool(steps + " mouseup 1");
}

// Whether the tab of the column page holding `inner` (a page's inner group) is shown.
bool tabOfPageShown(Qz_Object* window, Qz_Object* inner) {
  for (Qz_Object* container : qztest::FindAllOf(window, "PluginContainer"))
    for (Qz_Object* pages : qztest::FindAllOf(container->super, "VerticalPages")) {
      auto* pageList = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pages, 0xB001E));
      auto* tabList = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pages, 0xB0028));
      if (!pageList || !tabList) continue;
      std::vector<Qz_Object*> buttons = qztest::FindAllOf(tabList, "Button");
      std::size_t i = 0;
      for (auto* page = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pageList, kLinkedListFirst)); page && i < buttons.size();
           page = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pageList, kLinkedListNext, page)), ++i)
        if (reinterpret_cast<Qz_Object*>(Qz_DoMethod(page, kLinkedListFirst)) == inner)
          return Qz_DoMethod(buttons[i], kRootHideCount) == 0;
    }
  return false;
}

// Whether the page the column's container shows holds a panel.
bool currentPageHoldsAPanel(Qz_Object* window) {
  for (Qz_Object* container : qztest::FindAllOf(window, "PluginContainer"))
    for (Qz_Object* pages : qztest::FindAllOf(container->super, "VerticalPages")) {
      auto* page = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pages, kGroupGetPageObject));
      auto* inner = page ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(page, kLinkedListFirst)) : nullptr;
      if (inner && Qz_DoMethod(inner, kLinkedListCount) > 0) return true;
    }
  return false;
}

// A panel that did not tear off fails the test; the screen is kept for people to look at.
void failNotTornOff(const std::string& what) {
  Screenshot shot;
  const std::string path = screenshotPath("panels-not-torn-off.png");
  shot.take(path);
  ADD_FAILURE() << what << "not torn off (the screen: " << path << ")";
}

// The first menu bar puts the strip above the desktop, and the desktop is
// that much shorter at once, not only once the host next shows the screen:
// a window centred meanwhile (the options requester of a picture named on
// the command line, on a busy machine) opened half the strip too low, where
// clicks meant for its rows missed them. First in this program, as the
// strip stays once shown.
TEST(X11MenuStrip, TheDesktopIsShorterAsSoonAsTheFirstMenuBarIsSet) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  qztest::ScopedStateRoot stateRoot;
  Qz_Init();
  ASSERT_NE(OpenScreenTags(nullptr), nullptr);
  ASSERT_EQ(qz::host::menuStripHeight(), 0) << "a menu bar was shown before";
  int width = 0, height = 0;
  ASSERT_TRUE(qz::host::desktopScreenSize(&width, &height));
  QzMenu* bar = Qz_CreateMenu();
  ASSERT_NE(bar, nullptr);
  Qz_AppendMenuItem(bar, 1, "File");
  Qz_SetMainMenu(bar);
  int shorterWidth = 0, shorterHeight = 0;
  ASSERT_TRUE(qz::host::desktopScreenSize(&shorterWidth, &shorterHeight));
  EXPECT_EQ(shorterWidth, width);
  EXPECT_EQ(shorterHeight, height - qz::host::kMenuStripHeight);

  // A window centred now is centred on the shorter desktop.
  Qz_Object* win = Qz_CreateObject("Window", kWindowSetTitle, "Centred", kWindowSetKind, kWindowKindFreeStanding,
                                   kWindowSetX, kWindowCentred, kWindowSetY, kWindowCentred, kWindowSetW, 200,
                                   kWindowSetH, 100);
  ASSERT_NE(win, nullptr);
  Qz_DoMethod(win, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, "In the middle"));
  Qz_DoMethod(win, kRootOpen);
  ASSERT_NE(waitForPlatformWindow(win), nullptr);
  const ScreenBox box = frameOf(win).outer;
  EXPECT_EQ(box.top, (shorterHeight - box.height) / 2);
  Qz_DisposeObject(win);
  Qz_SetMainMenu(nullptr);
  Qz_DestroyMenu(bar);
  Qz_CleanUp();
}

// The program as started from the command line, with no tip of the day in the way.
class PanelsOnX11 : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!qztest::haveTool("xdotool")) GTEST_SKIP() << "xdotool is missing";
    std::filesystem::create_directories(state_.path() + "/Data/Prefs");
    std::ofstream(state_.path() + "/Data/Prefs/TipOfTheDayPrefs") << "0,0\n";
  }

  // Runs the steps on a thread of their own while the program runs, then quits.
  template <typename Steps>
  void runProgram(Steps steps) {
    qz::app::StartupOptions options;
    options.messageBox = [](const char*, const char*, uint32_t) {};
    qz::app::Session s = qz::app::startUp(options);
    ASSERT_EQ(s.exitCode, qz::app::kExitOk);
    std::thread driver([&] {
      steps();
      if (s.app) Qz_DoMethod(s.app, kRootClose);
    });
    qz::app::run(s);
    driver.join();
    qz::app::shutDown(s);
  }

  // The main panel window, open below the tool bar and showing the Preview
  // panel's page: the column and the panel, or nulls.
  Qz_Object* showPreview(Window** column) { return showPanel(column, "PreviewPlugin"); }
  Qz_Object* showPanel(Window** column, const char* className) {
    Qz_ImageBase* base = Qz_GetImageBase();
    // The column goes under the tool bar once both are open, in whichever
    // order their threads open them.
    const bool placed = waitFor([&] {
      Window* toolBar = base->mainWindow ? Qz__PlatformWindowOf(base->mainWindow) : nullptr;
      *column = base->panelWindow ? Qz__PlatformWindowOf(base->panelWindow->super) : nullptr;
      return toolBar && *column && (*column)->TopEdge == toolBar->TopEdge + toolBar->Height;
    });
    if (!placed || !settle(base->mainWindow) || !settle(base->panelWindow)) return nullptr;
    const std::vector<Qz_Object*> previews = panelsIn(base->panelWindow, className);
    if (previews.size() != 1) return nullptr;
    Qz_DoMethod(previews[0], kRootSetAsyncPort, Qz_RootInstance(base->panelWindow)->asyncPort);
    Qz_DoAsyncMethod(previews[0], kQzPluginBringToFront);
    settle(base->panelWindow);
    return previews[0];
  }

  // Drags the panel out of the column onto the desktop; its new window, open.
  Qz_Object* tearOff(Window* column, Qz_Object* preview, Window** torn) {
    Qz_ImageBase* base = Qz_GetImageBase();
    dragTitle(base->panelWindow, column, preview, kDesktopX, kDesktopY);
    // The window is made, then joins the layout's list on the column's thread.
    if (!waitFor([] { return panelWindows() == 2; }) || !settle(base->panelWindow)) return nullptr;
    auto* window = reinterpret_cast<Qz_Object*>(Qz_DoMethod(base->panels, kLinkedListLast));
    if (!window || !(*torn = waitForPlatformWindow(window->super)) || !settle(window)) return nullptr;
    return window;
  }

  static constexpr int kDesktopX = 700, kDesktopY = 600;
  qztest::ScopedStateRoot state_;
};

TEST_F(PanelsOnX11, APanelDroppedOnTheColumnDocksAndItsWindowGoes) {
  struct Case {
    const char* name;
    int x, y;  // where on the column, from its top-left corner
  };
  // The tab strip, the room below the panels, and the panels themselves.
  const Case cases[] = {{"on the tab strip", 8, 330}, {"below the panels", 70, 520}, {"on a panel", 70, 60}};
  int docked = 0;
  Window* column = nullptr;
  runProgram([&] {
    Qz_ImageBase* base = Qz_GetImageBase();
    for (const Case& c : cases) {
      Qz_Object* preview = showPreview(&column);
      Window* torn = nullptr;
      Qz_Object* window = preview ? tearOff(column, preview, &torn) : nullptr;
      if (!window || previewsIn(window).size() != 1) return failNotTornOff(std::string(c.name) + ": ");
      dragTitle(window, torn, preview, column->LeftEdge + c.x, column->TopEdge + c.y);
      const bool gone = waitFor([] { return panelWindows() == 1; });
      settle(base->panelWindow);
      EXPECT_TRUE(gone) << c.name << ": the floating window stayed";
      const bool inColumn = previewsIn(base->panelWindow).size() == 1;
      EXPECT_TRUE(inColumn) << c.name << ": the panel is not in the column";
      if (!gone || !inColumn) return;
      ++docked;
    }
    Screenshot shot;
    shot.take(screenshotPath("panels-docked.png"));
  });
  EXPECT_EQ(docked, 3);
}

TEST_F(PanelsOnX11, ClosingAFloatingWindowPutsItsPanelBackWhereItCameFrom) {
  bool closed = false, back = false, samePlace = false;
  runProgram([&] {
    Qz_ImageBase* base = Qz_GetImageBase();
    Window* column = nullptr;
    Qz_Object* preview = showPreview(&column);
    Qz_Object* page = preview ? Qz_GetParentObject(preview) : nullptr;
    const QzWord index = page ? Qz_DoMethod(page, kGroupIndexOf, preview) : 0;
    Window* torn = nullptr;
    if (!preview || !tearOff(column, preview, &torn)) return failNotTornOff("");
    int x = 0, y = 0;
    closeBoxPosition(torn, &x, &y);
    int deskX = 0, deskY = 0;
    deskOrigin(&deskX, &deskY);
    clickAt(deskX + x, deskY + y);
    closed = waitFor([] { return panelWindows() == 1; });
    settle(base->panelWindow);
    const std::vector<Qz_Object*> previews = previewsIn(base->panelWindow);
    back = previews.size() == 1 && previews[0] == preview;
    samePlace = back && Qz_GetParentObject(preview) == page && Qz_DoMethod(page, kGroupIndexOf, preview) == index;
  });
  EXPECT_TRUE(closed) << "the close box did not close the floating window";
  EXPECT_TRUE(back) << "the panel went with its window";
  EXPECT_TRUE(samePlace) << "not back in the page it was torn off from";
}

// A page's only panel torn off: its tab goes, so the strip closes up, and
// the column shows a page that has panels; docked again, the tab comes back.
TEST_F(PanelsOnX11, TearingOffAPagesOnlyPanelClosesUpTheTabs) {
  bool tornOff = false, closedUp = false, showsPanels = false, tabBack = false;
  runProgram([&] {
    Qz_ImageBase* base = Qz_GetImageBase();
    Window* column = nullptr;
    Qz_Object* panel = showPanel(&column, "QZIOPlugin");
    Qz_Object* page = panel ? Qz_GetParentObject(panel) : nullptr;
    Window* torn = nullptr;
    Qz_Object* window = page && tabOfPageShown(base->panelWindow, page) ? tearOff(column, panel, &torn) : nullptr;
    if (!window) return failNotTornOff("");
    tornOff = true;
    closedUp = !tabOfPageShown(base->panelWindow, page);
    showsPanels = currentPageHoldsAPanel(base->panelWindow);
    dragTitle(window, torn, panel, column->LeftEdge + 70, column->TopEdge + 520);
    if (!waitFor([] { return panelWindows() == 1; })) return;
    settle(base->panelWindow);
    tabBack = tabOfPageShown(base->panelWindow, Qz_GetParentObject(panel));
  });
  ASSERT_TRUE(tornOff);
  EXPECT_TRUE(closedUp) << "the emptied page kept its tab";
  EXPECT_TRUE(showsPanels) << "the column shows an empty page";
  EXPECT_TRUE(tabBack) << "the docked panel has no tab";
}

// A panel torn off a page of two: the one left fills the page as both did,
// right beside the tabs, so the column's panel area keeps its width.
TEST_F(PanelsOnX11, ThePanelLeftInAPageKeepsTheColumnsWidth) {
  bool tornOff = false;
  Qz_LayoutBox before{}, after{};
  runProgram([&] {
    Qz_ImageBase* base = Qz_GetImageBase();
    Window* column = nullptr;
    Qz_Object* chooser = showPanel(&column, "ColourChooserPlugin");
    const std::vector<Qz_Object*> palettes = panelsIn(base->panelWindow, "PalettePlugin");
    if (!chooser || palettes.size() != 1) return failNotTornOff("the colour chooser beside the palette: ");
    before = qztest::UiHarness::box(palettes[0]);
    Window* torn = nullptr;
    if (!tearOff(column, chooser, &torn)) return failNotTornOff("");
    tornOff = true;
    after = qztest::UiHarness::box(palettes[0]);
  });
  ASSERT_TRUE(tornOff);
  EXPECT_EQ(after.left, before.left) << "a gap between the tabs and the panel";
  EXPECT_EQ(after.width, before.width) << "the panel area is narrower";
}

}  // namespace
