// Loaded into the program with LD_PRELOAD by a whole-program case, this
// holds a save half way so that the case can look at the screen while the
// save runs, however fast the machine: the first fwrite to the temporary
// file of the save of QZ_GATE_NAME, once QZ_GATE_AFTER bytes have gone
// there, waits until a byte can be read from the FIFO QZ_GATE_FIFO. Only
// one write is ever held; every other write passes at once.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Fwrite = size_t (*)(const void*, size_t, size_t, FILE*);

std::atomic<bool> gHeld{false};
std::atomic<size_t> gWritten{0};

// Whether stream writes the temporary file a save of the named file makes.
bool savesTheNamedFile(FILE* stream) {
  const char* name = std::getenv("QZ_GATE_NAME");
  if (!name || !*name) return false;
  char link[64], path[4096], mark[512];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  std::snprintf(mark, sizeof mark, "/.%s.qztmp-", name);
  return std::strstr(path, mark) != nullptr;
}

void waitUntilReleased() {
  const char* fifo = std::getenv("QZ_GATE_FIFO");
  if (!fifo) return;
  const int fd = open(fifo, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char byte;
  while (read(fd, &byte, 1) < 0) {
  }
  close(fd);
}

}  // namespace

extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  static const auto real = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
  if (stream && !gHeld.load() && savesTheNamedFile(stream)) {
    const char* after = std::getenv("QZ_GATE_AFTER");
    if (gWritten.load() >= std::strtoull(after ? after : "0", nullptr, 10) && !gHeld.exchange(true))
      waitUntilReleased();
    gWritten += size * count;
  }
  return real(data, size, count, stream);
}
