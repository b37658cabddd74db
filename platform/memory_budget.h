// How much more memory the program may take before the machine runs short,
// so that a picture too big for it is refused before any of it is made: the
// kernel's overcommit hands out gigabytes that are only found missing, with
// the machine swapping or the program killed, once they are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/qz_export.h"

namespace qz::memory {

// What the machine tells about its memory, in bytes; a limit that is not
// set is empty.
struct Readings {
  uint64_t available = 0;                 // what the kernel can give without swapping ("MemAvailable")
  uint64_t swapFree = 0;                  // free swap space, which takes what memory cannot
  std::optional<uint64_t> groupLimit;     // the control group's limit ("memory.max")
  uint64_t groupUsed = 0;                 // what the control group holds now, less its page cache
  std::optional<uint64_t> chosenLimit;    // QZ_MEMORY_LIMIT: free memory taken as at most this
};

// The bytes still free for the program from those readings.
QZ_EXPORT uint64_t freeBytes(const Readings& readings);
// The readings of this machine and process now.
QZ_EXPORT Readings readMachine();
// Takes the place of QZ_MEMORY_LIMIT while set (empty: the environment's
// again), for a program that cannot change its environment safely once its
// threads run.
QZ_EXPORT void setChosenLimit(std::optional<uint64_t> limit);
// A size with an optional K, M or G (powers of 1024), as QZ_MEMORY_LIMIT takes
// it; empty for anything else.
QZ_EXPORT std::optional<uint64_t> parseSize(const std::string& text);

// What a picture may take of the free bytes: an eighth stays for the system,
// the other programs and what the picture's windows and undo steps take
// besides its planes.
QZ_EXPORT uint64_t usableBytes(uint64_t free);
// True when `needed` bytes more are within the usable part of `free`.
QZ_EXPORT bool fits(uint64_t needed, uint64_t free);
// True when `needed` bytes more can be had now. Needs below a mebibyte always
// can, without asking the machine (which reads a few system files); else the
// free bytes read go to *free when it is given.
QZ_EXPORT bool roomFor(uint64_t needed, uint64_t* free = nullptr);

// A byte count as a person reads it: "512 bytes", "640 KB", "23.6 GB".
QZ_EXPORT std::string sizeText(uint64_t bytes);
// The refusal's reason: "<what> needs about N of memory, and only about M
// can be had." (M the usable part of free).
QZ_EXPORT std::string shortageText(const std::string& what, uint64_t needed, uint64_t free);

}  // namespace qz::memory
