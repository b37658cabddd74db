// Input held behind a question or a requester. Such a window is modal for
// the thread that asks, and that thread is often the one a picture's or
// the main window's input waits for: input left on their ports would run
// once the answer came, and input to any other picture would act on it at
// once. So while one waits, the windows it may act on drop presses and keys
// as they arrive, and a press there brings the question to the front.
// heldFromInput is the one test: the window layer's routing of presses and
// keys asks it, and so does the toolkit before it runs a global key or
// passes a key on to another window (Qz_InputHeldFrom).
#include <algorithm>

#include "platform/menu_bar_internal.h"
#include "platform/windows_internal.h"

namespace qz::win {

bool heldFromInput(Window* w) {
  Desk& d = desk();
  if (d.answerOwners.empty()) return false;
  if (!w) return true;
  const auto& owners = d.answerOwners;
  if (std::find(owners.begin(), owners.end(), w->OwnerObject) != owners.end()) return false;
  return hostOf(w)->band == kBandChildren;
}

void raiseWaitingWindow() {
  Desk& d = desk();
  for (auto owner = d.answerOwners.rbegin(); owner != d.answerOwners.rend(); ++owner) {
    for (Window* w : d.stack) {
      if (w->OwnerObject != *owner || w->Starting) continue;
      passKeysOn(w, KeysTurn::Chosen);
      bringToTop(w);
      return;
    }
  }
}

}  // namespace qz::win

using namespace qz::win;

void Qz_HoldInputForAnswer(void* owner) {
  Procedure proc;
  desk().answerOwners.push_back(owner);
  // A drop-down left open would still take a pick; the question's window
  // shows the desktop again when it opens.
  closeMenus();
}

void Qz_ReleaseInputForAnswer(void* owner) {
  Procedure proc;
  auto& owners = desk().answerOwners;
  const auto last = std::find(owners.rbegin(), owners.rend(), owner);
  if (last != owners.rend()) owners.erase(std::next(last).base());
}

int32_t Qz_InputHeldFrom(Window* window) {
  Procedure proc;
  // A window closed meanwhile takes nothing either.
  if (window && !inStack(window)) return 1;
  return heldFromInput(window) ? 1 : 0;
}

int32_t Qz_InputHeldForAnswer(void) { return Qz_InputHeldFrom(nullptr); }
