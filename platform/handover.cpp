// The hand-over socket: one listening thread per process, one record per
// connection, every size checked before the bytes behind it are read.
#include "platform/handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/host_input.h"
#include "platform/file_internal.h"

namespace qz::handover {
namespace {

constexpr int kPeerTimeoutMs = 2000;  // a peer that stalls longer is dropped
constexpr std::size_t kScanHeaderBytes = 16;
constexpr uint32_t kMaxScanSide = 65535;
constexpr uint8_t kTaken = 1;

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

uint32_t u32le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void putU32le(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A folder only this user may enter, made when missing.
bool privateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return (st.st_mode & 0077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

bool fillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

// Waits for the descriptor to be ready; false on timeout or error.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int r = ::poll(&p, 1, timeoutMs);
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

bool readAll(int fd, uint8_t* out, std::size_t n) {
  while (n > 0) {
    if (!waitFor(fd, POLLIN, kPeerTimeoutMs)) return false;
    const ssize_t got = ::read(fd, out, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeAll(int fd, const uint8_t* in, std::size_t n, int timeoutMs) {
  while (n > 0) {
    if (!waitFor(fd, POLLOUT, timeoutMs)) return false;
    const ssize_t put = ::send(fd, in, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    in += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool peerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

struct Listener {
  std::mutex lock;  // starting and stopping
  std::thread thread;
  int wakeFds[2] = {-1, -1};
  std::string path;
  dev_t device = 0;  // the socket this process made at `path`
  ino_t inode = 0;

  std::mutex socketLock;  // the listening descriptor, shut from any thread
  int socketFd = -1;

  // What a record that comes meets.
  std::mutex answerLock;
  std::condition_variable answerChanged;
  bool taking = false;
  int holds = 0;  // questions whether to quit that are up
};

Listener& listener() {
  static Listener* l = new Listener;
  return *l;
}

// No connection gets in any more: a start now finds nobody listening and
// can take the name. Connections already waiting are still accepted.
void shutDoor(Listener& l) {
  std::lock_guard<std::mutex> guard(l.socketLock);
  if (l.socketFd >= 0) ::shutdown(l.socketFd, SHUT_RDWR);
}

bool taking(Listener& l) {
  std::lock_guard<std::mutex> guard(l.answerLock);
  return l.taking;
}

// Waits while the user is asked whether to quit; whether the record may be taken.
bool mayTake(Listener& l) {
  std::unique_lock<std::mutex> guard(l.answerLock);
  l.answerChanged.wait(guard, [&] { return l.holds == 0 || !l.taking; });
  return l.taking;
}

// A sender that gave up waiting has closed its end (not only its writing
// side, which a sender may shut once it has sent): it opens the file itself.
bool senderGone(int fd) {
  pollfd p{fd, 0, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

// The answer goes only while the program takes records: once it has begun
// to end, no sender learns its record was taken.
bool confirm(Listener& l, int fd) {
  std::lock_guard<std::mutex> guard(l.answerLock);
  return l.taking && writeAll(fd, &kTaken, 1, kPeerTimeoutMs);
}

// Reads one record and hands it on; only a record handed on is confirmed. A
// refused sender learns it only once the door is shut behind it.
void serveConnection(Listener& l, int fd, const Handler& handler) {
  if (!peerIsUs(fd)) return;
  if (!taking(l)) {
    shutDoor(l);
    return;
  }
  uint8_t header[8];
  if (!readAll(fd, header, sizeof(header))) return;
  const uint32_t tag = u32le(header), length = u32le(header + 4);
  std::vector<uint8_t> body;
  if (tag == kHandoverOpenFile) {
    if (length == 0 || length > kMaxPathBytes) return;
    body.resize(length);
    if (!readAll(fd, body.data(), length)) return;
  } else if (tag == kHandoverScanner) {
    if (length < kScanHeaderBytes || length > kMaxScanBytes) return;
    uint8_t scanHeader[kScanHeaderBytes];
    if (!readAll(fd, scanHeader, sizeof(scanHeader))) return;
    // The picture's own size must fit in what the record says it holds,
    // before any row is read.
    const uint32_t width = u32le(scanHeader), height = u32le(scanHeader + 4);
    if (width == 0 || height == 0 || width > kMaxScanSide || height > kMaxScanSide) return;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
    if (kScanHeaderBytes + rowBytes * height > length) return;
    body.resize(length);
    std::memcpy(body.data(), scanHeader, sizeof(scanHeader));
    if (!readAll(fd, body.data() + kScanHeaderBytes, length - kScanHeaderBytes)) return;
  } else {
    return;
  }
  if (!mayTake(l)) {
    shutDoor(l);
    return;
  }
  if (senderGone(fd)) return;
  handler(tag, body.data(), body.size());
  // Ending began while it was handed on: the sender is refused and opens it itself.
  if (!confirm(l, fd)) shutDoor(l);
}

void listenLoop(Listener& l, int socketFd, int wakeFd, Handler handler) {
  bool doorOpen = true;
  for (;;) {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {socketFd, POLLIN, 0}};
    if (::poll(fds, doorOpen ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (!(fds[1].revents & (POLLIN | POLLHUP))) continue;
    const int peer = ::accept4(socketFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      // Shut, and nobody waits behind the door any more.
      if (errno == EINVAL) doorOpen = false;
      continue;
    }
    serveConnection(l, peer, handler);
    ::close(peer);
  }
}

// The name goes only while it still names the socket this process made:
// a program started since may have taken it over.
void removeOwnName(const Listener& l) {
  struct stat st {};
  if (::lstat(l.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == l.device && st.st_ino == l.inode)
    ::unlink(l.path.c_str());
}

int connectTo(const std::string& path) {
  sockaddr_un addr;
  if (!fillAddress(path, &addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string socketPath(const std::string& stateRoot) {
  // A first start may name a state root nobody has made yet: it is made
  // here, before its name is taken, so the first start and every later one
  // name the same socket and the private folder has a place to go.
  if (!stateRoot.empty()) qz::detail::makeFolders(stateRoot);
  // Two spellings of one folder ("/a/b/", "/a/./b") name one instance.
  std::string canonical = stateRoot;
  if (char* real = ::realpath(stateRoot.c_str(), nullptr)) {
    canonical = real;
    std::free(real);
  }
  char hash[17];
  std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(fnv1a(canonical)));
  const std::string name = std::string("quillantrix-") + hash;
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    folder = runtime;
  } else {
    folder = stateRoot + "/.quillantrix-run";
    if (!privateFolder(folder)) {
      std::fprintf(stderr, "Quillantrix: cannot make the private folder \"%s\" for the hand-over socket\n",
                   folder.c_str());
      return "";
    }
  }
  const std::string path = folder + "/" + name;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    std::fprintf(stderr, "Quillantrix: the hand-over socket path \"%s\" is too long\n", path.c_str());
    return "";
  }
  return path;
}

bool send(const std::string& stateRoot, uint32_t tag, const void* bytes, std::size_t length,
          int timeoutMilliseconds) {
  return sendTo(socketPath(stateRoot), tag, bytes, length, timeoutMilliseconds);
}

bool sendTo(const std::string& path, uint32_t tag, const void* bytes, std::size_t length, int timeoutMilliseconds) {
  if (length > kMaxScanBytes || (length > 0 && !bytes)) return false;
  const int fd = connectTo(path);
  if (fd < 0) return false;
  bool taken = false;
  if (peerIsUs(fd)) {
    std::vector<uint8_t> record(8 + length);
    putU32le(record.data(), tag);
    putU32le(record.data() + 4, static_cast<uint32_t>(length));
    if (length) std::memcpy(record.data() + 8, bytes, length);
    uint8_t answer = 0;
    taken = writeAll(fd, record.data(), record.size(), timeoutMilliseconds) &&
            waitFor(fd, POLLIN, timeoutMilliseconds) && ::read(fd, &answer, 1) == 1 && answer == kTaken;
  }
  ::close(fd);
  return taken;
}

bool startListening(const std::string& stateRoot, Handler handler) {
  Listener& l = listener();
  std::lock_guard<std::mutex> guard(l.lock);
  if (l.thread.joinable()) return taking(l);
  const std::string path = socketPath(stateRoot);
  sockaddr_un addr;
  if (!fillAddress(path, &addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    // Someone listens already, or a program that crashed or is ending left its name behind.
    const int other = errno == EADDRINUSE ? connectTo(path) : -1;
    if (other >= 0 || errno != ECONNREFUSED || ::unlink(path.c_str()) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      if (other >= 0) ::close(other);
      ::close(fd);
      return false;
    }
  }
  ::chmod(path.c_str(), 0600);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || ::listen(fd, 8) != 0 || ::pipe2(l.wakeFds, O_CLOEXEC) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  if (!handler) handler = [](uint32_t tag, const uint8_t* b, std::size_t n) { qz::host::copyDataReceived(tag, b, n); };
  l.path = path;
  l.device = st.st_dev;
  l.inode = st.st_ino;
  {
    std::lock_guard<std::mutex> answers(l.answerLock);
    l.taking = true;
    l.holds = 0;
  }
  {
    std::lock_guard<std::mutex> socket(l.socketLock);
    l.socketFd = fd;
  }
  l.thread = std::thread(listenLoop, std::ref(l), fd, l.wakeFds[0], std::move(handler));
  return true;
}

void holdTaking(bool hold) {
  Listener& l = listener();
  {
    std::lock_guard<std::mutex> guard(l.answerLock);
    l.holds = hold ? l.holds + 1 : std::max(l.holds - 1, 0);
  }
  l.answerChanged.notify_all();
}

void stopTaking() {
  Listener& l = listener();
  {
    std::lock_guard<std::mutex> guard(l.answerLock);
    l.taking = false;
  }
  l.answerChanged.notify_all();
  shutDoor(l);
}

void stopListening() {
  Listener& l = listener();
  std::lock_guard<std::mutex> guard(l.lock);
  if (!l.thread.joinable()) return;
  stopTaking();
  const uint8_t wake = 1;
  (void)!::write(l.wakeFds[1], &wake, 1);
  l.thread.join();
  {
    std::lock_guard<std::mutex> socket(l.socketLock);
    ::close(l.socketFd);
    l.socketFd = -1;
  }
  ::close(l.wakeFds[0]);
  ::close(l.wakeFds[1]);
  l.wakeFds[0] = l.wakeFds[1] = -1;
  removeOwnName(l);
  l.path.clear();
}

}  // namespace qz::handover

QZ_EXTERN_C_BEGIN

int32_t Qz_HandoverToRunningInstance(const char* stateRoot, const char* absolutePath) {
  if (!stateRoot || !absolutePath) return 0;
  // The receiver gets a terminated path.
  return qz::handover::send(stateRoot, kHandoverOpenFile, absolutePath, std::strlen(absolutePath) + 1) ? 1 : 0;
}

int32_t Qz_HandoverListen(const char* stateRoot) {
  return stateRoot && qz::handover::startListening(stateRoot) ? 1 : 0;
}

void Qz_HandoverHold(int32_t hold) { qz::handover::holdTaking(hold != 0); }

void Qz_HandoverStopTaking(void) { qz::handover::stopTaking(); }

void Qz_HandoverStop(void) { qz::handover::stopListening(); }

QZ_EXTERN_C_END
