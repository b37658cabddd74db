// Replaces a file so that it is either the whole new content or the old
// file untouched: the new content goes to a temporary file in the folder
// of the file replaced, and only a commit (flush, fsync, rename over that
// file) makes it the file. An abort, or a writer dropped without commit,
// deletes the temporary file. The old file is never deleted first.
//
// The temporary file is ".NAME.qztmp-PID-XXXXXX" beside NAME. A writer that
// was killed half way leaves it behind: the next writer of the same target,
// or the next start, removes those whose process is gone, and keeps a live
// writer's.
//
// Write through the FILE* or the descriptor (both reach the same file).
// A library that closes the descriptor it is given (libtiff's TIFFClose)
// must be handed dup() of it.
//
// A user's own file (kQzAtomicUsersFile) is written where the user means:
// through a symbolic link (the link stays, and the file at the end of its
// chain is replaced; a dangling link makes the file it names), and a file
// the user may not write is refused (EACCES, the temporary file never made),
// however the folder may be written. A file with other hard links is
// written in place, so every name keeps showing the one file: the new
// content is first complete in the temporary file, and a copy of the old
// content is kept until the write is done, so a failed write puts the old
// content back; a process killed during that write leaves it part new,
// part old. A replaced file keeps its permissions and, where the process
// may give it, its owner.
//
// With backups on (kQzAtomicBackup), the old file is kept under the backup
// name before the commit: a hard link, else a copy (always a copy for a file
// written in place). A backup that cannot be made does not stop the save.
// The backup name puts ".bak" before the first "." of the file-name part, a
// leading "." not counting: "a.tar.gz" -> "a.bak.tar.gz", ".profile" ->
// ".profile.bak". Through a link it sits beside the file replaced.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/qz_export.h"

struct Qz_AtomicFile;

// Flags of Qz_AtomicFileOpen.
inline constexpr int32_t kQzAtomicBackup = 1;     // keep the old file under its backup name
inline constexpr int32_t kQzAtomicUsersFile = 2;  // links, hard links and permissions as above
// The content comes from outside as it arrives (a download), not from
// memory: a program that must end at once does not wait for it.
inline constexpr int32_t kQzAtomicFedFromOutside = 4;

QZ_EXTERN_C_BEGIN
// Starts replacing path (normalised like every file call). NULL when the
// temporary file cannot be made, or the user's file may not be written
// (errno tells why).
QZ_EXPORT Qz_AtomicFile* Qz_AtomicFileOpen(const char* path, int32_t flags);
QZ_EXPORT FILE* Qz_AtomicFileStream(Qz_AtomicFile* file);
QZ_EXPORT int Qz_AtomicFileDescriptor(Qz_AtomicFile* file);
// The final path, normalised (the name given, also when it is a link).
QZ_EXPORT const char* Qz_AtomicFilePath(Qz_AtomicFile* file);
// 1 when the new content is the file. On 0 the old file is untouched and
// errno says why (0 when the stream failed earlier without a reason kept).
// Either way the record is freed.
QZ_EXPORT int32_t Qz_AtomicFileCommit(Qz_AtomicFile* file);
// Deletes the temporary file and frees the record; NULL is ignored.
QZ_EXPORT void Qz_AtomicFileAbort(Qz_AtomicFile* file);
// For a program that must end at once: returns when every writer of this
// process under way has committed or aborted (those fed from outside lose
// their temporary file at once instead), and any writer opened from then on
// waits until the process ends. The files are whole or untouched, and no
// temporary file is left.
QZ_EXPORT void Qz_AtomicFileFinishWriters(void);
// Removes the temporary files that writers of processes now gone left
// anywhere (start-up calls it); a live writer's stay.
QZ_EXPORT void Qz_RemoveDeadWritersLeftovers(void);
// Writes the backup name of path into out (cut to size); returns its length.
QZ_EXPORT size_t Qz_BackupFileName(const char* path, char* out, size_t size);
QZ_EXTERN_C_END

namespace qz {

// Aborts unless committed.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path, int32_t flags = 0)
      : file_(Qz_AtomicFileOpen(path.c_str(), flags)), error_(file_ ? 0 : errno) {}
  ~AtomicFileWriter() { abort(); }
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool ok() const { return file_ != nullptr; }
  FILE* stream() { return file_ ? Qz_AtomicFileStream(file_) : nullptr; }
  int fd() { return file_ ? Qz_AtomicFileDescriptor(file_) : -1; }
  std::string path() { return file_ ? Qz_AtomicFilePath(file_) : std::string(); }
  bool commit() {
    Qz_AtomicFile* f = file_;
    file_ = nullptr;
    if (f && Qz_AtomicFileCommit(f) == 1) return true;
    error_ = f ? errno : error_;
    return false;
  }
  // Why the open or the commit failed (an errno value), 0 when unknown.
  int error() const { return error_; }
  void abort() {
    Qz_AtomicFileAbort(file_);
    file_ = nullptr;
  }

 private:
  Qz_AtomicFile* file_;
  int error_;
};

inline std::string backupFileName(const std::string& path) {
  std::string out(path.size() + 8, '\0');
  out.resize(Qz_BackupFileName(path.c_str(), out.data(), out.size()));
  return out;
}

}  // namespace qz
