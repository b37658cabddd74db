#include "platform/atomic_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/file_internal.h"
#include "platform/paths.h"
#include "platform/writers_under_way.h"

struct Qz_AtomicFile {
  std::string finalPath;   // the name given
  std::string targetPath;  // the file replaced: finalPath, or where its links lead
  std::string tempPath;
  std::string journalEntry;  // names tempPath in the state root while it lives
  int fd = -1;
  FILE* stream = nullptr;
  bool backup = false;
  bool usersFile = false;
  bool failed = false;  // a stream could not be made or flushed
  bool awaited = true;  // a program ending at once lets it finish
};

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string backupName(const std::string& path) {
  size_t nameStart = path.rfind('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t search = nameStart;
  if (search < path.size() && path[search] == '.') ++search;  // a leading dot does not count
  size_t dot = path.find('.', search);
  if (dot == std::string::npos) return path + ".bak";
  return path.substr(0, dot) + ".bak" + path.substr(dot);
}

using qz::detail::WritersUnderWay;

// A writer's open and its end, commit or abort, as the writers under way
// know them.
void writerBegins(const Qz_AtomicFile* f) { WritersUnderWay::of().begin(f->awaited); }
void writerHasItsFile(const Qz_AtomicFile* f) {
  if (!f->awaited) WritersUnderWay::of().follow(f, f->tempPath, f->journalEntry);
}
void writerFinishing(const Qz_AtomicFile* f) {
  if (!f->awaited) WritersUnderWay::of().unfollow(f);
}
void writerDone(bool awaited) {
  if (awaited) WritersUnderWay::of().end();
}

// Temporary files are named ".NAME.qztmp-PID-XXXXXX" beside NAME, and their
// writer holds a lock on them while it lives.
constexpr const char* kTempMark = ".qztmp-";

// The start of the names of path's temporary files; a long name is cut to
// leave room for the marks within a name's 255 bytes.
std::string tempPrefix(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  if (name.size() > 200) name.resize(200);
  return "." + name + kTempMark;
}

// Whether a process that still has an entry in the process table has ended
// (a zombie its parent has not reaped yet): its files are closed, its
// writes done.
bool processEnded(long pid) {
  char path[48];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char stat[512];
  const ssize_t n = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (n <= 0) return false;
  stat[n] = '\0';
  // "PID (NAME) STATE ...": the name may hold any character, ")" too.
  const char* nameEnd = std::strrchr(stat, ')');
  return nameEnd && nameEnd[1] == ' ' && (nameEnd[2] == 'Z' || nameEnd[2] == 'X');
}

// Whether the process of that id is gone: only then are its files leftovers.
bool processGone(long pid) {
  if (pid <= 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0) return errno == ESRCH;
  return processEnded(pid);
}

// The temporary file at path, when nobody holds its lock, is removed.
void removeUnlocked(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
  close(fd);
}

// A writer process that is gone leaves its temporary file behind when it
// dies half way; the next writer of the same target removes such leftovers.
// One is only taken when its process no longer exists and nobody holds its
// lock, so a live writer's file (of this process or another) stays.
void removeDeadLeftovers(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(entryName.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || !end || *end != '-' || pid == getpid() || !processGone(pid)) continue;
    removeUnlocked(folder + "/" + entryName);
  }
  closedir(dir);
}

// A temporary file may be left by a writer killed half way, beside a file
// nobody saves again. While it lives its name is kept in the state root's
// "Saving" folder too, one entry per file named "PID-XXXXXX", so the next
// start can find and remove what a gone writer left.
std::string journalFolder() { return qz::stateRoot() + "/Saving"; }

// The note's path, or empty when none could be written.
std::string writeJournal(const std::string& tempPath) {
  const std::string folder = journalFolder();
  mkdir(qz::stateRoot().c_str(), 0700);  // the state root of a first start may not exist yet
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};  // a writer without a note
  const std::string entry = folder + "/" + std::to_string(getpid()) + "-" + tempPath.substr(tempPath.rfind('-') + 1);
  const int fd = open(entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return {};
  const bool written = write(fd, tempPath.data(), tempPath.size()) == ssize_t(tempPath.size());
  close(fd);
  if (written) return entry;
  unlink(entry.c_str());
  return {};
}

// A temporary file of this writer beside path, locked and noted while it
// lives; its descriptor, or -1 (errno set).
int makeTemp(const std::string& path, std::string& tempPath, std::string& journalEntry) {
  std::string tmpl = folderOf(path) + "/" + tempPrefix(path) + std::to_string(getpid()) + "-XXXXXX";
  const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  flock(fd, LOCK_EX | LOCK_NB);  // tells other writers this file is alive
  tempPath = tmpl;
  journalEntry = writeJournal(tempPath);
  return fd;
}

void dropTempFile(int fd, const std::string& tempPath, const std::string& journalEntry) {
  if (fd >= 0) close(fd);
  unlink(tempPath.c_str());
  if (!journalEntry.empty()) unlink(journalEntry.c_str());
}

void syncFolder(const std::string& folder) {
  int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

// Keeps the old file under its backup name, as a copy when the file is to
// be written in place (a link would show the new content too). Best effort:
// a save goes on without its backup.
void makeBackup(const std::string& path, bool copy) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;  // nothing to keep
  const std::string bak = backupName(path);
  unlink(bak.c_str());
  if (!copy && link(path.c_str(), bak.c_str()) == 0) return;
  qz::detail::copyFileContents(path, bak);
}

// The replacement takes the old file's owner where the process may give it
// (else its group, where it may), and the old file's permissions unless the
// writer set its own; a new file gets the usual ones.
void keepOwnerAndMode(int fd, const struct stat* old) {
  struct stat own;
  if (fstat(fd, &own) != 0) return;
  if (old && (old->st_uid != own.st_uid || old->st_gid != own.st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0 &&
      old->st_gid != own.st_gid) {
    (void)fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  if ((own.st_mode & 07777) != 0600) return;  // the writer's own choice
  fchmod(fd, old ? old->st_mode & 07777 : 0666 & ~qz::detail::currentUmask());
}

// Writes the finished temporary file over the file at path in place, so its
// other hard links keep showing it. The old content is copied aside first
// and put back when the write fails; the old file is untouched when even
// that copy cannot be made. False with errno set on failure.
bool writeInPlace(Qz_AtomicFile* f, const std::string& path) {
  const int target = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (target < 0) return false;
  std::string oldPath, oldEntry;
  const int old = makeTemp(path, oldPath, oldEntry);
  bool ok = old >= 0 && qz::detail::overwriteWith(old, target);
  if (ok && !qz::detail::overwriteWith(target, f->fd)) {
    const int error = errno;
    qz::detail::overwriteWith(target, old);
    errno = error;
    ok = false;
  }
  const int error = errno;
  if (old >= 0) dropTempFile(old, oldPath, oldEntry);
  close(target);
  errno = error;
  return ok;
}

void dropTemp(Qz_AtomicFile* f) {
  if (f->stream) {
    std::fclose(f->stream);
    f->stream = nullptr;
  }
  dropTempFile(f->fd, f->tempPath, f->journalEntry);
  f->fd = -1;
  f->journalEntry.clear();
}

// Where the writer of a user's file writes: the end of the path's links,
// when the user may write what is there. False (errno set) otherwise.
bool findUsersFile(Qz_AtomicFile* f) {
  f->targetPath = qz::detail::linkTarget(f->finalPath);
  if (f->targetPath.empty()) return false;
  struct stat st;
  if (stat(f->targetPath.c_str(), &st) != 0) return errno == ENOENT;  // a new file
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return faccessat(AT_FDCWD, f->targetPath.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

QZ_EXTERN_C_BEGIN

Qz_AtomicFile* Qz_AtomicFileOpen(const char* path, int32_t flags) {
  if (!path || !*path) {
    errno = EINVAL;
    return nullptr;
  }
  auto* f = new (std::nothrow) Qz_AtomicFile();
  if (!f) {
    errno = ENOMEM;
    return nullptr;
  }
  f->finalPath = qz::normalizePath(path);
  f->targetPath = f->finalPath;
  f->backup = (flags & kQzAtomicBackup) != 0;
  f->usersFile = (flags & kQzAtomicUsersFile) != 0;
  f->awaited = (flags & kQzAtomicFedFromOutside) == 0;
  qz::detail::makeStateFolders(f->finalPath);
  if (f->usersFile && !findUsersFile(f)) {
    const int e = errno;
    delete f;
    errno = e;
    return nullptr;
  }
  removeDeadLeftovers(folderOf(f->targetPath), tempPrefix(f->targetPath));
  writerBegins(f);
  f->fd = makeTemp(f->targetPath, f->tempPath, f->journalEntry);
  if (f->fd < 0) {
    const int e = errno;
    writerDone(f->awaited);
    delete f;
    errno = e;
    return nullptr;
  }
  writerHasItsFile(f);
  return f;
}

FILE* Qz_AtomicFileStream(Qz_AtomicFile* f) {
  if (!f || f->fd < 0) return nullptr;
  if (!f->stream) {
    int dupFd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    if (dupFd >= 0) f->stream = fdopen(dupFd, "w+b");
    if (!f->stream) {
      if (dupFd >= 0) close(dupFd);
      f->failed = true;
    }
  }
  return f->stream;
}

int Qz_AtomicFileDescriptor(Qz_AtomicFile* f) { return f ? f->fd : -1; }

const char* Qz_AtomicFilePath(Qz_AtomicFile* f) { return f ? f->finalPath.c_str() : ""; }

int32_t Qz_AtomicFileCommit(Qz_AtomicFile* f) {
  if (!f) return 0;
  writerFinishing(f);
  bool ok = !f->failed;
  int error = 0;  // why the first step that failed did
  auto failed = [&] {
    if (ok) error = errno;
    ok = false;
  };
  errno = 0;
  if (f->stream) {
    if (std::fflush(f->stream) != 0 || std::ferror(f->stream)) failed();
    if (std::fclose(f->stream) != 0) failed();
    f->stream = nullptr;
  }
  if (ok && fsync(f->fd) != 0) failed();
  struct stat old;
  const bool hadOld = stat(f->targetPath.c_str(), &old) == 0;
  // Renaming over a file with other names would part it from them.
  const bool inPlace = f->usersFile && hadOld && S_ISREG(old.st_mode) && old.st_nlink > 1;
  if (ok && f->backup) makeBackup(f->targetPath, inPlace);
  if (ok && inPlace) {
    if (!writeInPlace(f, f->targetPath)) failed();
  } else if (ok) {
    keepOwnerAndMode(f->fd, hadOld ? &old : nullptr);
    if (close(f->fd) != 0) failed();
    f->fd = -1;
    if (ok && rename(f->tempPath.c_str(), f->targetPath.c_str()) != 0) failed();
    if (ok) syncFolder(folderOf(f->targetPath));
  }
  if (!ok || inPlace) {
    dropTemp(f);  // the save failed, or the file holds what it held
  } else if (!f->journalEntry.empty()) {
    unlink(f->journalEntry.c_str());
  }
  const bool awaited = f->awaited;
  delete f;
  writerDone(awaited);
  errno = error;
  return ok ? 1 : 0;
}

void Qz_AtomicFileAbort(Qz_AtomicFile* f) {
  if (!f) return;
  writerFinishing(f);
  dropTemp(f);
  const bool awaited = f->awaited;
  delete f;
  writerDone(awaited);
}

void Qz_AtomicFileFinishWriters(void) { WritersUnderWay::of().finish(); }

void Qz_RemoveDeadWritersLeftovers(void) {
  const std::string folder = journalFolder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string entryName = entry->d_name;
    char* end = nullptr;
    const long pid = std::strtol(entryName.c_str(), &end, 10);
    if (pid <= 0 || !end || *end != '-') continue;
    // An entry of this process's id was left by an earlier process that had
    // it: this one's own writers hold their files' locks.
    if (pid != getpid() && !processGone(pid)) continue;
    const std::string entryPath = folder + "/" + entryName;
    char named[4096];
    const int fd = open(entryPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t n = read(fd, named, sizeof named - 1);
    close(fd);
    const std::string tempPath(named, n > 0 ? size_t(n) : 0);
    // Only a temporary file of that writer, never whatever the entry names.
    const size_t slash = tempPath.rfind('/');
    const std::string mark = std::string(kTempMark) + std::to_string(pid) + "-";
    const bool ours = slash != std::string::npos && tempPath.compare(slash + 1, 1, ".") == 0 &&
                      tempPath.find(mark, slash) != std::string::npos;
    struct stat st;
    if (ours && lstat(tempPath.c_str(), &st) == 0) removeUnlocked(tempPath);
    // The entry goes with its file; one naming something else is no entry of ours.
    if (!ours || lstat(tempPath.c_str(), &st) != 0) unlink(entryPath.c_str());
  }
  closedir(dir);
}

size_t Qz_BackupFileName(const char* path, char* out, size_t size) {
  std::string b = backupName(path ? path : "");
  if (out && size > 0) {
    size_t n = b.size() < size - 1 ? b.size() : size - 1;
    std::memcpy(out, b.data(), n);
    out[n] = '\0';
  }
  return b.size();
}

QZ_EXTERN_C_END
