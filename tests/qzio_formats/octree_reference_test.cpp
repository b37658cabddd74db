// The colour reduction against a literal octree built here: every pixel walks
// from the root making the nodes it needs, pruning repeats whole walks of the
// tree with a rising threshold, colours are numbered children first and a
// search compares every colour of the searched subtree in that order. The
// library builds the same tree from counted cells and searches runs of
// colours four at a time: it must make the same colourmap and give the same
// answers, on pictures small and large, counted at once or in chunks, on one
// worker and on eight.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <random>

#include "image/strip_pool.h"
#include "qzio/colour_reduction.h"
#include "qzio/nearest_run.h"
#include "qzio/octree_cells.h"

namespace {

using namespace qz::codec;
using Rgb = std::vector<uint8_t>;

class LiteralOctree {
 public:
  LiteralOctree(const Rgb& rgb, uint32_t n) {
    const uint32_t limit = std::clamp<uint32_t>(n, 1, 256);
    while (depth_ < 8 && (2u << depth_) <= limit) ++depth_;
    root_.passed = rgb.size() / 3;
    for (size_t i = 0; i < rgb.size(); i += 3) add(&rgb[i]);
    uint64_t threshold = 0;
    while (leaves_ > limit) {
      next_ = UINT64_MAX;
      leaves_ = 0;
      prune(root_, threshold);
      threshold = next_;
    }
    number(root_);
  }

  std::vector<uint32_t> colourmap;

  uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) const {
    const Node* at = &root_;
    while (const Node* next = at->children[childOf(*at, r, g, b)].get()) at = next;
    uint32_t best = UINT32_MAX;
    uint8_t index = 0;
    search(at->parent ? *at->parent : root_, r, g, b, best, index);
    return index;
  }

 private:
  struct Node {
    Node* parent = nullptr;
    std::array<std::unique_ptr<Node>, 8> children;
    uint64_t passed = 0, ended = 0, sums[3] = {0, 0, 0};
    uint32_t index = 0;
    int centre[3] = {128, 128, 128};
    int halfEdge = 128;
  };

  static int childOf(const Node& node, int r, int g, int b) {
    return (r > node.centre[0] ? 4 : 0) | (g > node.centre[1] ? 2 : 0) | (b > node.centre[2] ? 1 : 0);
  }

  void add(const uint8_t* p) {
    Node* at = &root_;
    for (uint32_t level = 1; level <= depth_; ++level) {
      const int child = childOf(*at, p[0], p[1], p[2]);
      if (!at->children[size_t(child)]) {
        auto made = std::make_unique<Node>();
        made->parent = at;
        made->halfEdge = at->halfEdge / 2;
        for (int c = 0; c < 3; ++c) made->centre[c] = at->centre[c] + ((child & (4 >> c)) ? 1 : -1) * made->halfEdge;
        at->children[size_t(child)] = std::move(made);
        if (level == depth_) ++leaves_;
      }
      at = at->children[size_t(child)].get();
      ++at->passed;
      if (level == depth_) {
        ++at->ended;
        for (int c = 0; c < 3; ++c) at->sums[c] += p[c];
      }
    }
  }

  void prune(Node& node, uint64_t threshold) {
    for (std::unique_ptr<Node>& child : node.children) {
      if (!child) continue;
      prune(*child, threshold);
      if (child->passed <= threshold) {
        for (int c = 0; c < 3; ++c) node.sums[c] += child->sums[c];
        node.ended += child->ended;
        child.reset();
      }
    }
    if (node.parent && node.passed <= threshold) return;
    if (node.ended) ++leaves_;
    next_ = std::min(next_, node.passed);
  }

  void number(Node& node) {
    for (std::unique_ptr<Node>& child : node.children)
      if (child) number(*child);
    if (!node.ended) return;
    node.index = uint32_t(colourmap.size());
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) colour |= uint32_t((node.sums[c] + node.ended / 2) / node.ended) << (8 * c);
    colourmap.push_back(colour);
  }

  void search(const Node& node, int r, int g, int b, uint32_t& best, uint8_t& index) const {
    for (const std::unique_ptr<Node>& child : node.children)
      if (child) search(*child, r, g, b, best, index);
    if (!node.ended) return;
    const uint32_t colour = colourmap[node.index];
    const int dr = int(colour & 0xFF) - r, dg = int(colour >> 8 & 0xFF) - g, db = int(colour >> 16) - b;
    const auto distance = uint32_t(dr * dr + dg * dg + db * db);
    if (distance < best) best = distance, index = uint8_t(node.index);
  }

  Node root_;
  uint32_t depth_ = 0, leaves_ = 0;
  uint64_t next_ = 0;
};

// Pictures of several kinds: noise over the whole cube, a few clusters
// (equal counts, so pruning meets ties), a dark one with 0s and 1s, and a
// single colour.
Rgb picture(int kind, uint32_t pixels, uint32_t seed) {
  std::mt19937 random(seed);
  Rgb rgb(size_t{pixels} * 3);
  for (uint32_t i = 0; i < pixels; ++i)
    for (uint32_t c = 0; c < 3; ++c) {
      uint8_t& v = rgb[size_t{i} * 3 + c];
      switch (kind) {
        case 0: v = uint8_t(random()); break;
        case 1: v = uint8_t((i % 12) * 21 + (c == 1 ? 7 : 0) + random() % 3); break;
        case 2: v = uint8_t(random() % 5 == 0 ? random() % 256 : random() % 3); break;
        default: v = uint8_t(90 + 40 * c); break;
      }
    }
  return rgb;
}

class ThreadsOfThePool : public ::testing::Test {
 protected:
  void TearDown() override { Qz__SetCompositorWorkers(0); }
};

TEST_F(ThreadsOfThePool, ReductionMatchesTheLiteralTree) {
  struct Case {
    int kind;
    uint32_t pixels;
    std::vector<uint32_t> counts;
  } cases[] = {
      {0, 4000, {2, 3, 5, 8, 16, 31, 64, 100, 129, 255, 256}},
      {1, 3000, {2, 4, 7, 9, 12, 13, 256}},
      {2, 5000, {2, 6, 16, 200, 256}},
      {3, 10, {1, 2, 256}},
      // Past the size the cells are sorted at: counted in the table.
      {1, 300000, {256, 9}},
      {3, 300000, {2}},
  };
  for (int32_t workers : {1, 8}) {
    Qz__SetCompositorWorkers(workers);
    for (const Case& c : cases)
      for (uint32_t n : c.counts) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.pixels) + " pixels, n " +
                     std::to_string(n) + ", " + std::to_string(workers) + " workers");
        const Rgb rgb = picture(c.kind, c.pixels, n);
        const LiteralOctree literal(rgb, n);
        ColourReduction reduction;
        ASSERT_EQ(reduction.build(rgb.data(), c.pixels, 1, n), kOk);
        ASSERT_EQ(reduction.colourCount(), literal.colourmap.size());
        for (uint32_t i = 0; i < reduction.colourCount(); ++i) ASSERT_EQ(reduction.colourmap()[i], literal.colourmap[i]) << i;
        // Every colour of a coarse grid through the cube, and its neighbours
        // one step up and down, where the cells' edges fall.
        for (int r = 0; r < 256; r += 17)
          for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 51)
              for (int d : {-1, 0, 1}) {
                const auto at = [d](int v) { return uint8_t(std::clamp(v + d, 0, 255)); };
                ASSERT_EQ(reduction.nearest(at(r), at(g), at(b)), literal.nearest(at(r), at(g), at(b)))
                    << r << " " << g << " " << b << " " << d;
              }
        for (size_t i = 0; i < std::min<size_t>(rgb.size(), 3000); i += 3)
          ASSERT_EQ(reduction.nearest(rgb[i], rgb[i + 1], rgb[i + 2]), literal.nearest(rgb[i], rgb[i + 1], rgb[i + 2]));
      }
  }
}

TEST_F(ThreadsOfThePool, CellsCountedEveryWayAgree) {
  struct Case {
    const char* name;
    uint32_t width, height;
    uint64_t mostAtOnce;
  } cases[] = {
      {"sorted", 301, 200, OctreeCells::kMostAtOnce},
      {"in the table", 701, 400, OctreeCells::kMostAtOnce},
      {"in the table, chunks of 150 rows and part of another", 701, 400, 701 * 150 + 300},
      {"in the table, a row at a time", 26000, 11, 10},
  };
  for (const Case& c : cases) {
    const Rgb rgb = picture(2, c.width * c.height, 5);
    // The cells as the keys say: the steps interleaved a bit at a time.
    std::map<uint32_t, std::array<uint64_t, 4>> expected;  // count, red, green and blue sums
    for (size_t i = 0; i < rgb.size(); i += 3) {
      uint32_t key = 0;
      for (int bit = 7; bit >= 0; --bit)
        for (int ch = 0; ch < 3; ++ch) key = key << 1 | ((octreeStep(rgb[i + size_t(ch)]) >> bit) & 1);
      auto& cell = expected[key];
      ++cell[0];
      for (int ch = 0; ch < 3; ++ch) cell[size_t(ch) + 1] += rgb[i + size_t(ch)];
    }
    for (int32_t workers : {1, 8}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " workers");
      Qz__SetCompositorWorkers(workers);
      OctreeCells cells;
      const uint32_t width = c.width;
      ASSERT_EQ(cells.count(
                    [&](uint32_t y, uint8_t* row) {
                      std::copy_n(rgb.data() + size_t{y} * width * 3, size_t{width} * 3, row);
                      return true;
                    },
                    c.width, c.height, c.mostAtOnce),
                kOk);
      ASSERT_EQ(cells.keys().size(), expected.size());
      size_t i = 0;
      for (const auto& [key, cell] : expected) {
        ASSERT_EQ(cells.keys()[i], key);
        ASSERT_EQ(cells.counts()[i], cell[0]);
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(cells.channelSum(ch, i, i + 1), cell[size_t(ch) + 1]);
        ++i;
      }
    }
  }
}

// The SSE2 search against the scalar one: runs of every length up to 20 at
// every start, whole maps, colours repeated (ties) and the cube's corners.
TEST(NearestRun, FormsGiveTheSameAnswers) {
  const NearestInRun sse2 = nearestInRunSse2();
  if (!sse2) GTEST_SKIP() << "no SSE2 form in this build";
  std::mt19937 random(9);
  for (int map = 0; map < 6; ++map) {
    std::array<uint32_t, 256> entries{};
    for (uint32_t& e : entries) e = map < 3 ? random() & 0xFFFFFF : (random() % 4) * 0x555555;
    entries[0] = 0, entries[255] = 0xFFFFFF;
    SearchColours colours;
    colours.set(entries.data(), 256);
    std::vector<std::array<uint8_t, 3>> queries = {{0, 0, 0}, {255, 255, 255}, {0, 255, 0}, {128, 128, 128}};
    for (int q = 0; q < 60; ++q) queries.push_back({uint8_t(random()), uint8_t(random()), uint8_t(random())});
    for (const auto& [r, g, b] : queries) {
      for (uint32_t first = 0; first < 256; ++first)
        for (uint32_t last = first + 1; last <= std::min(256u, first + 20); ++last)
          ASSERT_EQ(sse2(colours, first, last, r, g, b), nearestInRunScalar(colours, first, last, r, g, b))
              << first << " " << last;
      ASSERT_EQ(sse2(colours, 0, 256, r, g, b), nearestInRunScalar(colours, 0, 256, r, g, b));
    }
  }
}

}  // namespace
