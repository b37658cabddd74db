/*
 * Estimates how many more bytes the process can take. readMachine gathers MemAvailable and
 * SwapFree from /proc/meminfo, the tightest version-2 control group limit up the group tree, and a
 * chosen cap that is set in the process or read from QZ_MEMORY_LIMIT. freeBytes then takes the
 * least of these. usableBytes holds back an eighth, fits and roomFor compare a need against what
 * remains, and sizeText and shortageText word a refusal. The one shared state is the atomic chosen
 * limit.
 */
#include "platform/memory_budget.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qz::memory {
namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kNoLimitSet = UINT64_MAX;

// UINT64_MAX means no limit is set, which is why setChosenLimit keeps a real limit one below it.
std::atomic<uint64_t> gChosenLimit{kNoLimitSet};

// "Name:   1234 kB" lines of /proc/meminfo, in bytes.
void readMeminfo(Readings& r) {
  std::ifstream in("/proc/meminfo");
  std::string name, unit;
  uint64_t value = 0;
  // Each line is read as a name, then a number, and getline swallows the rest of the line, such as
  // the " kB" unit.
  while (in >> name >> value) {
    std::getline(in, unit);
    if (name == "MemAvailable:") r.available = value * kKiB;
    else if (name == "SwapFree:") r.swapFree = value * kKiB;
  }
}

std::optional<uint64_t> readNumberFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  // memory.max reads "max" when a group has no limit, and the all-digits check turns that into an
  // empty result.
  if (!(in >> text) || text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
  return std::strtoull(text.c_str(), nullptr, 10);
}

// A "name value" line of a control group's statistics; 0 without it.
uint64_t readStatFile(const std::string& path, const std::string& wanted) {
  std::ifstream in(path);
  std::string name;
  uint64_t value = 0;
  while (in >> name >> value)
    if (name == wanted) return value;
  return 0;
}

// The tightest limit of the process's control group and the groups above
// it (a limit set on a parent holds for its children too), with what that
// group holds now. Version 2 of the control groups only; none without.
void readControlGroup(Readings& r) {
  std::ifstream in("/proc/self/cgroup");
  std::string line, group;
  while (std::getline(in, line))
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  if (group.empty()) return;
  std::optional<uint64_t> bestRoom;
  for (;;) {
    const std::string folder = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
    const std::optional<uint64_t> limit = readNumberFile(folder + "/memory.max");
    if (limit) {
      const uint64_t current = readNumberFile(folder + "/memory.current").value_or(0);
      // The group's count holds its page cache, which the kernel gives back
      // when memory is asked for: after a build it can fill the whole limit.
      const uint64_t used = current - std::min(current, readStatFile(folder + "/memory.stat", "file"));
      const uint64_t room = *limit > used ? *limit - used : 0;
      // The group with the least room wins, not the one with the lowest limit: a child at 8 GiB
      // using 7 leaves 1, while its parent at 16 using 10 leaves 6, so the child is kept.
      if (!bestRoom || room < *bestRoom) {
        bestRoom = room;
        r.groupLimit = limit;
        r.groupUsed = used;
      }
    }
    if (group.empty() || group == "/") break;
    const size_t slash = group.find_last_of('/');
    // This climbs one level: "/a/b" becomes "/a" and "/a" becomes "/". The root is read once, and
    // then the loop stops.
    group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
  }
}

}  // namespace

uint64_t freeBytes(const Readings& r) {
  // The sum of available memory and swap saturates at UINT64_MAX instead of wrapping.
  uint64_t free = r.available > UINT64_MAX - r.swapFree ? UINT64_MAX : r.available + r.swapFree;
  if (r.groupLimit) free = std::min(free, *r.groupLimit > r.groupUsed ? *r.groupLimit - r.groupUsed : 0);
  if (r.chosenLimit) free = std::min(free, *r.chosenLimit);
  return free;
}

std::optional<uint64_t> parseSize(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // At least one and at most 15 digits are accepted. The unit letter is case-insensitive, so
  // "512m" gives 512 << 20 = 536870912.
  if (digits == 0 || digits > 15) return std::nullopt;
  uint64_t value = std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
  const std::string unit = text.substr(digits);
  if (unit.empty()) return value;
  if (unit.size() != 1) return std::nullopt;
  switch (std::toupper(static_cast<unsigned char>(unit[0]))) {
    case 'K': return value << 10;
    case 'M': return value << 20;
    case 'G': return value << 30;
    default: return std::nullopt;
  }
}

Readings readMachine() {
  Readings r;
  readMeminfo(r);
  readControlGroup(r);
  const uint64_t set = gChosenLimit.load(std::memory_order_relaxed);
  // A limit set in the process wins. Otherwise QZ_MEMORY_LIMIT is read afresh on each call, and a
  // value parseSize rejects leaves no chosen limit.
  if (set != kNoLimitSet) r.chosenLimit = set;
  else if (const char* chosen = std::getenv("QZ_MEMORY_LIMIT")) r.chosenLimit = parseSize(chosen);
  return r;
}

void setChosenLimit(std::optional<uint64_t> limit) {
  gChosenLimit.store(limit ? std::min(*limit, kNoLimitSet - 1) : kNoLimitSet, std::memory_order_relaxed);
}

// 8 GiB free leaves 7 GiB usable.
uint64_t usableBytes(uint64_t free) { return free - free / 8; }

bool fits(uint64_t needed, uint64_t free) { return needed <= usableBytes(free); }

bool roomFor(uint64_t needed, uint64_t* free) {
  constexpr uint64_t kAlwaysAllowedBytes = kKiB * kKiB;
  // Needs under 1 MiB return true without reading any files, and *free is left untouched.
  if (needed < kAlwaysAllowedBytes) return true;
  const uint64_t freeNow = freeBytes(readMachine());
  if (free) *free = freeNow;
  return fits(needed, freeNow);
}

std::string sizeText(uint64_t bytes) {
  char text[48];
  if (bytes < kKiB) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < kKiB * kKiB) {
    // Rounded to nearest: 1536 bytes gives (1536+512)/1024 = 2 KB.
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + kKiB / 2) / kKiB));
  } else if (bytes < kKiB * kKiB * kKiB) {
    std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>((bytes + kKiB * kKiB / 2) >> 20));
  } else {
    // Gigabytes keep one decimal, so 1.5 GiB prints as "1.5 GB".
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / double(kKiB * kKiB * kKiB));
  }
  return text;
}

std::string shortageText(const std::string& what, uint64_t needed, uint64_t free) {
  return what + " needs about " + sizeText(needed) + " of memory, and only about " + sizeText(usableBytes(free)) +
         " can be had.";
}

}  // namespace qz::memory
