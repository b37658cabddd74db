// Nearest-colour search: a colour's path is looked up for its first levels
// and walked for the rest, then the colours of the subtree searched are one
// run of indices for the run search (nearest_run.h).
#include "qzio/nearest_colour.h"

#include "qzio/octree_cells.h"

namespace qz::codec {

void NearestColour::clear() {
  nodes_.assign(1, Node{});
  reached_.fill(0);
  colours_.set(nullptr, 0);
}

int32_t NearestColour::addNode(int32_t parent, uint32_t child) {
  const auto made = int32_t(nodes_.size());
  Node node;
  node.parent = parent;
  node.level = nodes_[size_t(parent)].level + 1;
  nodes_.push_back(node);
  nodes_[size_t(parent)].children[child] = made;
  return made;
}

void NearestColour::setColours(int32_t node, uint32_t first, uint32_t last) {
  nodes_[size_t(node)].first = first;
  nodes_[size_t(node)].last = last;
}

void NearestColour::finish(const uint32_t* colours, uint32_t count) {
  colours_.set(colours, count);
  constexpr uint32_t kTopBits = kTableLevels;
  for (uint32_t top = 0; top < reached_.size(); ++top) {
    const uint32_t red = top >> (2 * kTopBits), green = (top >> kTopBits) & 15, blue = top & 15;
    reached_[top] = walk(0, kTopBits, red, green, blue);
  }
}

int32_t NearestColour::walk(int32_t at, uint32_t bit, uint32_t red, uint32_t green, uint32_t blue) const {
  while (bit-- > 0) {
    const uint32_t child = ((red >> bit) & 1) << 2 | ((green >> bit) & 1) << 1 | ((blue >> bit) & 1);
    const int32_t next = nodes_[size_t(at)].children[child];
    if (next < 0) break;
    at = next;
  }
  return at;
}

uint8_t NearestColour::nearest(uint8_t r, uint8_t g, uint8_t b) const {
  const uint32_t red = octreeStep(r), green = octreeStep(g), blue = octreeStep(b);
  constexpr uint32_t kLowBits = 8 - kTableLevels;
  int32_t at = reached_[(red >> kLowBits) << (2 * kTableLevels) | (green >> kLowBits) << kTableLevels |
                        (blue >> kLowBits)];
  // A path that went through every level of the table goes on below it.
  if (nodes_[size_t(at)].level == kTableLevels) {
    constexpr uint32_t kLow = (1u << kLowBits) - 1;
    at = walk(at, kLowBits, red & kLow, green & kLow, blue & kLow);
  }
  const Node& from = nodes_[size_t(at ? nodes_[size_t(at)].parent : 0)];
  if (from.first == from.last) return 0;  // a tree without colours
  return nearestInRun_(colours_, from.first, from.last, r, g, b);
}

}  // namespace qz::codec
