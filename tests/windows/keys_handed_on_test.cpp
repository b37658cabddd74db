// When the active requester, message box or tip window closes, the keys go
// on to the window a user turns back to, with no click needed; a window that
// appears takes them at once unless a requester above it or a waiting
// question keeps them.
#include <string>

#include "platform/key_order.h"
#include "tests/windows/window_fixture.h"

using namespace qztest;
namespace hl = qz::headless;

namespace {

int gRequesterOwner, gBoxOwner;  // owners of windows kept above the others
Window* gMain = nullptr;

uint32_t kindOf(void* owner) {
  return owner == &gRequesterOwner || owner == &gBoxOwner ? kWindowKindTopLevel : 0;
}

class KeysHandedOnTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    main_ = open(0, 0, 1000, 60, WFLG_BORDERLESS);
    ASSERT_NE(main_, nullptr);
    gMain = main_;
    QzWindowHooks hooks{};
    hooks.windowKind = kindOf;
    hooks.mainWindow = [] { return gMain; };
    Qz_SetWindowHooks(&hooks);
  }
  void TearDown() override {
    gMain = nullptr;
    WindowTest::TearDown();
  }
  Window* openAbove(int* owner, const char* title) {
    Window* w = OpenWindowTags(nullptr, WA_Left, 300, WA_Top, 200, WA_InnerWidth, 200, WA_InnerHeight, 80,
                               WA_Flags, WFLG_ACTIVATE, WA_Title, title, WA_OwnerObject, owner, TAG_DONE);
    if (w) open_.push_back(w);
    return w;
  }
  Window* main_ = nullptr;
};

TEST_F(KeysHandedOnTest, TheWindowBelowTakesTheKeysWhenTheActiveRequesterCloses) {
  struct Case {
    const char* name;
    bool picture;
    bool box;             // a message box over the requester closes, not the requester
    bool pictureClicked;  // after the requester opened
    const char* takes;
  } const cases[] = {
      {"a picture below", true, false, false, "picture"},
      {"no picture", false, false, false, "main"},
      {"a message box over the requester", true, true, false, "requester"},
      {"the picture clicked meanwhile", true, false, true, "picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* picture = c.picture ? open(100, 100, 200, 150) : nullptr;
    Window* requester = openAbove(&gRequesterOwner, "Requester");
    ASSERT_NE(requester, nullptr);
    Window* box = c.box ? openAbove(&gBoxOwner, "Box") : nullptr;
    if (c.pictureClicked) hl::click(cx(picture), cy(picture));
    Window* closing = box ? box : requester;
    for (Window* w : open_) drain(w);
    close(closing);
    const std::string takes = c.takes;
    Window* expected = takes == "picture" ? picture : takes == "main" ? main_ : requester;
    EXPECT_EQ(Qz_GetActiveWindow(), expected);
    // A plain key reaches it at once, as it reaches a clicked window.
    hl::typeKey('<', U'<');
    for (Window* w : open_) {
      bool keyed = false;
      for (const Msg& m : drain(w)) keyed = keyed || (m.cls == IDCMP_VANILLAKEY && m.code == '<');
      EXPECT_EQ(keyed, w == expected) << w->Title;
    }
    for (Window* w : {box == closing ? requester : nullptr, picture})
      if (w) close(w);
  }
}

// The colour of a window's caption as drawn in its store.
uint32_t captionColour(Window* w) { return w->RPort->Target->at(w->Width / 2, kFrameWidth + 2); }

TEST_F(KeysHandedOnTest, AWindowThatAppearsTakesTheKeysUnlessARequesterOrAQuestionKeepsThem) {
  struct Case {
    const char* name;
    bool requesterActive;  // an active requester shows above the new window
    bool questionWaits;    // a question waits (its window not opened yet)
    bool takes;
  } const cases[] = {
      {"another picture holds the keys", false, false, true},
      {"an active requester above", true, false, false},
      {"a question waits", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* first = open(100, 100, 200, 150, WFLG_ACTIVATE, "First");
    ASSERT_EQ(Qz_GetActiveWindow(), first);
    const uint32_t activeCaption = captionColour(first);
    Window* requester = c.requesterActive ? openAbove(&gRequesterOwner, "Requester") : nullptr;
    if (c.questionWaits) Qz_HoldInputForAnswer(&gBoxOwner);
    Window* keysBefore = Qz_GetActiveWindow();
    Window* second = open(150, 150, 200, 150, WFLG_ACTIVATE, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Qz_GetActiveWindow(), c.takes ? second : keysBefore);
    // Only the window holding the keys looks it.
    for (Window* w : {first, second}) EXPECT_EQ(captionColour(w) == activeCaption, Qz_GetActiveWindow() == w) << w->Title;
    if (c.questionWaits) Qz_ReleaseInputForAnswer(&gBoxOwner);
    if (requester) {
      // Once the requester goes, the window that appeared under it takes them.
      close(requester);
      EXPECT_EQ(Qz_GetActiveWindow(), second);
    }
    for (Window* w : open_) drain(w);
    close(second);
    close(first);
  }
}

// The program brings a window forward (the picture made current after
// another closed, a requester asked for again): it takes the keys as a
// window that appears does. Behind an active requester or a question
// waiting for its answer it comes to the top of its band instead, and
// takes them once that one goes.
TEST_F(KeysHandedOnTest, AWindowBroughtForwardTakesTheKeysUnlessARequesterOrAQuestionKeepsThem) {
  struct Case {
    const char* name;
    bool requesterActive;  // an active requester shows above the windows
    bool questionWaits;    // a question waits, its box shown
    bool takes;
  } const cases[] = {
      {"another picture holds the keys", false, false, true},
      {"an active requester above", true, false, false},
      {"a question waits", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* first = open(100, 100, 200, 150, WFLG_ACTIVATE, "First");
    Window* second = open(150, 150, 200, 150, WFLG_ACTIVATE, "Second");
    ASSERT_EQ(Qz_GetActiveWindow(), second);
    const uint32_t activeCaption = captionColour(second);
    Window* requester = c.requesterActive ? openAbove(&gRequesterOwner, "Requester") : nullptr;
    if (c.questionWaits) Qz_HoldInputForAnswer(&gBoxOwner);
    Window* question = c.questionWaits ? openAbove(&gBoxOwner, "Question") : nullptr;
    Window* keysBefore = Qz_GetActiveWindow();
    ActivateWindow(first);
    EXPECT_EQ(Qz_GetActiveWindow(), c.takes ? first : keysBefore);
    for (Window* w : {first, second}) EXPECT_EQ(captionColour(w) == activeCaption, Qz_GetActiveWindow() == w) << w->Title;
    // The box goes as a message box goes: input is let through first.
    if (question) {
      Qz_ReleaseInputForAnswer(&gBoxOwner);
      close(question);
    }
    if (requester) close(requester);
    EXPECT_EQ(Qz_GetActiveWindow(), first);
    for (Window* w : open_) drain(w);
    close(second);
    close(first);
  }
}

// The layers above hear of activations late, each on its window's own
// thread; the order the windows took the keys in tells them which came last.
TEST_F(KeysHandedOnTest, TheOrderWindowsTookTheKeysInIsKept) {
  Window* first = open(100, 100, 200, 150, WFLG_ACTIVATE, "First");
  Window* second = open(150, 150, 200, 150, WFLG_ACTIVATE, "Second");
  Window* never = open(400, 100, 100, 100, 0, "Never");
  EXPECT_LT(Qz_WhenWindowTookKeys(first), Qz_WhenWindowTookKeys(second));
  EXPECT_EQ(Qz_WhenWindowTookKeys(never), 0u);
  hl::click(cx(first), cy(first));
  EXPECT_GT(Qz_WhenWindowTookKeys(first), Qz_WhenWindowTookKeys(second));
  // The window that has them already takes nothing anew.
  const uint64_t taken = Qz_WhenWindowTookKeys(first);
  hl::click(cx(first), cy(first));
  EXPECT_EQ(Qz_WhenWindowTookKeys(first), taken);
  for (Window* w : open_) drain(w);
}

}  // namespace
