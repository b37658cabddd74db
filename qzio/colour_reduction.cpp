// Octree colour reduction. Every pixel walks the tree to the depth log2(n);
// while there are more colours than n, the nodes fewest pixels passed
// through are merged into their parents, the least-visited first; each node
// left with pixels ending in it becomes the mean of those pixels.
//
// A pixel's path is fixed by its cell at the deepest level (octree_cells.h),
// so the tree is built from the cells' counts, level by level, each level's
// nodes in key order. Pruning then needs no walks: a node has at least as
// many pixels as any child, so pruning up to a threshold t keeps exactly the
// nodes with more than t pixels (and the root), and one round after another
// raises t to the smallest count left until at most n nodes hold pixels.
// Those nodes are the kept ones at the deepest level and every kept node
// with a pruned child; their number only falls as t rises, so the t the
// rounds stop at is the smallest count at which it is n or fewer, found by
// halving.
#include "qzio/colour_reduction.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <vector>

namespace qz::codec {

// The tree's nodes level by level (level 0 the root), each level in key order.
struct ColourReduction::Levels {
  struct Level {
    std::vector<uint32_t> keys;
    std::vector<uint64_t> passed;    // pixels through the node
    std::vector<uint64_t> smallest;  // the fewest pixels through any child
    // Node i's children are next-level nodes first[i] to first[i + 1] - 1; at
    // the deepest level, its cells.
    std::vector<uint32_t> first;
  };
  std::vector<Level> levels;

  Levels(const OctreeCells& cells, uint32_t depth) : levels(depth + 1) {
    const uint32_t shift = 3 * (8 - depth);
    Level& deepest = levels[depth];
    for (size_t i = 0; i < cells.keys().size(); ++i) {
      const uint32_t key = cells.keys()[i] >> shift;
      if (deepest.keys.empty() || deepest.keys.back() != key) {
        deepest.keys.push_back(key);
        deepest.passed.push_back(0);
        deepest.first.push_back(uint32_t(i));
      }
      deepest.passed.back() += cells.counts()[i];
    }
    deepest.first.push_back(uint32_t(cells.keys().size()));
    for (uint32_t k = depth; k-- > 0;) {
      const Level& below = levels[k + 1];
      Level& level = levels[k];
      for (size_t j = 0; j < below.keys.size(); ++j) {
        const uint32_t key = below.keys[j] >> 3;
        if (level.keys.empty() || level.keys.back() != key) {
          level.keys.push_back(key);
          level.passed.push_back(0);
          level.smallest.push_back(std::numeric_limits<uint64_t>::max());
          level.first.push_back(uint32_t(j));
        }
        level.passed.back() += below.passed[j];
        level.smallest.back() = std::min(level.smallest.back(), below.passed[j]);
      }
      level.first.push_back(uint32_t(below.keys.size()));
    }
  }

  // The first cell of node i at level k (i may be one past the last node).
  uint32_t firstCell(uint32_t k, uint32_t i) const {
    for (; k + 1 < levels.size(); ++k) i = levels[k].first[i];
    return levels[k].first[i];
  }

  // The pruning threshold the rounds end at with at most `limit` colours.
  uint64_t threshold(uint32_t limit) const {
    const auto depth = uint32_t(levels.size() - 1);
    const Level& deepest = levels[depth];
    if (deepest.keys.size() <= limit) return 0;
    // Nodes that hold pixels at a threshold: a deepest one kept while its
    // count is above it, another from its smallest child's count up to its
    // own, the root from its smallest child's count on. The deepest nodes
    // alone are more than `limit` below the (limit + 1)th largest count, so
    // no node whose count is at most that ever counts.
    std::vector<uint64_t> counts = deepest.passed;
    std::nth_element(counts.begin(), counts.begin() + limit, counts.end(), std::greater<>());
    const uint64_t low = counts[limit];
    struct Span {
      uint64_t from, to;
    };
    std::vector<Span> spans;
    for (uint64_t passed : deepest.passed)
      if (passed > low) spans.push_back({0, passed});
    for (uint32_t k = 1; k < depth; ++k)
      for (size_t i = 0; i < levels[k].keys.size(); ++i)
        if (levels[k].passed[i] > low) spans.push_back({levels[k].smallest[i], levels[k].passed[i]});
    spans.push_back({levels[0].smallest[0], std::numeric_limits<uint64_t>::max()});
    auto colours = [&](uint64_t t) {
      size_t n = 0;
      for (const Span& s : spans) n += s.from <= t && t < s.to;
      return n;
    };
    uint64_t lo = low, hi = levels[0].passed[0];
    while (lo < hi) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (colours(mid) <= limit)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
};

uint32_t ColourReduction::build(const RowFetch& fetch, uint32_t width, uint32_t height, uint32_t n) {
  const uint32_t limit = std::clamp<uint32_t>(n, 1, 256);
  // The deepest level whose octants number at most n: none for n = 1, so no
  // pixel ends anywhere and no colour is made.
  uint32_t depth = 0;
  while (depth < 8 && (2u << depth) <= limit) ++depth;
  count_ = 0;
  colourmap_.fill(0);
  search_.clear();
  restartDither();
  try {
    OctreeCells cells;
    const uint32_t counted = cells.count(fetch, width, height);
    if (counted != kOk) return counted;
    if (depth > 0 && !cells.keys().empty()) makeColours(cells, depth, limit);
  } catch (const std::bad_alloc&) {
    count_ = 0;
    colourmap_.fill(0);
    search_.clear();
    return kNoMemory;
  }
  return kOk;
}

uint32_t ColourReduction::build(const uint8_t* rgb, uint32_t width, uint32_t height, uint32_t n) {
  const size_t rowBytes = size_t{width} * 3;
  return build(
      [rgb, rowBytes](uint32_t y, uint8_t* row) {
        std::copy_n(rgb + size_t{y} * rowBytes, rowBytes, row);
        return true;
      },
      width, height, n);
}

// The kept tree, walked children first: a node's pixels are its own cells'
// (at the deepest level) and its pruned children's; a node holding pixels
// gets the next colour, their mean rounded half up.
void ColourReduction::makeColours(const OctreeCells& cells, uint32_t depth, uint32_t limit) {
  const Levels tree(cells, depth);
  const uint64_t threshold = tree.threshold(limit);
  auto addCells = [&](uint64_t sums[3], uint32_t k, uint32_t i) {
    const uint32_t first = tree.firstCell(k, i), last = tree.firstCell(k, i + 1);
    for (int c = 0; c < 3; ++c) sums[c] += cells.channelSum(c, first, last);
  };
  std::function<void(uint32_t, uint32_t, int32_t)> visit = [&](uint32_t k, uint32_t i, int32_t node) {
    const uint32_t firstColour = count_;
    uint64_t ended = 0, sums[3] = {0, 0, 0};
    const Levels::Level& level = tree.levels[k];
    if (k == depth) {
      ended = level.passed[i];
      addCells(sums, k, i);
    } else {
      const Levels::Level& below = tree.levels[k + 1];
      for (uint32_t j = level.first[i]; j < level.first[i + 1]; ++j) {
        if (below.passed[j] > threshold) {
          visit(k + 1, j, search_.addNode(node, below.keys[j] & 7));
        } else {
          ended += below.passed[j];
          addCells(sums, k + 1, j);
        }
      }
    }
    if (ended && count_ < 256) {
      uint32_t colour = 0;
      for (int c = 0; c < 3; ++c) colour |= uint32_t((sums[c] + ended / 2) / ended) << (8 * c);
      colourmap_[count_++] = colour;
    }
    search_.setColours(node, firstColour, count_);
  };
  visit(0, 0, 0);
  search_.finish(colourmap_.data(), count_);
}

void ColourReduction::restartDither() {
  error_[0] = error_[1] = error_[2] = 0;
  leftToRight_ = true;
}

void ColourReduction::mapRow(const uint8_t* rgb, uint32_t width, uint32_t strength, uint8_t* indices) {
  const int32_t s = int32_t(std::min<uint32_t>(strength, 100));
  const bool forward = leftToRight_;
  leftToRight_ = !leftToRight_;
  for (uint32_t step = 0; step < width; ++step) {
    const uint32_t x = forward ? step : width - 1 - step;
    const uint8_t* in = rgb + size_t{x} * 3;
    uint8_t adjusted[3];
    for (int c = 0; c < 3; ++c) adjusted[c] = uint8_t(std::clamp(in[c] - error_[c], 0, 255));
    const uint8_t i = search_.nearest(adjusted[0], adjusted[1], adjusted[2]);
    const uint32_t colour = colourmap_[i];
    for (int c = 0; c < 3; ++c) {
      const int32_t mapped = int32_t((colour >> (8 * c)) & 0xFF);
      error_[c] = ((error_[c] * 70) / 100 + (mapped - in[c])) * s / 100;
    }
    indices[x] = i;
  }
}

}  // namespace qz::codec
