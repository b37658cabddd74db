// One program per state folder: a start holds this lock on a file in the
// state folder while it finds out whether a program already runs there
// (its hand-over socket answers) and, when none does, until it listens on
// that socket itself; a program on its way out holds it from when it stops
// listening until it ends. So two starts, however close together, never
// both find no program and both start one, and a start never hands its
// file to a program that is ending.
#pragma once

#include <string>

#include "host/qz_export.h"

namespace qz {

class QZ_EXPORT InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Waits until this process holds the lock of the state folder (made when
  // missing). False, with the reason on stderr, when the lock file cannot
  // be made: the start then goes on without it, as one alone would.
  bool acquire(const std::string& stateRoot);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace qz
