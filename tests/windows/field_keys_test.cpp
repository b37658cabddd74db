// Keys typed before the window's own thread has opened a text field for a
// click or a Tab reach that field, in the order typed. The test plays the
// window's event loop: a press opens the first field under it, a Tab out
// of a field opens the second one, and every key message is handed to the
// window layer first, as the program's loop does.
#include <string>
#include <vector>

#include "tests/windows/window_fixture.h"

using namespace qztest;
namespace hl = qz::headless;
namespace host = qz::host;

namespace {

constexpr int kLeft = 100, kTop = 100;

class FieldKeysTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    w_ = OpenWindowTags(nullptr, WA_Left, kLeft, WA_Top, kTop, WA_InnerWidth, 300, WA_InnerHeight, 200, WA_Flags,
                        WFLG_BORDERLESS, WA_OwnerObject, &owner_, WA_HandsKeysToFields, 1, TAG_DONE);
    ASSERT_NE(w_, nullptr);
    open_.push_back(w_);
    hl::click(kLeft + 250, kTop + 150);  // active
    drain(w_);
  }

  // The window's loop: handles what is queued; key messages the window
  // keeps for itself are listed.
  std::vector<Msg> runLoop() {
    std::vector<Msg> kept;
    while (Message* m = GetMsg(w_->UserPort)) {
      auto* im = reinterpret_cast<InputMessage*>(m);
      if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTDOWN && !first_) {
        first_ = Qz_CreateEditControl(w_, 10, 20, 120, 18);
        Qz_EditControlClick(first_, 1, 4);
      } else if (im->KeyPart != 0 || im->Class == IDCMP_VANILLAKEY) {
        const int32_t r = Qz_TakeKeyMessage(w_, im);
        const bool tab = r == kKeyMessageTabbedOut ||
                         (r == kKeyMessageForWindow && im->Class == IDCMP_VANILLAKEY && im->Code == '\t');
        if (tab && !second_) {
          second_ = Qz_CreateEditControl(w_, 10, 50, 120, 18);
          Qz_EditControlFocusWhole(second_);
        } else if (r == kKeyMessageForWindow) {
          kept.push_back({im->Class, im->Code, im->Qualifier});
        }
      }
      FreeVec(im);
    }
    return kept;
  }

  static std::string text(QzEditControl e) {
    char buf[64] = "";
    Qz_GetEditControlText(e, buf, sizeof(buf));
    return buf;
  }

  int owner_ = 0;
  Window* w_ = nullptr;
  QzEditControl first_ = 0, second_ = 0;
};

// Each row: steps typed before the window's loop runs ('|' runs it there).
TEST_F(FieldKeysTest, KeysTypedBeforeTheFieldOpensReachItInOrder) {
  struct Case {
    const char* name;
    const char* steps;  // c click at the first field, t Tab, ^a Ctrl+A, | run the loop, other characters typed
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"click, then typing", "c123|", "123", ""},
      {"typing goes on once the field is open", "c12|3", "123", ""},
      {"the Ctrl held then still counts", "cab^az|", "z", ""},
      {"a Tab out of the opened field", "c12|t34|", "12", "34"},
      {"the Tab itself queued behind the click", "c1t2|", "1", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (QzEditControl e : {first_, second_}) Qz_DestroyEditControl(e);
    first_ = second_ = 0;
    std::vector<Msg> kept;
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'c') {
        hl::click(kLeft + 20, kTop + 25);
      } else if (*s == 't') {
        hl::typeKey(host::kVkTab, U'\t');
      } else if (*s == '^') {
        hl::keyDown(host::kVkControl);
        ++s;
        hl::typeKey(static_cast<uint16_t>(*s - 'a' + 'A'), static_cast<char32_t>(*s));
        hl::keyUp(host::kVkControl);
      } else if (*s == '|') {
        const std::vector<Msg> more = runLoop();
        kept.insert(kept.end(), more.begin(), more.end());
      } else {
        hl::typeText(std::string(1, *s).c_str());
      }
    }
    EXPECT_EQ(text(first_), c.first);
    EXPECT_EQ(text(second_), c.second);
    EXPECT_TRUE(kept.empty()) << kept.size() << " key messages went to the window";
  }
}

// Keys typed while earlier ones still wait on the field's window go behind
// them, not straight into the field.
TEST_F(FieldKeysTest, AKeyTypedWhileEarlierOnesWaitGoesBehindThem) {
  hl::click(kLeft + 20, kTop + 25);
  hl::typeText("ab");
  Message* click = GetMsg(w_->UserPort);
  ASSERT_NE(click, nullptr);
  FreeVec(click);
  first_ = Qz_CreateEditControl(w_, 10, 20, 120, 18);
  Qz_EditControlClick(first_, 1, 4);
  hl::typeText("c");
  EXPECT_EQ(text(first_), "");
  runLoop();
  EXPECT_EQ(text(first_), "abc");
  // Nothing waits now: keys go straight to the field again.
  hl::typeText("d");
  EXPECT_EQ(text(first_), "abcd");
  EXPECT_TRUE(drain(w_).empty());
}

// A window whose loop does not hand keys on gets them as it always did.
TEST_F(FieldKeysTest, KeysToOtherWindowsCarryNothing) {
  Window* plain = OpenWindowTags(nullptr, WA_Left, 500, WA_Top, 100, WA_InnerWidth, 100, WA_InnerHeight, 100,
                                 WA_Flags, WFLG_BORDERLESS, TAG_DONE);
  ASSERT_NE(plain, nullptr);
  open_.push_back(plain);
  hl::click(550, 150);
  drain(plain);
  hl::typeText("x");
  int messages = 0;
  while (Message* m = GetMsg(plain->UserPort)) {
    auto* im = reinterpret_cast<InputMessage*>(m);
    EXPECT_EQ(im->KeyPart, 0) << im->Class;
    EXPECT_EQ(Qz_TakeKeyMessage(plain, im), kKeyMessageForWindow);
    ++messages;
    FreeVec(im);
  }
  EXPECT_EQ(messages, 4);  // raw key, character, vanilla key, release
}

}  // namespace
