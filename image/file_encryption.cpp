// Twofish-128 in electronic-codebook mode over a file, with a key the program
// derives at run time. The last 512 bytes stay plain, and so do the 0-15 bytes
// before them that do not fill a block: a block straddling that boundary
// could not be deciphered once its tail was put back in plain text.
#include "image/file_encryption.h"

#include <fcntl.h>
#include <nettle/twofish.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/atomic_file_writer.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kPlainTailBytes = kQzCipherPlainTail;
constexpr std::size_t kBlockBytes = TWOFISH_BLOCK_SIZE;

// The key: four draws of a fixed linear congruential generator (the platform's
// own recurrence, run privately so the caller's random sequence is left
// alone) from a fixed seed, each times a fixed multiplier. Changing either
// constant makes every file enciphered before unreadable.
constexpr uint32_t kKeySeed = 0x5157C0DE;
constexpr uint32_t kKeyMultiplier = 0x9E3779B9;

std::array<uint8_t, 16> Qz__DeriveKey() {
  std::array<uint8_t, 16> key{};
  uint32_t state = kKeySeed;
  for (int word = 0; word < 4; ++word) {
    state = state * 214013u + 2531011u;
    const uint32_t draw = (state >> 16) & 0x7FFF;
    const uint32_t value = draw * kKeyMultiplier;
    for (int b = 0; b < 4; ++b) key[4 * word + b] = static_cast<uint8_t>(value >> (8 * b));
  }
  return key;
}

bool Qz__ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  // Read-write, as the file is to be rewritten: a file we may not write is refused up front.
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;
      else done += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return ok;
}

// The new contents replace the file only once complete, keeping its mode
// and its other hard links.
bool Qz__ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  qz::AtomicFileWriter writer(path, kQzAtomicUsersFile);
  std::FILE* out = writer.stream();
  if (!out) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
  return writer.commit();
}

// The backup's names in turn: "a.bak.png", then "a.bak2.png", "a.bak3.png"...
// (the number goes right after the ".bak" the backup name put in).
std::string Qz__BackupCandidate(const std::string& path, int number) {
  const std::string first = qz::backupFileName(path);
  if (number == 1) return first;
  for (std::size_t at = first.size() - 4;; --at) {
    if (first.compare(at, 4, ".bak") == 0 && first.substr(0, at) + first.substr(at + 4) == path)
      return first.substr(0, at + 4) + std::to_string(number) + first.substr(at + 4);
    if (at == 0) return first + std::to_string(number);
  }
}

// Whether the file at path holds exactly these bytes.
bool Qz__Holds(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> held;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) == bytes.size();
  if (same) {
    held.resize(bytes.size());
    std::size_t done = 0;
    while (same && done < held.size()) {
      const ssize_t n = read(fd, held.data() + done, held.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) same = false;
      else done += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return same && held == bytes;
}

// Writes bytes to a new file at path; false (and nothing left) when the name
// is taken or the write fails.
bool Qz__WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

// Keeps the content a decipher replaces beside the file. A file already
// under the backup name is replaced by nothing: when it holds this content
// it is the backup already, else the next free name is taken. "" when no
// backup could be written.
std::string Qz__KeepBackup(const std::string& path, const std::vector<uint8_t>& bytes) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  constexpr int kMostBackups = 1000;
  for (int number = 1; number <= kMostBackups; ++number) {
    const std::string candidate = Qz__BackupCandidate(path, number);
    if (Qz__WriteNewFile(candidate, bytes, info.st_mode)) return candidate;
    if (errno != EEXIST) return {};
    if (Qz__Holds(candidate, bytes)) return candidate;
  }
  return {};
}

int32_t Qz__CipherFile(const char* path, bool encipher, std::string* backup) {
  if (!path || !*path) return 0;
  try {
    const std::string fileName = qz::normalizePath(path);
    std::vector<uint8_t> bytes;
    if (!Qz__ReadWholeFile(fileName.c_str(), bytes)) return 0;
    if (bytes.size() <= kPlainTailBytes) return 1;

    const std::vector<uint8_t> plainBefore = encipher ? std::vector<uint8_t>() : bytes;
    const std::size_t cipherBytes = (bytes.size() - kPlainTailBytes) / kBlockBytes * kBlockBytes;
    twofish_ctx context;
    const std::array<uint8_t, 16> key = Qz__DeriveKey();
    twofish128_set_key(&context, key.data());
    if (encipher) twofish_encrypt(&context, cipherBytes, bytes.data(), bytes.data());
    else twofish_decrypt(&context, cipherBytes, bytes.data(), bytes.data());
    // Replace the file a symbolic link points at, not the link.
    char* resolved = realpath(fileName.c_str(), nullptr);
    if (!resolved) return 0;
    const std::string target = resolved;
    std::free(resolved);
    // Deciphering a file that was never enciphered scrambles it: the old
    // content is kept so that nothing is lost.
    if (!encipher) {
      std::string kept = Qz__KeepBackup(target, plainBefore);
      if (kept.empty()) return 0;
      if (backup) *backup = std::move(kept);
    }
    return Qz__ReplaceFile(target, bytes) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace

QZ_EXTERN_C_BEGIN

QZ_EXPORT int32_t Qz_EncryptFile(const char* path) { return Qz__CipherFile(path, true, nullptr); }

QZ_EXPORT int32_t Qz_DecryptFile(const char* path) { return Qz__CipherFile(path, false, nullptr); }

QZ_EXPORT int32_t Qz_ExportDecryptFile(const char* path) { return Qz__CipherFile(path, false, nullptr); }

QZ_EXTERN_C_END

namespace qz {

int32_t decipherFile(const char* path, std::string& backup) {
  backup.clear();
  return Qz__CipherFile(path, false, &backup);
}

}  // namespace qz
