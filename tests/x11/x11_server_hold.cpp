/*
 * Holds the server over a connection of its own, synced so the grab is in force on return; release
 * undoes it once and closes.
 */
#include "x11_server_hold.h"

#include <X11/Xlib.h>

namespace qztest {

ServerHold::ServerHold() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return;
  XGrabServer(d);
  XSync(d, False);
  display_ = d;
}

ServerHold::~ServerHold() { release(); }

void ServerHold::release() {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return;
  XUngrabServer(d);
  XSync(d, False);
  XCloseDisplay(d);
  display_ = nullptr;
}

}  // namespace qztest
