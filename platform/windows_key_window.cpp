// Which window holds the keys: the one choice, made here and nowhere else,
// whatever moves them (a window appearing, one brought to the front, a
// press, a window closing).
//
// A window that appears asking for the keys (WFLG_ACTIVATE) takes them at
// once, as a new picture does whichever thread opened it and whatever else
// was still going on; a window the program brings to the front takes them
// the same way. Either leaves them to an active requester, message box or
// tip window that shows above it, and to a question waiting for its answer:
// it stands on top of its band, so the keys come to it once that one goes.
// A press takes them for the window pressed. When the active requester,
// message box or tip window closes, the keys go to the window a user turns
// back to: the top-most framed one left (a picture, or the requester below a
// closing message box), else the main window. A picture window that closes
// leaves the keys to the image layer, which knows the picture to turn to.
#include <algorithm>
#include <atomic>

#include "platform/key_order.h"
#include "platform/windows_internal.h"

namespace qz::win {
namespace {

// The window holding the keys, as Desk::active, for readers that must take
// no lock: the image layer asks it under its own lock, which comes first.
std::atomic<Window*> gKeyWindow{nullptr};

// How many times a window has taken the keys; counted under the desk's lock,
// read by the image layer without it.
std::atomic<uint64_t> gKeysTaken{0};

void setActive(Window* w) {
  desk().active = w;
  gKeyWindow.store(w);
  if (w) hostOf(w)->keysTaken.store(gKeysTaken.fetch_add(1) + 1);
}

// The previous active window hears it lost activation before the new one
// hears it gained it; both captions are repainted, the old one once it is
// no longer the active one, so it no longer looks active.
bool activate(Window* w) {
  Desk& d = desk();
  if (!w || w->Starting || d.active == w) return false;
  Window* old = d.active;
  setActive(w);
  if (old) {
    postSimple(old, IDCMP_INACTIVEWINDOW, 0, currentQualifier(true));
    drawFrame(old);
    markDirty(boxOf(old));
  }
  postSimple(w, IDCMP_ACTIVEWINDOW, 0, currentQualifier(true));
  drawFrame(w);
  bringToTop(w);
  return true;
}

bool leavesKeysToTopLevel(Window* w) {
  Desk& d = desk();
  return d.active && d.active != w && hostOf(d.active)->band == kBandTopLevel && hostOf(w)->band == kBandChildren;
}

// Of the windows a waiting question leaves alone.
Window* topMostFramed() {
  Desk& d = desk();
  auto next = std::find_if(d.stack.rbegin(), d.stack.rend(), [](Window* o) {
    return !o->Starting && hostOf(o)->band != kBandPopUps && !(o->Flags & WFLG_BORDERLESS) && !heldFromInput(o);
  });
  return next != d.stack.rend() ? *next : nullptr;
}

bool handOnAfterClose() {
  // The main window is asked for before the locks: its hook takes locks of its own.
  const QzWindowHooks hooks = hooksNow();
  Window* mainWindow = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  Procedure proc;
  // Nothing changes when another window has taken the keys meanwhile.
  if (desk().active) return false;
  Window* next = topMostFramed();
  if (!next && inStack(mainWindow) && !heldFromInput(mainWindow)) next = mainWindow;
  return activate(next);
}

}  // namespace

bool passKeysOn(Window* w, KeysTurn turn) {
  if (turn == KeysTurn::Closed) return handOnAfterClose();
  Procedure proc;
  Desk& d = desk();
  if (turn == KeysTurn::Closing) {
    if (d.active != w) return false;
    setActive(nullptr);
    return hostOf(w)->band == kBandTopLevel;
  }
  if (!inStack(w) || w->Starting) return false;
  if (turn == KeysTurn::Appeared && !(w->Flags & WFLG_ACTIVATE)) return false;
  const bool waits = heldFromInput(w) || (turn != KeysTurn::Chosen && leavesKeysToTopLevel(w));
  if (!waits && activate(w)) return true;
  if (turn == KeysTurn::BroughtForward) bringToTop(w);
  return false;
}

}  // namespace qz::win

using namespace qz::win;

QZ_EXTERN_C_BEGIN

Window* Qz_GetActiveWindow(void) { return gKeyWindow.load(); }

uint64_t Qz_WhenWindowTookKeys(Window* w) { return w ? hostOf(w)->keysTaken.load() : 0; }

uint64_t Qz_TimesKeysTaken(void) { return gKeysTaken.load(); }

QZ_EXTERN_C_END
