// Counting pixels in the octree's finest cells: a table of all 2^24 cells
// for a large picture (one increment a pixel, shared out in strips over the
// worker pool), then the cells that hold pixels read out in key order; a
// small picture sorts its pixels' keys instead of touching the table.
#include "qzio/octree_cells.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "qzio/codec_rows.h"
#include "qzio/qzio_program.h"

namespace qz::codec {
namespace {

constexpr uint32_t kCellBits = 24;
constexpr size_t kCells = size_t{1} << kCellBits;
// The table is read out a block of cells at a time, passing over the blocks
// no pixel reached (and never touching their pages).
constexpr uint32_t kBlockBits = 12;
constexpr size_t kBlocks = kCells >> kBlockBits;
// Below this many pixels the keys are sorted rather than counted in the table.
constexpr uint64_t kSparsePixels = uint64_t{1} << 18;
constexpr uint32_t kRowsPerStrip = 32;
constexpr uint32_t kScanRanges = 64;

// The channel's step spread to every third bit, shifted to its place in a
// key: red at bit 2 of each group of three, green at bit 1, blue at bit 0.
struct KeyTables {
  std::array<std::array<uint32_t, 256>, 3> spread{};
  // A key's 9-bit group (three levels) back to the three channels' 3-bit
  // parts, in bytes 0 (red), 1 (green) and 2 (blue).
  std::array<uint32_t, 512> gather{};
  KeyTables() {
    for (uint32_t v = 0; v < 256; ++v) {
      const uint32_t step = octreeStep(v);
      uint32_t bits = 0;
      for (uint32_t j = 0; j < 8; ++j) bits |= ((step >> j) & 1) << (3 * j);
      for (int c = 0; c < 3; ++c) spread[size_t(c)][v] = bits << (2 - c);
    }
    for (uint32_t group = 0; group < 512; ++group) {
      uint32_t parts = 0;
      for (uint32_t j = 0; j < 3; ++j)
        for (int c = 0; c < 3; ++c) parts |= ((group >> (3 * j + 2 - uint32_t(c))) & 1) << (j + 8 * uint32_t(c));
      gather[group] = parts;
    }
  }
};

const KeyTables& Qz__KeyTables() {
  static const KeyTables tables;
  return tables;
}

inline uint32_t Qz__Key(const KeyTables& t, const uint8_t* p) {
  return t.spread[0][p[0]] | t.spread[1][p[1]] | t.spread[2][p[2]];
}

// The three steps of a key, red in byte 0, green in 1, blue in 2.
inline uint32_t Qz__Steps(const KeyTables& t, uint32_t key) {
  return t.gather[key & 511] | t.gather[(key >> 9) & 511] << 3 | t.gather[key >> 18] << 6;
}

// Where a pixel with channel c at 0 is counted among zeros[c]: the steps of
// the other two channels.
inline size_t Qz__ZeroSlot(int c, const uint8_t* p) {
  static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  return size_t(octreeStep(p[kOthers[c][0]])) << 8 | octreeStep(p[kOthers[c][1]]);
}

template <bool kShared, typename T>
inline void Qz__Add(T& counter) {
  if constexpr (kShared)
    std::atomic_ref<T>(counter).fetch_add(1, std::memory_order_relaxed);
  else
    ++counter;
}

// Counts one pixel's zero channels, the rare case of a count.
template <bool kShared>
inline void Qz__CountZeros(std::array<std::vector<uint64_t>, 3>& zeros, const uint8_t* p) {
  for (int c = 0; c < 3; ++c)
    if (p[c] == 0) Qz__Add<kShared>(zeros[size_t(c)][Qz__ZeroSlot(c, p)]);
}

// The program's worker threads when there is more than one of them, else null.
OctreeCells::StripRunner Qz__SharedWorkers() {
  const qzio::ProgramHooks hooks = qzio::InstalledProgramHooks();
  return hooks.workers && hooks.runStrips && hooks.workers() > 1 ? hooks.runStrips : nullptr;
}

// Runs job(0..count-1) on the workers when given (the job's writes are then
// atomic) and they take it, else on this thread. Memory that runs out in a
// strip, on whichever thread, is reported here once the strips are done.
void Qz__RunStrips(int32_t count, OctreeCells::StripRunner workers, const std::function<void(int32_t)>& job) {
  std::atomic<bool> outOfMemory{false};
  const std::function<void(int32_t)> guarded = [&](int32_t s) {
    if (outOfMemory.load(std::memory_order_relaxed)) return;
    try {
      job(s);
    } catch (const std::bad_alloc&) {
      outOfMemory.store(true, std::memory_order_relaxed);
    }
  };
  if (!workers || !workers(count, guarded))
    for (int32_t s = 0; s < count; ++s) guarded(s);
  if (outOfMemory.load()) throw std::bad_alloc();
}

struct FreeCells {
  void operator()(uint32_t* p) const { std::free(p); }
};

// Counts a pixel in its cell and marks the cell's block as reached.
template <bool kShared>
inline void Qz__CountCell(uint32_t* cells, uint8_t* reached, uint32_t key) {
  Qz__Add<kShared>(cells[key]);
  uint8_t& mark = reached[key >> kBlockBits];
  if constexpr (kShared) {
    std::atomic_ref<uint8_t> shared(mark);
    if (!shared.load(std::memory_order_relaxed)) shared.store(1, std::memory_order_relaxed);
  } else {
    mark = 1;
  }
}

}  // namespace

void OctreeCells::clear() {
  keys_ = {};
  counts_ = {};
  for (std::vector<uint64_t>& z : zeros_) z = {};
}

uint32_t OctreeCells::count(const RowFetch& fetch, uint32_t width, uint32_t height, uint64_t mostAtOnce) {
  clear();
  try {
    for (std::vector<uint64_t>& z : zeros_) z.assign(size_t{1} << 16, 0);
    bool fetched = true;
    if (uint64_t{width} * height < kSparsePixels)
      countSparse(fetch, width, height, fetched);
    else
      countDense(fetch, width, height, std::min(mostAtOnce, kMostAtOnce), fetched);
    if (!fetched) {
      clear();
      return kBadArguments;
    }
  } catch (const std::bad_alloc&) {
    clear();
    return kNoMemory;
  }
  return kOk;
}

void OctreeCells::countSparse(const RowFetch& fetch, uint32_t width, uint32_t height, bool& fetched) {
  const KeyTables& t = Qz__KeyTables();
  std::vector<uint32_t> keys(size_t{width} * height);
  std::vector<uint8_t> row(size_t{width} * 3);
  for (uint32_t y = 0; y < height; ++y) {
    if (!fetch(y, row.data())) {
      fetched = false;
      return;
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row.data() + size_t{x} * 3;
      keys[size_t{y} * width + x] = Qz__Key(t, p);
      Qz__CountZeros<false>(zeros_, p);
    }
  }
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size();) {
    size_t j = i + 1;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    keys_.push_back(keys[i]);
    counts_.push_back(j - i);
    i = j;
  }
}

void OctreeCells::countDense(const RowFetch& fetch, uint32_t width, uint32_t height, uint64_t mostAtOnce,
                             bool& fetched) {
  const KeyTables& t = Qz__KeyTables();
  std::unique_ptr<uint32_t[], FreeCells> cells(static_cast<uint32_t*>(std::calloc(kCells, sizeof(uint32_t))));
  if (!cells) throw std::bad_alloc();
  std::vector<uint8_t> reached(kBlocks);
  const StripRunner workers = Qz__SharedWorkers();
  std::atomic<bool> failed{false};
  // A picture larger than a cell can count is counted a chunk of rows at a
  // time, each chunk's cells merged into those before.
  const auto chunkRows = uint32_t(std::clamp<uint64_t>(mostAtOnce / width, 1, height));
  for (uint32_t top = 0, rows = 0; top < height; top += rows) {
    rows = std::min(chunkRows, height - top);
    const auto strips = int32_t((rows + kRowsPerStrip - 1) / kRowsPerStrip);
    auto countStrip = [&]<bool kShared>(int32_t s) {
      std::vector<uint8_t> row(size_t{width} * 3);
      const uint32_t first = top + uint32_t(s) * kRowsPerStrip;
      const uint32_t last = first + std::min(kRowsPerStrip, top + rows - first);
      for (uint32_t y = first; y < last && !failed.load(std::memory_order_relaxed); ++y) {
        if (!fetch(y, row.data())) {
          failed.store(true, std::memory_order_relaxed);
          return;
        }
        for (const uint8_t *p = row.data(), *end = p + row.size(); p != end; p += 3) {
          Qz__CountCell<kShared>(cells.get(), reached.data(), Qz__Key(t, p));
          if (!(p[0] && p[1] && p[2])) Qz__CountZeros<kShared>(zeros_, p);
        }
      }
    };
    if (workers)
      Qz__RunStrips(strips, workers, [&](int32_t s) { countStrip.template operator()<true>(s); });
    else
      Qz__RunStrips(strips, nullptr, [&](int32_t s) { countStrip.template operator()<false>(s); });
    if (failed.load()) {
      fetched = false;
      return;
    }
    readOut(cells.get(), reached.data(), workers);
  }
}

// The table's cells that hold pixels, read a range of blocks at a time on
// the workers and left at 0 (their blocks unmarked) for the next chunk,
// added to those read before.
void OctreeCells::readOut(uint32_t* cells, uint8_t* reached, StripRunner workers) {
  std::vector<std::vector<uint32_t>> rangeKeys(kScanRanges);
  std::vector<std::vector<uint64_t>> rangeCounts(kScanRanges);
  Qz__RunStrips(int32_t(kScanRanges), workers, [&](int32_t r) {
    const size_t firstBlock = kBlocks / kScanRanges * size_t(r), lastBlock = firstBlock + kBlocks / kScanRanges;
    for (size_t block = firstBlock; block < lastBlock; ++block) {
      if (!reached[block]) continue;
      reached[block] = 0;
      for (size_t key = block << kBlockBits, end = key + (size_t{1} << kBlockBits); key < end; ++key) {
        if (!cells[key]) continue;
        rangeKeys[size_t(r)].push_back(uint32_t(key));
        rangeCounts[size_t(r)].push_back(cells[key]);
        cells[key] = 0;
      }
    }
  });
  std::vector<uint32_t> keys;
  std::vector<uint64_t> counts;
  for (uint32_t r = 0; r < kScanRanges; ++r) {
    keys.insert(keys.end(), rangeKeys[r].begin(), rangeKeys[r].end());
    counts.insert(counts.end(), rangeCounts[r].begin(), rangeCounts[r].end());
  }
  if (keys_.empty()) {
    keys_ = std::move(keys);
    counts_ = std::move(counts);
    return;
  }
  std::vector<uint32_t> mergedKeys;
  std::vector<uint64_t> mergedCounts;
  size_t a = 0, b = 0;
  while (a < keys_.size() || b < keys.size()) {
    if (b == keys.size() || (a < keys_.size() && keys_[a] < keys[b])) {
      mergedKeys.push_back(keys_[a]), mergedCounts.push_back(counts_[a++]);
    } else if (a == keys_.size() || keys[b] < keys_[a]) {
      mergedKeys.push_back(keys[b]), mergedCounts.push_back(counts[b++]);
    } else {
      mergedKeys.push_back(keys[b]), mergedCounts.push_back(counts_[a++] + counts[b++]);
    }
  }
  keys_ = std::move(mergedKeys);
  counts_ = std::move(mergedCounts);
}

uint64_t OctreeCells::channelSum(int channel, size_t first, size_t last) const {
  const KeyTables& t = Qz__KeyTables();
  static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  const uint32_t shift = 8 * uint32_t(channel);
  uint64_t sum = 0;
  for (size_t i = first; i < last; ++i) {
    const uint32_t steps = Qz__Steps(t, keys_[i]);
    const uint32_t step = (steps >> shift) & 0xFF;
    // Every pixel of the cell is step + 1, but for those at 0 in the first cell.
    sum += counts_[i] * (step + 1);
    if (step == 0) {
      const size_t slot = size_t((steps >> (8 * kOthers[channel][0])) & 0xFF) << 8 |
                          ((steps >> (8 * kOthers[channel][1])) & 0xFF);
      sum -= zeros_[size_t(channel)][slot];
    }
  }
  return sum;
}

}  // namespace qz::codec
