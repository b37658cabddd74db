#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/tip_window.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_window.h"
#include "gadgets/window_post.h"
#include "host/headless/headless_host.h"
#include "image/qz_image.h"
#include "objects/qz_notify.h"
#include "objects/qz_object.h"
#include "objects/qz_root.h"
#include "platform/windows.h"
#include "support/object_tree.h"
#include "support/temp_dir.h"

namespace {

// A session that builds the main window, its messages kept quiet.
qz::app::Session startWithMainWindow() {
  qz::app::StartupOptions options;
  options.buildWindow = true;
  options.messageBox = [](const char*, const char*, uint32_t) {};
  return qz::app::startUp(options);
}

// The tool bar is a row across the whole top of the screen, however narrow
// its buttons are.
TEST(MainWindowLayout, SpansTheScreenWidthAtTheTop) {
  qztest::ScopedStateRoot state;
  qz::app::Session s = startWithMainWindow();
  ASSERT_EQ(s.exitCode, qz::app::kExitOk);
  int width = -1, top = -1, screenWidth = 0;
  std::thread closer([&] {
    for (int i = 0; i < 1000 && qz::app::hasMainWindow() && !qz::app::mainPlatformWindow(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (Window* w = qz::app::mainPlatformWindow()) {
      width = w->Width;
      top = w->TopEdge;
    }
    if (Screen* screen = LockPubScreen(nullptr)) screenWidth = screen->Width;
    if (s.app) Qz_DoMethod(s.app, kRootClose);
  });
  qz::app::run(s);
  closer.join();
  qz::app::shutDown(s);
  ASSERT_GT(screenWidth, 0);
  EXPECT_EQ(width, screenWidth);
  EXPECT_EQ(top, 0);
}

// Counts the desk windows (the tool bar's, the panel column) that have
// handled their opening, shown or not: their layout is then in place.
struct Openings {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void watch(Qz_Object* window) {
    if (window) Qz_AddCallBackNotify(window, kWindowOpened, kNotifyAnyValue, opened, reinterpret_cast<QzWord>(this));
  }
  bool waitFor(int windows) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return count >= windows; });
  }
  static void opened(QzWord self, Qz_Object*, uint32_t, const QzWord*) {
    auto* o = reinterpret_cast<Openings*>(self);
    std::lock_guard<std::mutex> lock(o->mutex);
    ++o->count;
    o->changed.notify_all();
  }
};

// Every member of the tool bar lies on the screen, and every button's
// picture reaches the screen: a row wider than the window is cut by its clip
// and, with the window's refresh, showed nothing at all.
TEST(MainWindowLayout, ToolBarFitsTheScreenAndShowsItsPictures) {
  qztest::ScopedStateRoot state;
  qz::app::Session s = startWithMainWindow();
  ASSERT_EQ(s.exitCode, qz::app::kExitOk);
  struct Member {
    std::string className;
    Qz_LayoutBox box;
    std::set<uint32_t> pictureColours;
  };
  std::vector<Member> members;
  int screenWidth = 0;
  // The window opens and draws on its own thread once the application runs:
  // the pictures are read after it has handled its opening and drawn.
  Openings openings;
  openings.watch(Qz_GetImageBase()->mainWindow);
  std::thread closer([&] {
    const bool opened = openings.waitFor(1);
    for (int round = 0; opened && round < 2; ++round) {
      qz::headless::settle();
      Qz_WaitForWindowThread(Qz_GetImageBase()->mainWindow, 500);
    }
    if (Screen* screen = LockPubScreen(nullptr)) screenWidth = screen->Width;
    Qz_Object* window = Qz_GetImageBase()->mainWindow;
    auto* row = window ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(window, kGroupFirst)) : nullptr;
    for (auto* m = row ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupFirst)) : nullptr; m != nullptr;
         m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupNext, m))) {
      Member member{m->objectClass->name, Qz_RootInstance(m)->box, {}};
      if (member.className == "Button") {
        auto* face = reinterpret_cast<Qz_Object*>(Qz_DoMethod(m, kGroupFirst));
        if (face != nullptr && std::strcmp(face->objectClass->name, "BitMap") == 0) {
          const Qz_LayoutBox& b = Qz_RootInstance(face)->box;
          for (uint32_t p : qz::headless::screenPixels(b.left, b.top, b.width, b.height))
            member.pictureColours.insert(p);
        }
      }
      members.push_back(member);
    }
    if (s.app) Qz_DoMethod(s.app, kRootClose);
  });
  qz::app::run(s);
  closer.join();
  qz::app::shutDown(s);
  ASSERT_GT(screenWidth, 0);
  ASSERT_FALSE(members.empty());
  int buttons = 0;
  for (const Member& m : members) {
    SCOPED_TRACE(m.className + " at " + std::to_string(m.box.left));
    EXPECT_LE(m.box.left + m.box.width, screenWidth);
    if (m.className != "Button") continue;
    ++buttons;
    EXPECT_GE(m.pictureColours.size(), 4u) << "the button's picture is not on the screen";
  }
  EXPECT_GE(buttons, 6);
}

// The panel column keeps the width the saved layout gives it, when that is
// wider than the column needs: a column left wide after its widest panel
// was floated comes back as wide after a restart.
TEST(MainWindowLayout, ThePanelColumnKeepsTheWidthOfTheSavedLayout) {
  auto columnWidth = [](int32_t kept) {
    qztest::ScopedStateRoot state;
    if (kept > 0) {
      const char* data = std::getenv("QZ_DATA_DIR");  // the shipped layout, beside the program
      std::ifstream shipped(std::string(data ? data : ".") + "/Data/Prefs/PluginContainerSnapShot.QzStr");
      std::string layout((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
      const std::string from = "Qz_SetWindowW,\t\t\t130,";
      const std::size_t at = layout.find(from);
      if (at == std::string::npos) return -1;
      layout.replace(at, from.size(), "Qz_SetWindowW,\t\t\t" + std::to_string(kept) + ",");
      std::filesystem::create_directories(state.path() + "/Data/Prefs");
      std::ofstream(state.path() + "/Data/Prefs/PluginContainerSnapShot.QzStr") << layout;
    }
    qz::app::Session s = startWithMainWindow();
    if (s.exitCode != qz::app::kExitOk) return -2;
    int width = -3;
    std::thread closer([&] {
      Qz_ImageBase* base = Qz_GetImageBase();
      Window* column = nullptr;
      for (int i = 0; i < 1000 && !column; ++i) {
        column = base->panelWindow ? Qz__PlatformWindowOf(base->panelWindow->super) : nullptr;
        if (!column) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      qz::headless::settle();
      if (column) width = column->Width - column->BorderLeft - column->BorderRight;
      if (s.app) Qz_DoMethod(s.app, kRootClose);
    });
    qz::app::run(s);
    closer.join();
    qz::app::shutDown(s);
    return width;
  };
  const int needed = columnWidth(0);
  ASSERT_GT(needed, 130);
  EXPECT_EQ(columnWidth(needed + 150), needed + 150) << "the kept width was lost";
  EXPECT_EQ(columnWidth(130), needed) << "a narrow kept width squeezed the column";
}

// Start-up makes the one tip of the day on the screen, the one the menu
// shows; it comes up unless the user turned it off last time.
TEST(MainWindowLayout, StartUpMakesTheTipOfTheDay) {
  struct Case {
    const char* name;
    const char* state;  // the stored "tip,show"; null: none yet
    bool shown;
    const char* file = "TipOfTheDayPrefs";
  } cases[] = {{"first start", nullptr, true},
               {"turned on", "2,1", true},
               {"turned off", "2,0", false},
               // An older version kept the choice under another name; it still holds.
               {"turned off in the older file", "2,0", false, "TipOfTheDay.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::ScopedStateRoot state;
    if (c.state) {
      std::filesystem::create_directories(state.path() + "/Data/Prefs");
      std::ofstream(state.path() + "/Data/Prefs/" + c.file) << c.state << "\n";
    }
    qz::app::Session s = startWithMainWindow();
    ASSERT_EQ(s.exitCode, qz::app::kExitOk);
    std::vector<Qz_Object*> tips;
    bool shown = false;
    Qz_Object* shared = nullptr;
    std::thread closer([&] {
      for (int i = 0; i < 1000 && qz::app::hasMainWindow() && !qz::app::mainPlatformWindow(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      qz::headless::settle();
      tips = qztest::FindAllOf(Qz_GetImageBase()->screen, "TipOfTheDay");
      shared = qz::app::tipOfTheDay();
      // The screen opens what it holds as it comes up; a window turned off never does.
      for (int i = 0; i < 400 && !tips.empty() && !shown; ++i) {
        shown = Qz__PlatformWindowOf(tips[0]->super) != nullptr;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (s.app) Qz_DoMethod(s.app, kRootClose);
    });
    qz::app::run(s);
    closer.join();
    qz::app::shutDown(s);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(shared, tips[0]) << "the menu shows the same window";
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace

namespace {

// The tool bar on screens of several widths, as its window tree stands: on a
// screen narrower than 800 the tools' row is hidden, and with it the window
// that holds nothing else (the menus and panels stay);
// past 820 the undo/redo buttons get a space of the width past 800. Where the
// row is shown whole, nothing runs off the screen (the row needs some 855
// pixels, so screens of 800 to 854 cut its end).
TEST(MainWindowLayout, NarrowScreensHideTheToolsAndWideOnesWidenTheUndoButtons) {
  struct Case {
    int width;
    bool rowHidden;
    int undoSpace;  // 0: none
    bool fits;
  } cases[] = {{780, true, 0, true},
               {800, false, 0, false},
               {820, false, 0, false},
               {821, false, 21, false},
               {1280, false, 480, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    qztest::ScopedStateRoot state;
    qz::headless::setDesktopSize(c.width, 700);
    qz::app::Session s = startWithMainWindow();
    ASSERT_EQ(s.exitCode, qz::app::kExitOk);
    // They open on their own threads once the application runs.
    Openings openings;
    openings.watch(Qz_GetImageBase()->mainWindow);
    openings.watch(Qz_GetImageBase()->panelWindow);
    bool bothOpened = false, windowShown = false, rowHidden = false;
    std::vector<int> undoSpaces;
    std::vector<std::string> offScreen;
    std::thread closer([&] {
      // The panel column opens in any case; the main window only with something to show.
      bothOpened = openings.waitFor(2);
      qz::headless::settle();
      windowShown = qz::app::mainPlatformWindow() != nullptr;
      Qz_Object* window = Qz_GetImageBase()->mainWindow;
      auto* row = window ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(window, kGroupFirst)) : nullptr;
      rowHidden = row && Qz_DoMethod(row, kRootHideCount) > 0;
      for (auto* m = row && !rowHidden ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupFirst)) : nullptr; m;
           m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupNext, m))) {
        const Qz_LayoutBox& b = Qz_RootInstance(m)->box;
        if (b.left + b.width > c.width)
          offScreen.push_back(std::string(m->objectClass->name) + " " + std::to_string(b.left) + "+" + std::to_string(b.width));
      }
      for (Qz_Object* panel : qztest::FindAllOf(window, "UndoRedoPlugin")) {
        // The buttons' row: the panel's content, in its body below the tab bar.
        auto* tabBar = reinterpret_cast<Qz_Object*>(Qz_DoMethod(panel, kGroupFirst));
        auto* body = tabBar ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(panel, kGroupNext, tabBar)) : nullptr;
        auto* group = body ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(body, kGroupFirst)) : nullptr;
        for (auto* m = group ? reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kGroupFirst)) : nullptr; m;
             m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kGroupNext, m)))
          if (std::strcmp(m->objectClass->name, "Space") == 0) undoSpaces.push_back(Qz_RootInstance(m)->box.width);
        const Qz_LayoutBox& b = Qz_RootInstance(panel)->box;
        if (!rowHidden && b.left + b.width > c.width) offScreen.push_back("UndoRedoPlugin");
      }
      if (s.app) Qz_DoMethod(s.app, kRootClose);
    });
    qz::app::run(s);
    closer.join();
    qz::app::shutDown(s);
    ASSERT_TRUE(bothOpened) << "the tool bar's window or the panel column never opened";
    EXPECT_EQ(rowHidden, c.rowHidden);
    EXPECT_EQ(windowShown, !c.rowHidden) << "the tool bar's window shows its row alone";
    EXPECT_EQ(undoSpaces, c.undoSpace ? std::vector<int>{c.undoSpace} : std::vector<int>{});
    if (c.fits) {
      EXPECT_TRUE(offScreen.empty()) << offScreen.front();
    }
  }
  qz::headless::setDesktopSize(1024, 768);
}

}  // namespace
