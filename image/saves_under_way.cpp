/*
 * Keeps a shared list of saves in progress, each entry a top document and the thread saving it. A
 * SaveUnderWay holds its entry while alive; its destructor removes one matching entry and wakes
 * waitForSaves, which blocks until no other thread's save matches.
 */
#include "image/saves_under_way.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "image/image_internal.h"

namespace qz {
namespace {

struct Save {
  Qz_Image* document;
  std::thread::id thread;
};

struct Saves {
  std::mutex lock;
  std::condition_variable ended;
  std::vector<Save> underWay;
};

// Never destroyed: a save may still end while the program's statics go.
Saves& saves() {
  static Saves* s = new Saves;
  return *s;
}

}  // namespace

SaveUnderWay::SaveUnderWay(Qz_Image* image) : document_(topDocument(image)) {
  Saves& s = saves();
  std::lock_guard<std::mutex> guard(s.lock);
  s.underWay.push_back({document_, std::this_thread::get_id()});
}

SaveUnderWay::~SaveUnderWay() {
  Saves& s = saves();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Erases only the first match, so nested saves of one document on one thread each take out one
    // entry.
    const auto mine = std::find_if(s.underWay.begin(), s.underWay.end(), [&](const Save& save) {
      return save.document == document_ && save.thread == std::this_thread::get_id();
    });
    if (mine != s.underWay.end()) s.underWay.erase(mine);
  }
  s.ended.notify_all();
}

void waitForSaves(Qz_Image* document) {
  Saves& s = saves();
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(s.lock);
  s.ended.wait(guard, [&] {
    return std::none_of(s.underWay.begin(), s.underWay.end(), [&](const Save& save) {
      // The calling thread's own saves are skipped, so waiting inside a save cannot block on
      // itself; a null document waits on every document.
      return save.thread != self && (!document || save.document == document);
    });
  });
}

}  // namespace qz
