// A stand-in scanner program for the tests: it takes requests on the socket
// named by QZ_SCANNER_SOCKET and answers an acquire (2024) with a 40 x 30
// picture (red over blue) sent to QZ_HANDOVER_SOCKET as a "TWAI" record, then ends; a
// select-source request (2025) is taken and nothing more. Each start appends
// a line to the file QZTEST_SCANNER_STARTS names, when set, and copies the
// lines of its process status naming its process, its blocked and its
// ignored signals (as it was started) into the file QZTEST_SCANNER_SIGNALS
// names, when set. It ends by itself after a minute without requests, or
// at a TERM. Plain POSIX, as any scanner program could.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAcquire = 2024, kScanTag = 0x54574149;
constexpr int kIdleMs = 60000;
constexpr uint32_t kWidth = 40, kHeight = 30;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool address(const char* path, sockaddr_un* a) {
  std::memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof a->sun_path) return false;
  std::strcpy(a->sun_path, path);
  return true;
}

bool readAll(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// The picture, 40 x 30, top half red and bottom half blue: rows of blue,
// green, red (each 120 bytes, a multiple of 4), the last row first.
std::vector<uint8_t> scan() {
  std::vector<uint8_t> out;
  put32(out, kWidth);
  put32(out, kHeight);
  put32(out, 0);
  put32(out, 0);
  for (uint32_t y = kHeight; y-- > 0;)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const bool top = y < kHeight / 2;
      out.insert(out.end(), {uint8_t(top ? 0 : 255), 0, uint8_t(top ? 255 : 0)});
    }
  return out;
}

bool deliver(const char* path) {
  sockaddr_un a;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || !address(path, &a) || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  const std::vector<uint8_t> picture = scan();
  std::vector<uint8_t> record;
  put32(record, kScanTag);
  put32(record, static_cast<uint32_t>(picture.size()));
  record.insert(record.end(), picture.begin(), picture.end());
  uint8_t answer = 0;
  const bool taken = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()) &&
                     ::read(fd, &answer, 1) == 1 && answer == 1;
  ::close(fd);
  return taken;
}

// "Pid:", "SigBlk:" and "SigIgn:" of /proc/self/status, written whole
// under a temporary name and then renamed, so a reader never sees half.
void recordSignals(const char* path) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  const std::string temporary = std::string(path) + ".part";
  FILE* out = std::fopen(temporary.c_str(), "w");
  char line[256];
  while (out && std::fgets(line, sizeof line, status))
    if (!std::strncmp(line, "Pid:", 4) || !std::strncmp(line, "SigBlk:", 7) || !std::strncmp(line, "SigIgn:", 7))
      std::fputs(line, out);
  std::fclose(status);
  if (out && std::fclose(out) == 0) std::rename(temporary.c_str(), path);
}

}  // namespace

int main() {
  if (const char* signals = std::getenv("QZTEST_SCANNER_SIGNALS")) recordSignals(signals);
  const char* listenPath = std::getenv("QZ_SCANNER_SOCKET");
  const char* deliverPath = std::getenv("QZ_HANDOVER_SOCKET");
  if (!listenPath || !deliverPath) return 2;
  if (const char* starts = std::getenv("QZTEST_SCANNER_STARTS")) {
    if (FILE* f = std::fopen(starts, "a")) {
      std::fputs("started\n", f);
      std::fclose(f);
    }
  }
  sockaddr_un a;
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (server < 0 || !address(listenPath, &a)) return 3;
  ::unlink(listenPath);
  if (::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(server, 4) != 0) return 3;
  int result = 4;
  for (;;) {
    pollfd p{server, POLLIN, 0};
    if (::poll(&p, 1, kIdleMs) <= 0) break;
    const int peer = ::accept(server, nullptr, nullptr);
    if (peer < 0) continue;
    uint8_t header[8], words[16];
    const bool ok = readAll(peer, header, 8) && get32(header + 4) == sizeof words && readAll(peer, words, sizeof words);
    const uint8_t taken = 1;
    if (ok) (void)!::write(peer, &taken, 1);
    ::close(peer);
    if (ok && get32(header) == kAcquire) {
      result = deliver(deliverPath) ? 0 : 5;
      break;
    }
  }
  ::close(server);
  ::unlink(listenPath);
  return result;
}
