/*
 * Polls the headless host for a requester's window by its title, then answers the requester with a
 * single key press once the window's thread has settled.
 */
#include "support/requester_driver.h"

#include <chrono>
#include <cstring>

#include "host/headless/headless_host.h"
#include "platform/exec.h"
#include "platform/windows.h"

namespace qztest {

Qz_Object* WaitForWindow(UiHarness& ui, const char* title) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    Window* active = Qz_GetActiveWindow();
    if (active && active->Title && std::strcmp(active->Title, title) == 0) {
      auto* owner = static_cast<Qz_Object*>(active->OwnerObject);
      // A title match alone is not enough: the owner must map back to this same platform window
      // and its thread must settle, so the caller gets a window ready for input.
      if (owner && ui.platformWindow(owner) == active && ui.settle(owner)) return owner;
    }
    Delay(1);
  }
  return nullptr;
}

void Answer(UiHarness& ui, Qz_Object* window, Reply reply) {
  ui.settle(window);
  if (reply == Reply::Ok)
    qz::headless::typeKey(0x0D, 13);
  else
    qz::headless::typeKey(0x1B, 27);
}

}  // namespace qztest
