#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_internal.h"

namespace qz {
namespace {

constexpr const char* kLockName = "/.quillantrix-lock";

}  // namespace

bool InstanceLock::acquire(const std::string& stateRoot) {
  if (fd_ >= 0) return true;
  if (stateRoot.empty()) return false;
  qz::detail::makeFolders(stateRoot);
  const std::string path = stateRoot + kLockName;
  // Close-on-exec: a program we start must not keep the lock after we end.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "Quillantrix: cannot make the lock file \"%s\": %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // The lock goes with the process, however it ends.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    std::fprintf(stderr, "Quillantrix: cannot lock \"%s\": %s\n", path.c_str(), std::strerror(errno));
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open file drops the lock
  fd_ = -1;
}

}  // namespace qz
