// The nearest colour of a reduced octree: a colour follows its own path down
// the tree as far as the tree goes, and the answer is the colour nearest to
// it (squared distance) among those of the subtree of that last node's
// parent, or of the whole tree when the path stops at the root; the lowest
// index wins a tie.
//
// Colours are numbered children first (0 to 7, then the node), so the
// colours of any subtree are one run of indices: a search is the smallest
// distance over a run, with no walk of the subtree.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/qz_export.h"
#include "qzio/nearest_run.h"

namespace qz::codec {

class QZ_EXPORT NearestColour {
 public:
  // A tree of the root alone and no colours: every colour answers 0.
  NearestColour() { clear(); }
  void clear();

  // Adds a node below `parent` (the root is node 0) as its child number
  // `child`; answers its number. Nodes are added parents first.
  int32_t addNode(int32_t parent, uint32_t child);
  // The colours of the node's subtree are indices first to last - 1.
  void setColours(int32_t node, uint32_t first, uint32_t last);
  // Ends the tree with its colourmap, entries red | green << 8 | blue << 16.
  void finish(const uint32_t* colours, uint32_t count);

  uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) const;

 private:
  struct Node {
    std::array<int32_t, 8> children{-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t parent = -1;
    uint32_t level = 0;
    uint32_t first = 0, last = 0;
  };
  // The levels a path takes through the table of where it gets to.
  static constexpr uint32_t kTableLevels = 4;

  // The last node on the path of a colour of these steps, from `at` down,
  // reading the steps' bits below `bit`.
  int32_t walk(int32_t at, uint32_t bit, uint32_t red, uint32_t green, uint32_t blue) const;

  std::vector<Node> nodes_;
  // The node a path reaches in the first levels, by the steps' top bits.
  std::array<int32_t, 1u << (3 * kTableLevels)> reached_{};
  SearchColours colours_;
  NearestInRun nearestInRun_ = nearestInRun();
};

}  // namespace qz::codec
