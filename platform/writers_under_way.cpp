/*
 * Tracks this process's atomic writers between start and commit or abort, under one mutex: begin
 * and end count the awaited ones, follow and unfollow list the ones fed from outside, and finish
 * closes the record, unlinks each listed writer's files, then waits until the awaited count
 * reaches zero.
 */
#include "platform/writers_under_way.h"

#include <unistd.h>

#include <algorithm>

namespace qz::detail {

WritersUnderWay& WritersUnderWay::of() {
  static auto* writers = new WritersUnderWay;  // never destroyed: used until the process ends
  return *writers;
}

void WritersUnderWay::begin(bool awaited) {
  std::unique_lock<std::mutex> lock(mutex_);
  // No member resets closed_, so after finish every later begin blocks here for good.
  changed_.wait(lock, [this] { return !closed_; });
  if (awaited) ++awaited_;
}

void WritersUnderWay::end() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (--awaited_ == 0) changed_.notify_all();
}

void WritersUnderWay::follow(const void* writer, const std::string& tempPath, const std::string& journalEntry) {
  std::lock_guard<std::mutex> lock(mutex_);
  Followed f{writer, tempPath, journalEntry};
  if (closed_) forget(f);
  else fedFromOutside_.push_back(std::move(f));
}

void WritersUnderWay::unfollow(const void* writer) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(fedFromOutside_, [writer](const Followed& f) { return f.writer == writer; });
}

void WritersUnderWay::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  closed_ = true;
  for (const Followed& f : fedFromOutside_) forget(f);
  fedFromOutside_.clear();
  changed_.wait(lock, [this] { return awaited_ == 0; });
}

void WritersUnderWay::forget(const Followed& f) {
  unlink(f.tempPath.c_str());
  if (!f.journalEntry.empty()) unlink(f.journalEntry.c_str());
}

}  // namespace qz::detail
