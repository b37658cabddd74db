#include "image/interruptible_pass.h"

#include <condition_variable>
#include <mutex>

namespace qz {
namespace {

std::mutex gMutex;
std::condition_variable gEnded;
int32_t gWaiting = 0;
// The document whose pass this thread runs, if any.
thread_local const Qz_Image* tPassOf = nullptr;

}  // namespace

void beginInterruptiblePass(Qz_Image* document) {
  document->interruptible.store(1);
  tPassOf = document;
}

void endInterruptiblePass(Qz_Image* document) {
  {
    // Cleared under the mutex, so a waiter cannot miss the wake-up.
    std::lock_guard<std::mutex> hold(gMutex);
    document->interruptible.store(0);
  }
  gEnded.notify_all();
  tPassOf = nullptr;
}

void awaitInterruptiblePass(Qz_Image* document) {
  if (!document || tPassOf == document) return;
  std::unique_lock<std::mutex> hold(gMutex);
  ++gWaiting;
  gEnded.wait(hold, [document] { return document->interruptible.load() == 0; });
  --gWaiting;
}

int32_t waitsForInterruptiblePass() {
  std::lock_guard<std::mutex> hold(gMutex);
  return gWaiting;
}

}  // namespace qz
