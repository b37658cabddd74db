// The point modes' row kernels: the vector form on every vector unit it is
// built for that the processor has gives the scalar reference's bytes for
// every value at every setting, and on random rows of awkward widths with
// every tail length; the reference keeps the extremes its modes promise.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "modes/point_kernels.h"
#include "support/each_vector_target.h"

namespace {

using qz::modes::PointKernels;

// The vector form for each vector unit, as the chooser hands it out with
// dispatch pinned to that unit.
std::vector<const PointKernels*> VectorForms() {
  std::vector<const PointKernels*> forms;
  qztest::forEachVectorTarget([&](const char* target) {
    forms.push_back(&qz::modes::pointKernels());
    EXPECT_STREQ(forms.back()->name, target) << "the chooser does not follow the dispatch";
  });
  return forms;
}

// Every byte value, twice over at an odd offset, so main loops and tails see each.
std::vector<uint8_t> EveryValue() {
  std::vector<uint8_t> row;
  for (int i = 0; i < 256 * 2 + 13; ++i) row.push_back(uint8_t(i * 7 + i / 256));
  return row;
}

TEST(PointKernels, EveryValueAtEverySetting) {
  const PointKernels& scalar = qz::modes::scalarPointKernels();
  const std::vector<uint8_t> src = EveryValue();
  const auto n = int32_t(src.size());
  for (int32_t setting = 0; setting <= 256; ++setting) {
    SCOPED_TRACE(setting);
    std::vector<uint8_t> inverted(src.size()), levels(src.size());
    if (setting < 256) scalar.invertFrom(src.data(), inverted.data(), n, setting);
    scalar.twoLevels(src.data(), levels.data(), n, setting, 17, 230);
    for (const PointKernels* form : VectorForms()) {
      std::vector<uint8_t> out(src.size(), 0x5A);
      if (setting < 256) {
        form->invertFrom(src.data(), out.data(), n, setting);
        ASSERT_EQ(out, inverted) << form->name;
      }
      form->twoLevels(src.data(), out.data(), n, setting, 17, 230);
      ASSERT_EQ(out, levels) << form->name;
    }
  }
  // The extremes: 0 inverts everything; a level of 256 gives every value the low one.
  std::vector<uint8_t> out(src.size());
  scalar.invertFrom(src.data(), out.data(), n, 0);
  for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(out[i], 255 - src[i]);
  scalar.twoLevels(src.data(), out.data(), n, 256, 17, 230);
  for (uint8_t v : out) ASSERT_EQ(v, 17);
}

TEST(PointKernels, RandomRowsOfEveryTail) {
  const PointKernels& scalar = qz::modes::scalarPointKernels();
  std::mt19937 random(3);
  for (int32_t width : {0, 1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1031}) {
    for (int32_t tail = 0; tail < 32; ++tail) {
      SCOPED_TRACE(testing::Message() << width << " + " << tail);
      const auto n = size_t(width + tail);
      std::vector<uint8_t> src[3];
      for (auto& plane : src)
        for (size_t i = 0; i < n; ++i) plane.push_back(uint8_t(random()));
      const int32_t threshold = int32_t(random() % 256), level = int32_t(random() % 257);
      const auto low = uint8_t(random()), high = uint8_t(random());
      const uint8_t* const in[3] = {src[0].data(), src[1].data(), src[2].data()};
      auto run = [&](const PointKernels& k) {
        std::vector<std::vector<uint8_t>> out(5, std::vector<uint8_t>(n, 0x5A));
        k.invertFrom(in[0], out[0].data(), int32_t(n), threshold);
        k.twoLevels(in[1], out[1].data(), int32_t(n), level, low, high);
        uint8_t* const sums[3] = {out[2].data(), out[3].data(), out[4].data()};
        k.sumTwoLevels(in, sums, int32_t(n), level, low, high);
        return out;
      };
      const auto expected = run(scalar);
      for (const PointKernels* form : VectorForms()) EXPECT_EQ(run(*form), expected) << form->name;
    }
  }
}

// The channel sum against three times the level at its edges: sums of 0 to
// 765 at every level, the sum just below and at the limit among them.
TEST(PointKernels, SumsAtEveryLevel) {
  std::vector<uint8_t> r, g, b;
  for (int sum = 0; sum <= 765; ++sum) {
    r.push_back(uint8_t(std::min(sum, 255)));
    g.push_back(uint8_t(std::min(std::max(sum - 255, 0), 255)));
    b.push_back(uint8_t(std::max(sum - 510, 0)));
  }
  const auto n = int32_t(r.size());
  const uint8_t* const in[3] = {r.data(), g.data(), b.data()};
  for (int32_t level = 0; level <= 256; ++level) {
    SCOPED_TRACE(level);
    std::vector<std::vector<uint8_t>> expected(3, std::vector<uint8_t>(r.size()));
    uint8_t* const out[3] = {expected[0].data(), expected[1].data(), expected[2].data()};
    qz::modes::scalarPointKernels().sumTwoLevels(in, out, n, level, 3, 250);
    for (int sum = 0; sum <= 765; ++sum)
      ASSERT_EQ(expected[0][size_t(sum)], sum < 3 * level ? 3 : 250) << "sum " << sum;
    for (const PointKernels* form : VectorForms()) {
      std::vector<std::vector<uint8_t>> got(3, std::vector<uint8_t>(r.size()));
      uint8_t* const to[3] = {got[0].data(), got[1].data(), got[2].data()};
      form->sumTwoLevels(in, to, n, level, 3, 250);
      ASSERT_EQ(got, expected) << form->name;
    }
  }
}

}  // namespace
