// Keys: the focused text control takes them on the thread that delivers
// input; otherwise they become key messages on the window holding the
// keyboard focus, or, from the desktop, on the active window.
//
// A click or a Tab that opens a text field is handled later, on the window's
// own thread, and keys typed meanwhile are queued behind it as messages. A
// window opened with WA_HandsKeysToFields hands each key message back
// (Qz_TakeKeyMessage) before its own handling, so a field it opened by then
// takes the key; while such keys wait, later ones for the field queue behind
// them instead of overtaking them.
#include <utility>

#include "host/host_backend.h"
#include "host/host_input.h"
#include "platform/clipboard.h"
#include "platform/menu_bar_internal.h"
#include "platform/windows_internal.h"

namespace qz::win {
namespace {

constexpr uint16_t kRepeatCount = 1;  // what key messages carry as qualifier
constexpr std::size_t kMostMessagesPerKey = 4;

uint16_t vanillaCode(char32_t ch) {
  Desk& d = desk();
  // A Ctrl+letter arrives as 1..26; the character message carries the
  // letter itself (upper case with Shift).
  if ((d.modifiers & host::kModControl) && ch >= 1 && ch <= 26)
    return static_cast<uint16_t>(ch + ((d.modifiers & host::kModShift) ? 0x40 : 0x60));
  return static_cast<uint16_t>(ch);
}

char32_t typedCharacter(char32_t ch) {
  if (!(desk().modifiers & host::kModControl)) return ch;
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return ch & 0x1F;
  if (ch == 0x1B) return ch;
  return 0;  // Ctrl with other keys types nothing
}

void trackModifier(uint16_t vk, bool down) {
  uint32_t bit = vk == host::kVkShift ? host::kModShift : vk == host::kVkControl ? host::kModControl
               : vk == host::kVkMenu  ? host::kModAlt : 0;
  if (!bit) return;
  if (down) desk().modifiers |= bit;
  else desk().modifiers &= ~bit;
}

// The messages one key makes at one window, posted together; to a window
// that hands keys to its fields they carry the key, the last one standing
// for the whole key.
class KeyMessages {
 public:
  KeyMessages(Window* target, uint16_t vk, char32_t character) : target_(target), vk_(vk), character_(character) {}

  void add(uint32_t cls, uint16_t code, uint16_t qualifier) {
    if (count_ < kMostMessagesPerKey) items_[count_++] = {cls, code, qualifier};
  }

  void post() {
    WindowHost* host = hostOf(target_);
    const bool carry = host && host->handsKeysToFields;
    for (std::size_t i = 0; i < count_; ++i) {
      InputMessage* m = Qz__PostInputMessage(target_, items_[i].cls, items_[i].code, items_[i].qualifier, 0, 0, 0, 0, 0);
      if (!m) continue;
      m->KeyCharacter = static_cast<uint32_t>(character_);
      if (carry) {
        m->KeyVirtual = vk_;
        m->KeyModifiers = static_cast<uint8_t>(desk().modifiers);
        m->KeyPart = i + 1 == count_ ? 1 : 2;
        if (i + 1 == count_) ++host->keysQueued;
      }
      PutMsg(target_->UserPort, &m->ExecMessage);
    }
  }

 private:
  struct Item {
    uint32_t cls;
    uint16_t code, qualifier;
  };
  Window* target_;
  uint16_t vk_;
  char32_t character_;
  Item items_[kMostMessagesPerKey]{};
  std::size_t count_ = 0;
};

// One key's messages at a window: the raw key (with its arrow or Delete
// message) when raw, then the character it types.
void postKeyMessages(Window* target, bool raw, uint16_t vk, char32_t character, bool down, uint16_t qualifier) {
  KeyMessages key(target, vk, character);
  if (!down) {
    key.add(IDCMP_RAWKEYUP, vk, kRepeatCount);
    key.post();
    return;
  }
  if (raw) {
    switch (vk) {
      case host::kVkLeft: key.add(IDCMP_ARROWKEY, CURSORLEFT, qualifier); break;
      case host::kVkRight: key.add(IDCMP_ARROWKEY, CURSORRIGHT, qualifier); break;
      case host::kVkUp: key.add(IDCMP_ARROWKEY, CURSORUP, qualifier); break;
      case host::kVkDown: key.add(IDCMP_ARROWKEY, CURSORDOWN, qualifier); break;
      case host::kVkDelete: key.add(IDCMP_VANILLAKEY, 127, qualifier); break;
      default: break;
    }
    key.add(IDCMP_RAWKEY, vk, kRepeatCount);
  }
  if (const char32_t ch = typedCharacter(character)) {
    key.add(IDCMP_CHAR, static_cast<uint16_t>(ch), kRepeatCount);
    key.add(IDCMP_VANILLAKEY, vanillaCode(ch), qualifier);
  }
  key.post();
}

void postKey(uint16_t vk, char32_t character, bool down, Window* mainWindow) {
  Desk& d = desk();
  // Alt turns keys into the menu bar's; they make no key message.
  if (vk == host::kVkMenu || (d.modifiers & host::kModAlt)) return;
  // The focus stays with the window last clicked only while no other window
  // is active: a requester opened from a tool bar takes the keys at once.
  Window* focus = inStack(d.focus) && (!d.active || d.active == d.focus) ? d.focus : nullptr;
  Window* target = focus ? focus : d.active;
  // The raw key goes to a window only while one is active; with none, a
  // Ctrl key typed at the desktop goes to the main object's window.
  bool raw = d.active != nullptr;
  if (down && !target && (d.modifiers & host::kModControl) && typedCharacter(character) && inStack(mainWindow)) {
    target = mainWindow;
    raw = false;
  }
  // Behind a waiting question the key is dropped; its release may go on.
  if (!target || (down && heldFromInput(target))) return;
  postKeyMessages(target, raw, vk, character, down, down ? currentQualifier(focus != nullptr) : 0);
}

// What routing a key leaves to do once the locks are released.
struct KeyOutcome {
  std::pair<void*, void*> lost{nullptr, nullptr};
  bool present = false;
};

bool movesFocus(uint16_t vk) { return vk == host::kVkReturn || vk == host::kVkEscape || vk == host::kVkTab; }

// The focused control's key: Enter, Escape and Tab move the focus on;
// *passTo names the window that is to answer the key.
void editTakesKey(uint16_t vk, char32_t character, bool down, Window** passTo, KeyOutcome& out) {
  if (down && movesFocus(vk)) out.lost = editFocusKey(vk, passTo);
  else if (down) editKey(vk, character, &out.lost);
  out.present = true;
}

void finish(const KeyOutcome& out) {
  reportLostFocus(out.lost);
  std::string offered;
  bool offer = false;
  {
    std::lock_guard<std::recursive_mutex> lock(desk().lock);
    offer = std::exchange(desk().clipboardPending, false);
    offered.swap(desk().clipboardText);
  }
  host::Backend& b = host::backend();
  if (offer) b.setClipboard(kQzClipboardTextType, std::vector<uint8_t>(offered.begin(), offered.end()));
  if (out.present) b.presentLater();
}

}  // namespace
}  // namespace qz::win

namespace qz::host {

using namespace qz::win;

void keyEvent(uint16_t vk, char32_t character, bool down) {
  // With no active window, Ctrl keys typed at the desktop go to the main object's window.
  const QzWindowHooks hooks = hooksNow();
  Window* mainWindow = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  KeyOutcome out;
  {
    Procedure proc;
    trackModifier(vk, down);
    Window* fieldWindow = focusedEditWindow();
    if (menuKey(vk, down)) {
      out.present = true;
    } else if (down && fieldWindow && heldFromInput(fieldWindow)) {
      // A field behind a waiting question takes no typing.
    } else if (fieldWindow && hostOf(fieldWindow)->keysQueued > 0) {
      // Keys typed before the field opened still wait on its window: this
      // one goes behind them.
      postKeyMessages(fieldWindow, true, vk, character, down, down ? currentQualifier(true) : 0);
    } else if (fieldWindow) {
      Window* passTo = nullptr;
      editTakesKey(vk, character, down, &passTo, out);
      // Tab, Enter and Escape share their virtual-key and character codes.
      if (passTo) postSimple(passTo, IDCMP_VANILLAKEY, vk, currentQualifier(true));
    } else {
      postKey(vk, character, down, mainWindow);
    }
  }
  finish(out);
}

}  // namespace qz::host

using namespace qz::win;

int32_t Qz_TakeKeyMessage(Window* window, const InputMessage* message) {
  if (!window || !message || message->KeyPart == 0) return kKeyMessageForWindow;
  KeyOutcome out;
  Window* passTo = nullptr;
  uint16_t passed = 0;
  {
    Procedure proc;
    Desk& d = desk();
    WindowHost* host = hostOf(window);
    if (message->KeyPart == 1 && host && host->keysQueued > 0) --host->keysQueued;
    if (focusedEditWindow() != window) return kKeyMessageForWindow;
    // The key's earlier messages are the field's too; its last one types it.
    if (message->KeyPart != 1) return kKeyMessageTaken;
    const uint32_t live = d.modifiers;
    d.modifiers = message->KeyModifiers;
    passed = message->KeyVirtual;
    editTakesKey(passed, static_cast<char32_t>(message->KeyCharacter), message->Class != IDCMP_RAWKEYUP, &passTo,
                 out);
    d.modifiers = live;
  }
  finish(out);
  // Enter and Escape: this message is the key's character, for the window.
  if (!passTo) return kKeyMessageTaken;
  return passed == qz::host::kVkTab ? kKeyMessageTabbedOut : kKeyMessageForWindow;
}
