// Loaded into the program with LD_PRELOAD by a whole-program case, this
// holds a save half way so that the case can look at the screen while the
// save runs, however fast the machine: the first fwrite to the temporary
// file of the save of QZ_GATE_NAME, once QZ_GATE_AFTER bytes have gone
// there, waits until a byte can be read from the FIFO QZ_GATE_FIFO. Only
// one write is ever held; every other write passes at once. In the same way
// it holds the load of the file named QZ_GATE_LOAD (a slow disk keeping the
// thread that loads busy): its first opening for reading waits for the FIFO.
// And it tells the case when a call of the method QZ_GATE_POSTED has been
// queued for another thread, which the screen does not show: it makes the
// file QZ_GATE_POSTED_MARK.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Fwrite = size_t (*)(const void*, size_t, size_t, FILE*);
using Fopen = FILE* (*)(const char*, const char*);
using PostWords = uintptr_t (*)(void*, uint32_t, const uintptr_t*, uint32_t);

std::atomic<bool> gHeld{false};
std::atomic<size_t> gWritten{0};
std::atomic<bool> gLoadHeld{false};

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

// Whether the path names the file whose load is held.
bool loadsTheNamedFile(const char* path, const char* mode) {
  const char* name = std::getenv("QZ_GATE_LOAD");
  if (!name || !*name || !path || !mode || mode[0] != 'r') return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

FILE* openHeld(Fopen real, const char* path, const char* mode) {
  if (loadsTheNamedFile(path, mode) && !gLoadHeld.exchange(true)) waitUntilReleased();
  return real(path, mode);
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

extern "C" FILE* fopen(const char* path, const char* mode) {
  static const auto real = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, "fopen"));
  return openHeld(real, path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
  static const auto real = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, "fopen64"));
  return openHeld(real, path, mode);
}

// The program's own front end for queuing a method call on an object's thread.
extern "C" uintptr_t Qz__DoAsyncMethodWords(void* object, uint32_t methodId, const uintptr_t* args, uint32_t count) {
  static const auto real = reinterpret_cast<PostWords>(dlsym(RTLD_NEXT, "Qz__DoAsyncMethodWords"));
  const uintptr_t queued = real(object, methodId, args, count);
  const char* watched = std::getenv("QZ_GATE_POSTED");
  const char* mark = std::getenv("QZ_GATE_POSTED_MARK");
  if (queued && watched && mark && methodId == std::strtoul(watched, nullptr, 0)) {
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
  return queued;
}
