/*
 * Runs test work as a user whom permissions bind: inline when not root, else in a forked child
 * that drops to nobody and returns its answer as the exit status.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest {

namespace {
constexpr int kCouldNotDrop = 255;
}

int runUnprivileged(const std::function<int()>& work) {
  if (geteuid() != 0) return work();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (!becomeUnprivileged()) _exit(kCouldNotDrop);
    _exit(work() & 0xFF);
  }
  int status = 0;
  // A failed wait, a signal death or the reserved 255 all give -1.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kCouldNotDrop) return -1;
  return WEXITSTATUS(status);
}

bool becomeUnprivileged() {
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNobodyId) == 0 && setuid(kNobodyId) == 0);
}

bool giveToUnprivileged(const char* path) { return geteuid() != 0 || chown(path, kNobodyId, kNobodyId) == 0; }

}  // namespace qztest
