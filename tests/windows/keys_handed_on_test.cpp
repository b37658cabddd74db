// When the active requester, message box or tip window closes, the keys go
// on to the window a user turns back to, with no click needed; a window that
// appears or is brought to the front takes them at once unless a requester
// above it or a waiting question keeps them.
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
    bool questionWaits;   // its box not opened yet
    const char* takes;
  } const cases[] = {
      {"a picture below", true, false, false, false, "picture"},
      {"no picture", false, false, false, false, "main"},
      {"a message box over the requester", true, true, false, false, "requester"},
      {"the picture clicked meanwhile", true, false, true, false, "picture"},
      {"a question waits", true, false, false, true, "none"},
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
    if (c.questionWaits) Qz_HoldInputForAnswer(&gBoxOwner);
    close(closing);
    const std::string takes = c.takes;
    Window* expected = takes == "picture" ? picture : takes == "main" ? main_ : takes == "none" ? nullptr : requester;
    EXPECT_EQ(Qz_GetActiveWindow(), expected);
    // A plain key reaches it at once, as it reaches a clicked window.
    hl::typeKey('<', U'<');
    for (Window* w : open_) {
      bool keyed = false;
      for (const Msg& m : drain(w)) keyed = keyed || (m.cls == IDCMP_VANILLAKEY && m.code == '<');
      EXPECT_EQ(keyed, w == expected) << w->Title;
    }
    if (c.questionWaits) Qz_ReleaseInputForAnswer(&gBoxOwner);
    for (Window* w : {box == closing ? requester : nullptr, picture})
      if (w) close(w);
  }
}

// The colour of a window's caption as drawn in its store.
uint32_t captionColour(Window* w) { return w->RPort->Target->at(w->Width / 2, kFrameWidth + 2); }

// A window that appears, or one the program brings to the front (the
// picture made current after another closed, a requester asked for again),
// takes the keys at once. Behind an active requester or a waiting question
// it stands on top of its band instead, and takes them once that one goes.
TEST_F(KeysHandedOnTest, AWindowThatAppearsOrIsBroughtForwardTakesTheKeysUnlessARequesterOrAQuestionKeepsThem) {
  enum class Keeper { None, Requester, Question, QuestionOpening };
  struct Case {
    const char* name;
    bool appears;   // else the first window, below the second, is brought forward
    Keeper keeper;  // an active requester above, or a question waiting with
                    // its box shown or not opened yet
  } const cases[] = {
      {"appears, another picture holds the keys", true, Keeper::None},
      {"appears, an active requester above", true, Keeper::Requester},
      {"appears, a question waits", true, Keeper::QuestionOpening},
      {"brought forward, another picture holds the keys", false, Keeper::None},
      {"brought forward, an active requester above", false, Keeper::Requester},
      {"brought forward, a question waits", false, Keeper::Question},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* first = open(100, 100, 200, 150, WFLG_ACTIVATE, "First");
    Window* second = c.appears ? nullptr : open(150, 150, 200, 150, WFLG_ACTIVATE, "Second");
    ASSERT_NE(Qz_GetActiveWindow(), nullptr);
    const uint32_t activeCaption = captionColour(Qz_GetActiveWindow());
    const bool question = c.keeper == Keeper::Question || c.keeper == Keeper::QuestionOpening;
    Window* requester = c.keeper == Keeper::Requester ? openAbove(&gRequesterOwner, "Requester") : nullptr;
    if (question) Qz_HoldInputForAnswer(&gBoxOwner);
    Window* box = c.keeper == Keeper::Question ? openAbove(&gBoxOwner, "Question") : nullptr;
    Window* keysBefore = Qz_GetActiveWindow();
    Window* moved = first;
    if (c.appears)
      moved = second = open(150, 150, 200, 150, WFLG_ACTIVATE, "Second");
    else
      ActivateWindow(first);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Qz_GetActiveWindow(), c.keeper == Keeper::None ? moved : keysBefore);
    // Only the window holding the keys looks it.
    for (Window* w : {first, second}) EXPECT_EQ(captionColour(w) == activeCaption, Qz_GetActiveWindow() == w) << w->Title;
    // The box goes as a message box goes, input let through first.
    if (question) Qz_ReleaseInputForAnswer(&gBoxOwner);
    if (box) close(box);
    if (requester) close(requester);
    if (c.keeper != Keeper::QuestionOpening) EXPECT_EQ(Qz_GetActiveWindow(), moved);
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
