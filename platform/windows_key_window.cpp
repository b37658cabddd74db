// Which window takes the keys as windows come and go: the one rule for a
// window that appears and for the active one closing.
//
// A window that appears asking for the keys (WFLG_ACTIVATE) takes them at
// once, as a new picture does whichever thread opened it and whatever else
// was still going on. It leaves them to an active requester, message box or
// tip window that shows above it, and to a question waiting for its answer:
// it is the top-most framed window once that one goes, so the keys come to
// it then. When the active requester, message box or tip window closes, the
// keys go to the window a user turns back to: the top-most framed one left
// (a picture, or the requester below a closing message box), else the main
// window.
#include <algorithm>

#include "platform/windows_internal.h"

namespace qz::win {
namespace {

bool leavesKeysToTopLevel(Window* appeared) {
  Desk& d = desk();
  return d.active && d.active != appeared && hostOf(d.active)->band == kBandTopLevel &&
         hostOf(appeared)->band == kBandChildren;
}

Window* topMostFramed() {
  Desk& d = desk();
  auto next = std::find_if(d.stack.rbegin(), d.stack.rend(), [](Window* o) {
    return !o->Starting && hostOf(o)->band != kBandPopUps && !(o->Flags & WFLG_BORDERLESS);
  });
  return next != d.stack.rend() ? *next : nullptr;
}

}  // namespace

void passKeysOn(Window* appeared) {
  if (appeared) {
    Procedure proc;
    if (!inStack(appeared) || !(appeared->Flags & WFLG_ACTIVATE)) return;
    if (leavesKeysToTopLevel(appeared) || heldFromInput(appeared)) return;
    activate(appeared);
    return;
  }
  // The main window is asked for before the locks: its hook takes locks of its own.
  const QzWindowHooks hooks = hooksNow();
  Window* mainWindow = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  Procedure proc;
  // Nothing changes when another window has taken the keys meanwhile.
  if (desk().active) return;
  Window* next = topMostFramed();
  activate(next ? next : inStack(mainWindow) ? mainWindow : nullptr);
}

}  // namespace qz::win
