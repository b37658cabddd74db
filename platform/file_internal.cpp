#include "platform/file_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qz::detail {

namespace {

// A link chain longer than this is refused, as the system refuses it.
constexpr int kMostLinksFollowed = 40;

// Writes all of data at offset `at`; false (errno set) on failure.
bool writeAllAt(int fd, const char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t w = pwrite(fd, data, size, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      return false;
    }
    data += w;
    size -= static_cast<size_t>(w);
    at += w;
  }
  return true;
}

// Copies the bytes of `from` from its start over `to` from its start; the
// number copied, or -1 (errno set).
off_t copyFromStart(int from, int to) {
  char buf[1 << 16];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return at;
    if (!writeAllAt(to, buf, static_cast<size_t>(n), at)) return -1;
    at += n;
  }
}

// The text of the symbolic link at path; false (errno set) when it cannot be read.
bool readLink(const std::string& path, std::string& text) {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buf.size()) {
      text.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

bool copyFileContents(const std::string& src, const std::string& dst) {
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = copyFromStart(in, out) >= 0;
  close(in);
  if (close(out) != 0) ok = false;
  return ok;
}

bool overwriteWith(int to, int from) {
  const off_t length = copyFromStart(from, to);
  return length >= 0 && ftruncate(to, length) == 0 && fsync(to) == 0;
}

std::string linkTarget(const std::string& path) {
  std::string at = path;
  for (int followed = 0;; ++followed) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0) return errno == ENOENT ? at : std::string();
    if (!S_ISLNK(st.st_mode)) return at;
    if (followed == kMostLinksFollowed) {
      errno = ELOOP;
      return {};
    }
    std::string named;
    if (!readLink(at, named)) return {};
    // A relative link names a place from the folder that holds the link.
    at = !named.empty() && named[0] == '/' ? named : at.substr(0, at.rfind('/') + 1) + named;
  }
}

mode_t currentUmask() {
  FILE* f = std::fopen("/proc/self/status", "r");
  mode_t mask = 022;
  if (!f) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    unsigned value;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(f);
  return mask;
}

}  // namespace qz::detail
