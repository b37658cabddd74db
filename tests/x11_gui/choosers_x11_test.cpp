// One window of choosers on the X11 host, for people to look at: a menu bar
// with a menu dropped down, a pop-up list opened, a slider, a knob and a
// text field being typed into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "objects/async_methods.h"
#include "objects/qz_draw_info.h"
#include "objects/qz_root.h"
#include "platform/exec.h"
#include "platform/windows.h"
#include "support/temp_dir.h"
#include "x11_gui/x11_gui_support.h"

namespace {

using namespace qztest::x11;

Qz_Object* item(const char* label) { return Qz_CreateObject("MenuItem", kMenuItemSetText, label); }
Qz_Object* text(const char* label) { return Qz_CreateObject("Text", kRootSetLabel, label); }

// Runs a method on the window's thread, as other threads must.
void post(Qz_Object* win, Qz_Object* target, uint32_t method) {
  // The async port is taken from the window's root instance and set first, so the method queued on
  // the next line goes to that window's thread.
  Qz_DoMethod(target, kRootSetAsyncPort, Qz_RootInstance(win)->asyncPort);
  Qz_DoAsyncMethod(target, method);
}

bool shownInAWindow(Qz_Object* o) {
  // The draw info comes back as a word and is read as a Qz_DrawInfo pointer; no draw info, or draw
  // info with no window, both count as not shown.
  auto* info = reinterpret_cast<Qz_DrawInfo*>(Qz_DoMethod(o, kRootGetDrawInfo));
  return info && info->window;
}

TEST(X11Gui, ChoosersOpenAndTakeTypedText) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!qztest::haveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  qztest::ScopedStateRoot stateRoot;
  Qz_Init();
  // Value-initialised, so every hook not set below stays null; only the line editor's focus-lost
  // hook is set.
  QzWindowHooks hooks{};
  hooks.editLostFocus = Qz_StringEditFocusLost;
  Qz_SetWindowHooks(&hooks);
  ASSERT_NE(OpenScreenTags(nullptr), nullptr);

  Qz_Object* open = item("Open...");
  Qz_Object* save = item("Save");
  Qz_Object* grid = item("Show Grid");
  // Save gets the shortcut key 's' and Show Grid starts checked, so the dropped menu shows both
  // kinds of mark.
  Qz_DoMethod(save, kMenuItemSetShortcut, 's');
  Qz_DoMethod(grid, kMenuItemSetCheck, kMenuItemChecked);
  Qz_Object* file = Qz_CreateObject("Menu", kMenuSetTitle, "File", kGroupAddTail, open, kGroupAddTail, save,
                                    kGroupAddTail, grid);
  Qz_Object* edit = Qz_CreateObject("Menu", kMenuSetTitle, "Edit", kGroupAddTail, item("Copy"));
  Qz_Object* bar = Qz_CreateObject("MenuBar", kGroupAddTail, file, kGroupAddTail, edit);
  Qz_Object* list = Qz_CreateObject("PopUpList", kPopUpListSetFlags, 1 | kPopUpListOpensBelow);
  for (const char* l : {"Centimetres", "Millimetres", "Inches", "Pixels"}) Qz_DoMethod(list, kGroupAddTail, text(l));
  // Slider from 0 to 200 at 120, knob from 0 to 359 at 135: each starts inside its own range, away
  // from both ends.
  Qz_Object* slider = Qz_CreateObject("Slider", kValueSetMinimum, 0, kValueSetMaximum, 200, kValueSet, 120);
  Qz_Object* knob = Qz_CreateObject("Knob", kValueSetMinimum, 0, kValueSetMaximum, 359, kValueSet, 135);
  Qz_Object* field = Qz_CreateObject("StringEdit", kStringEditSetMaxLength, 24);
  // The menu drops down over the room below the bar, the list below the window.
  Qz_Object* left = Qz_CreateObject("Group", kGroupSetMode, 1, kGroupSetSpacing, 6);
  Qz_DoMethod(left, kGroupAddTail, bar);
  Qz_DoMethod(left, kGroupAddTail, Qz_CreateObject("Space", kFixHeight, 70));
  Qz_DoMethod(left, kGroupAddTail, list);
  Qz_Object* right = Qz_CreateObject("Group", kGroupSetMode, 1, kGroupSetSpacing, 6);
  Qz_DoMethod(right, kGroupAddTail, slider);
  Qz_DoMethod(right, kGroupAddTail, field);
  Qz_DoMethod(right, kGroupAddTail, knob);
  // The two columns sit side by side in one group, 60 apart.
  Qz_Object* row = Qz_CreateObject("Group", kGroupSetMode, 2, kGroupSetSpacing, 60);
  Qz_DoMethod(row, kGroupAddTail, left);
  Qz_DoMethod(row, kGroupAddTail, right);
  Qz_Object* win = Qz_CreateObject("Window", kWindowSetTitle, "Choosers", kWindowSetKind, 1, kWindowSetX, 120,
                                   kWindowSetY, 80);
  ASSERT_NE(win, nullptr);
  Qz_DoMethod(win, kGroupAddTail, row);
  Qz_DoMethod(win, kRootOpen);
  ASSERT_NE(waitForPlatformWindow(win), nullptr);
  // Settled before clicking, so the field's screen place is read from the final layout.
  ASSERT_TRUE(settle(win));

  // Typed into the field through the platform's line editor.
  ASSERT_TRUE(clickObject(win, field));
  // Typed only once the field has the keys (the host may read the click late).
  for (int i = 0; i < 250 && Qz_GetFocusedEditControl() == 0; ++i) Delay(1);
  // Reached with no focused edit control only after 250 one-step delays, and then the typing is
  // not tried.
  ASSERT_NE(Qz_GetFocusedEditControl(), 0u) << "the click did not reach the field";
  ASSERT_TRUE(settle(win));
  // xdotool sends the keys through the X server to the focused window, 40 ms apart.
  ASSERT_EQ(xdotool("type --delay 40 'Hello, 42'"), 0);
  // Zero-filled, so the loop below starts from an empty string; 64 bytes hold the nine characters
  // expected.
  char typed[64] = {};
  // Polled up to 100 times with Delay(5) between reads, because the keys arrive after xdotool
  // returns.
  for (int i = 0; i < 100 && std::string(typed) != "Hello, 42"; ++i) {
    Delay(5);
    Qz_GetEditControlText(Qz_GetFocusedEditControl(), typed, sizeof typed);
  }
  EXPECT_STREQ(typed, "Hello, 42");

  // Both selects are queued to the window's thread: the File menu drops down and the list opens,
  // then settle waits for them.
  post(win, file, kRootSelect);
  post(win, list, kRootSelect);
  ASSERT_TRUE(settle(win));
  bool menuDown = false;
  // The draw info is read on the window's thread; the test expects "Open...", an item of the File
  // menu, to have a window while that menu is down.
  ASSERT_TRUE(runOnWindowThread(win, [&] { menuDown = shownInAWindow(open); }));
  EXPECT_TRUE(menuDown) << "the menu is down";
  const ScreenBox w = frameOf(win).outer;
  ASSERT_TRUE(waitForInk(w.left, w.top, w.width, w.height, 50));
  Delay(20);
  Screenshot shot;
  ASSERT_TRUE(shot.take(screenshotPath("choosers.png")));
  // More than 100 inked pixels inside the window's outer frame shows it was drawn.
  EXPECT_GT(shot.countInk(w.left, w.top, w.width, w.height), 100);

  // Torn down in reverse order of set-up: the window, then the hooks, then the library.
  Qz_DisposeObject(win);
  Qz_SetWindowHooks(nullptr);
  Qz_CleanUp();
}

}  // namespace
