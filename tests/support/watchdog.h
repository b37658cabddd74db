// Ends the test program with a message when threads that should finish do
// not: a hang then fails the run at once instead of holding it up, and the
// stuck threads, which cannot be joined, go with the program.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qztest {

class Watchdog {
 public:
  explicit Watchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(20))
      : what_(what), limit_(limit) {}
  // One of the watched threads is done.
  void done() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++finished_;
    changed_.notify_all();
  }
  // Returns once count threads are done; ends the program when they are not in time.
  void waitFor(int count) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!changed_.wait_for(hold, limit_, [&] { return finished_ >= count; })) {
      std::fprintf(stderr, "DEADLOCK: %s did not finish in %lld s\n", what_, static_cast<long long>(limit_.count()));
      std::fflush(stderr);
      std::_Exit(EXIT_FAILURE);
    }
  }

 private:
  const char* what_;
  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int finished_ = 0;
};

}  // namespace qztest
