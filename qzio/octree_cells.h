// A picture's pixels counted in the colour octree's finest cells.
//
// The octree halves each channel at the centre of its cube, and a value
// goes up when it is greater than the centre: the root splits at 128, its
// children at 64 and 192, down to the odd centres of the seventh level. So
// the cube a value lands in at level k is step(v) >> (8 - k), where step(v)
// is v - 1 (0 for 0): at the finest level 0 and 1 share a cell and every
// other value has its own. A cell's key interleaves the steps of red, green
// and blue a bit at a time from the top (red highest), so the first three
// bits are the child number at the root, the next three at the level below,
// and keys in ascending order walk the tree children first, 0 to 7.
//
// Counting is the one pass over the whole picture: a large picture is
// counted in a table of every cell, shared out in strips over the worker
// pool; a small one by sorting its keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/qz_export.h"

namespace qz::codec {

// The step of a channel value: its cell at the finest level.
inline constexpr uint32_t octreeStep(uint32_t value) { return value ? value - 1 : 0; }

class QZ_EXPORT OctreeCells {
 public:
  // Fills `rgb` with row y as R, G, B; called from several threads at once
  // for a large picture. False when the row cannot be had.
  using RowFetch = std::function<bool(uint32_t y, uint8_t* rgb)>;
  // Runs strips on the program's worker threads (qzio_program.h).
  using StripRunner = bool (*)(int32_t count, const std::function<void(int32_t)>& job);

  // The most pixels the table counts before its cells are read out: a
  // 32-bit cell then never overflows.
  static constexpr uint64_t kMostAtOnce = 0xFFFFFFFF;

  // Counts the picture's pixels; 1, 2 no memory, 6 a row could not be had.
  // A large picture is counted in the table at most mostAtOnce pixels (whole
  // rows, at least one) at a time.
  uint32_t count(const RowFetch& fetch, uint32_t width, uint32_t height, uint64_t mostAtOnce = kMostAtOnce);

  // The cells that hold pixels, keys ascending, with their pixel counts.
  const std::vector<uint32_t>& keys() const { return keys_; }
  const std::vector<uint64_t>& counts() const { return counts_; }
  // The channel's sum (0 red, 1 green, 2 blue) over the pixels of cells
  // first to last - 1.
  uint64_t channelSum(int channel, size_t first, size_t last) const;
  // Drops the counts and their memory.
  void clear();

 private:
  void countDense(const RowFetch& fetch, uint32_t width, uint32_t height, uint64_t mostAtOnce, bool& fetched);
  void readOut(uint32_t* cells, uint8_t* reached, StripRunner workers);
  void countSparse(const RowFetch& fetch, uint32_t width, uint32_t height, bool& fetched);

  std::vector<uint32_t> keys_;
  std::vector<uint64_t> counts_;
  // Pixels whose channel c is 0 (not 1), by the steps of the other two
  // channels: all a cell's sum needs beyond its count and key.
  std::array<std::vector<uint64_t>, 3> zeros_;
};

}  // namespace qz::codec
