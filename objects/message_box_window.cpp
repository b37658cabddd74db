/*
 * Keeps the drawn-box function the toolkit installs in an atomic slot; askInWindow calls it when
 * one is set and answers false until then.
 */
#include "objects/message_box_window.h"

#include <atomic>

namespace qz::msgbox {

namespace {

constinit std::atomic<WindowAsker> gAsker{nullptr};

}  // namespace

void setWindowAsker(WindowAsker asker) { gAsker.store(asker, std::memory_order_release); }

bool askInWindow(const char* title, const char* text, uint32_t kind, QzWord* result) {
  // The acquire pairs with the release in setWindowAsker, so whatever the installer set up before
  // storing is visible here.
  const WindowAsker asker = gAsker.load(std::memory_order_acquire);
  return asker != nullptr && asker(title, text, kind, result);
}

}  // namespace qz::msgbox
