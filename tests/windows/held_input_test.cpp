// While a question waits for its answer, the main window, the windows in it
// and the menu bar drop presses and keys as they come, nothing of them left
// queued for after the answer; the question's own window takes input.
#include <algorithm>

#include "platform/menu_bar.h"
#include "tests/windows/window_fixture.h"

using namespace qztest;
namespace hl = qz::headless;
namespace host = qz::host;

namespace {

constexpr int kStripY = -10;  // on the menu strip above the desktop
constexpr int kFileX = 20;    // over the strip's first title

int gQuestionOwner;  // the question window's owner object
Window* gMain = nullptr;

uint32_t kindOf(void* owner) { return owner == &gQuestionOwner ? kWindowKindTopLevel : 0; }

class HeldInputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    main_ = open(0, 0, 1000, 60);
    picture_ = open(100, 100, 200, 150);
    ASSERT_TRUE(main_ && picture_);
    gMain = main_;
    QzWindowHooks hooks{};
    hooks.windowKind = kindOf;
    hooks.mainWindow = [] { return gMain; };
    Qz_SetWindowHooks(&hooks);
    bar_ = Qz_CreateMenu();
    file_ = Qz_CreateMenu();
    Qz_AppendMenuItem(file_, 51, "Open");
    Qz_AppendSubMenu(bar_, file_, "File");
    Qz_SetMainMenu(bar_);
    // The picture is being worked on when the question comes.
    hl::click(cx(picture_), cy(picture_));
    question_ = OpenWindowTags(nullptr, WA_Left, 400, WA_Top, 300, WA_InnerWidth, 200, WA_InnerHeight, 80,
                               WA_Title, "Question", WA_OwnerObject, &gQuestionOwner, TAG_DONE);
    ASSERT_NE(question_, nullptr);
    open_.push_back(question_);
    Qz_HoldInputForAnswer(&gQuestionOwner);
    drainAll();
  }
  void TearDown() override {
    Qz_ReleaseInputForAnswer(&gQuestionOwner);
    Qz_SetMainMenu(nullptr);
    Qz_DestroyMenu(bar_);
    Qz_DestroyMenu(file_);
    gMain = nullptr;
    WindowTest::TearDown();
  }
  void drainAll() {
    for (Window* w : open_) drain(w);
  }
  // What presses, releases and keys made of the window's messages: all but
  // the pointer's moves, repaints and the loss of activation.
  static std::vector<Msg> pressesAndKeys(Window* w) {
    std::vector<Msg> out;
    for (const Msg& m : drain(w)) {
      if (m.cls == IDCMP_MOUSEMOVE || m.cls == IDCMP_MOUSELEFT || m.cls == IDCMP_REFRESHWINDOW ||
          m.cls == IDCMP_INACTIVEWINDOW)
        continue;
      out.push_back(m);
    }
    return out;
  }

  Window* main_ = nullptr;
  Window* picture_ = nullptr;
  Window* question_ = nullptr;
  QzMenu* bar_ = nullptr;
  QzMenu* file_ = nullptr;
};

TEST_F(HeldInputTest, ThePicturesTheMainWindowAndTheMenusTakeNothingAndTheQuestionComesToTheFront) {
  struct Case {
    const char* name;
    void (*act)(Window* picture, Window* main);
  };
  const Case cases[] = {
      {"a drag on the picture",
       [](Window* p, Window*) {
         hl::moveTo(cx(p), cy(p));
         hl::press();
         hl::moveTo(cx(p, 50), cy(p, 40));
         hl::release();
       }},
      {"the picture's close box",
       [](Window* p, Window*) { hl::click(p->LeftEdge + p->Width - kFrameWidth - 8, p->TopEdge + kFrameWidth + 9); }},
      {"a right click on the main window", [](Window*, Window* m) { hl::click(cx(m), cy(m), host::Button::Right); }},
      {"a click on the desktop", [](Window*, Window*) { hl::click(900, 700); }},
      {"a pick from the menu bar",
       [](Window*, Window*) {
         hl::click(kFileX, kStripY);
         hl::click(30, 11);  // where the first item would be
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(picture_, main_);
    EXPECT_TRUE(pressesAndKeys(picture_).empty());
    EXPECT_TRUE(pressesAndKeys(main_).empty());
    EXPECT_FALSE(qz::menus::dropDownOpen());
    EXPECT_EQ(Qz_GetActiveWindow(), question_);
    EXPECT_EQ(Qz_GetQualifier() & (IEQUALIFIER_LEFTBUTTON | IEQUALIFIER_RBUTTON), 0);
  }
}

TEST_F(HeldInputTest, KeysForTheWindowsBehindAreDroppedAndTheQuestionTakesItsOwn) {
  // The picture is still the active window: the question opened without
  // taking the keys. Only the keys' releases reach it.
  ASSERT_EQ(Qz_GetActiveWindow(), picture_);
  hl::typeKey('Z', U'z');
  hl::keyDown(host::kVkControl);
  hl::typeKey('Z', U'z');
  EXPECT_EQ(pressesAndKeys(picture_), (std::vector<Msg>{{IDCMP_RAWKEYUP, 'Z', 1}, {IDCMP_RAWKEYUP, 'Z', 1}}));
  // With no window active, a Ctrl key goes to the main window, held too.
  close(picture_);
  hl::typeKey('S', U's');
  hl::keyUp(host::kVkControl);
  EXPECT_TRUE(pressesAndKeys(main_).empty());
  // The question itself is clicked and typed into as ever.
  hl::click(cx(question_), cy(question_));
  hl::typeKey(host::kVkEscape, U'\x1b');
  const std::vector<Msg> got = pressesAndKeys(question_);
  for (const Msg& wanted : {Msg{IDCMP_MOUSEBUTTONS, SELECTDOWN, IEQUALIFIER_LEFTBUTTON},
                            Msg{IDCMP_MOUSEBUTTONS, SELECTUP, 0}, Msg{IDCMP_VANILLAKEY, 0x1b, 0}})
    EXPECT_NE(std::find(got.begin(), got.end(), wanted), got.end()) << wanted;
}

TEST_F(HeldInputTest, ADragBegunBeforeTheQuestionEndsAndAPressDroppedEndsUnheard) {
  Qz_ReleaseInputForAnswer(&gQuestionOwner);
  // Begun before the hold: it goes on to its end on its window.
  hl::moveTo(cx(picture_), cy(picture_));
  hl::press();
  Qz_HoldInputForAnswer(&gQuestionOwner);
  hl::moveTo(cx(picture_, 30), cy(picture_));
  hl::release();
  EXPECT_EQ(pressesAndKeys(picture_), (std::vector<Msg>{{IDCMP_MOUSEBUTTONS, SELECTDOWN, IEQUALIFIER_LEFTBUTTON},
                                                        {IDCMP_MOUSEBUTTONS, SELECTUP, 0}}));
  // Dropped while held: its release is dropped too, even once the answer is in.
  hl::press();
  Qz_ReleaseInputForAnswer(&gQuestionOwner);
  hl::release();
  EXPECT_TRUE(pressesAndKeys(picture_).empty());
  hl::click(cx(picture_), cy(picture_));
  EXPECT_EQ(pressesAndKeys(picture_), (std::vector<Msg>{{IDCMP_ACTIVEWINDOW, 0, IEQUALIFIER_LEFTBUTTON},
                                                        {IDCMP_MOUSEBUTTONS, SELECTDOWN, IEQUALIFIER_LEFTBUTTON},
                                                        {IDCMP_MOUSEBUTTONS, SELECTUP, 0}}));
}

TEST_F(HeldInputTest, HoldsNestAndEachIsReleasedByItsOwner) {
  int other;
  Qz_HoldInputForAnswer(&other);
  Qz_ReleaseInputForAnswer(&gQuestionOwner);
  EXPECT_EQ(Qz_InputHeldForAnswer(), 1);
  Qz_ReleaseInputForAnswer(&gQuestionOwner);  // not held twice: nothing changes
  hl::click(cx(picture_), cy(picture_));
  EXPECT_TRUE(pressesAndKeys(picture_).empty());
  Qz_ReleaseInputForAnswer(&other);
  EXPECT_EQ(Qz_InputHeldForAnswer(), 0);
  hl::click(cx(picture_), cy(picture_));
  EXPECT_FALSE(pressesAndKeys(picture_).empty());
}

// What hands input on above the window layer (a global key, a zoom key
// passed to the picture under the pointer) asks the same test the routing
// does.
TEST_F(HeldInputTest, WhatHandsInputOnAsksTheSameTest) {
  Window* closed = open(500, 100, 50, 50);
  close(closed);
  struct Case {
    const char* name;
    Window* window;
    int32_t whileHeld, afterwards;
  } const cases[] = {
      {"a picture", picture_, 1, 0},
      {"the main window", main_, 1, 0},
      {"the global keys", nullptr, 1, 0},
      {"the question", question_, 0, 0},
      {"a window closed meanwhile", closed, 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Qz_InputHeldFrom(c.window), c.whileHeld) << c.name;
  Qz_ReleaseInputForAnswer(&gQuestionOwner);
  for (const Case& c : cases) EXPECT_EQ(Qz_InputHeldFrom(c.window), c.afterwards) << c.name;
}

}  // namespace
