// The colour editor with a colour picked from its field, and the tip of
// the day, on the X11 host for people to look at.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gadgets/qz_colour_edit.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_tip_of_the_day.h"
#include "gadgets/qz_window.h"
#include "objects/catalogue.h"
#include "objects/qz_notify.h"
#include "platform/exec.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "support/temp_dir.h"
#include "x11_gui/x11_gui_support.h"

namespace {

using namespace qztest::x11;

// Told on the editor's window thread while the test polls: one atomic word.
void noteColour(QzWord user, Qz_Object*, uint32_t, const QzWord* value) {
  // The user word is the address of the atomic registered below, cast back; only value[0], the new
  // colour, is kept.
  reinterpret_cast<std::atomic<QzWord>*>(user)->store(value[0]);
}

TEST(X11Gui, ColourEditorWithAPickedColour) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!qztest::haveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  qztest::ScopedStateRoot stateRoot;
  Qz_Init();
  ASSERT_NE(OpenScreenTags(nullptr), nullptr);
  Qz_Object* edit = Qz_CreateObject("ColourEdit");
  ASSERT_NE(edit, nullptr);
  // 0xFFFFFFFF means nothing picked yet; the checks below need it changed and also not 0.
  std::atomic<QzWord> picked{0xFFFFFFFF};
  // Fires for any new value of the editor's colour, so any pick ends the poll.
  Qz_AddCallBackNotify(edit, kQzColourEditColour, kNotifyAnyValue, noteColour, reinterpret_cast<QzWord>(&picked));
  Qz_Object* win = Qz_CreateObject("Window", kWindowSetTitle, "Colour", kWindowSetKind, 1, kWindowSetX, 120,
                                   kWindowSetY, 80, kWindowSetW, 520);
  ASSERT_NE(win, nullptr);
  Qz_DoMethod(win, kGroupAddTail, edit);
  Qz_DoMethod(win, kRootOpen);
  ASSERT_NE(waitForPlatformWindow(win), nullptr);
  ASSERT_TRUE(settle(win));
  // A press in the colour field under the tab strips, a little right of its middle: a light tone.
  const ScreenBox b = screenBoxOf(win, edit);
  // The point is two thirds across and 90 pixels down the editor's box; for a box at left 10 and
  // 500 wide, x is 10 + 333 = 343.
  ASSERT_TRUE(clickAt(b.left + b.width * 2 / 3, b.top + 90));
  // Up to 100 polls with Delay(5) between them, ending as soon as the callback has stored a
  // colour.
  for (int i = 0; i < 100 && picked.load() == 0xFFFFFFFF; ++i) Delay(5);
  ASSERT_TRUE(settle(win));
  EXPECT_NE(picked.load(), 0xFFFFFFFFu) << "a colour was picked";
  EXPECT_NE(picked.load(), 0u);
  Delay(20);
  Screenshot shot;
  ASSERT_TRUE(shot.take(screenshotPath("colour_editor.png")));
  Qz_DisposeObject(win);
  Qz_CleanUp();
}

TEST(X11Gui, TipOfTheDay) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  qztest::ScopedStateRoot stateRoot;
  qztest::TempDir dir;
  Qz_Init();
  // The catalogue is loaded before the tip object is made and freed only after it is disposed.
  Qz__LoadCatalog("Data/Lingua/Quillantrix", "");
  ASSERT_NE(OpenScreenTags(nullptr), nullptr);
  // The state file is written before the object is created with it; with this content the test
  // expects tip 2 to be shown.
  std::ofstream(dir.file("state")) << "2,1\n";
  const std::string tips = qz::normalizePath("Data/Lingua/TipOfTheDay.QzStr");
  Qz_Object* tip = Qz_CreateObject("TipOfTheDay", kTipOfTheDaySetTipsFile, tips.c_str(), kTipOfTheDaySetStateFile,
                                   dir.file("state").c_str());
  ASSERT_NE(tip, nullptr);
  Qz_DoMethod(tip, kRootOpen);
  // tip->super is what is passed wherever a window is needed.
  ASSERT_NE(waitForPlatformWindow(tip->super), nullptr);
  ASSERT_TRUE(settle(tip->super));
  QzWord shownTip = 0;
  // The tip is read on the window's own thread.
  ASSERT_TRUE(runOnWindowThread(tip->super, [&] { shownTip = Qz_DoMethod(tip, kTipOfTheDayGetTip); }));
  EXPECT_EQ(shownTip, 2u);
  const ScreenBox w = frameOf(tip->super).outer;
  ASSERT_TRUE(waitForInk(w.left, w.top, w.width, w.height, 50));
  Delay(20);
  Screenshot shot;
  ASSERT_TRUE(shot.take(screenshotPath("tip_of_the_day.png")));
  Qz_DisposeObject(tip);
  Qz__FreeCatalog();
  Qz_CleanUp();
}

}  // namespace
