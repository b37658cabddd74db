// The neighbourhood kernels' vector forms, on every target this build
// compiles and the processor has, against their scalar references on random
// rows of awkward widths (none, one, either side of one and two vectors of
// the widest unit, every tail length 0-15 after whole vectors, a long odd row),
// on saturated rows and (for the extremes) on slowly wandering rows whose
// extremes move with the window, and the exactness of the multiply-and-shift
// divisions over every numerator they are made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "modes/neighbour_kernels.h"
#include "support/each_vector_target.h"

namespace {

using qz::modes::NeighbourKernels;

// The vector forms the modes render with, one for each target in turn.
std::vector<const NeighbourKernels*> VectorForms() {
  std::vector<const NeighbourKernels*> forms;
  qztest::forEachVectorTarget([&](const char*) {
    if (&qz::modes::neighbourKernels() != &qz::modes::scalarNeighbourKernels()) forms.push_back(&qz::modes::neighbourKernels());
  });
  return forms;
}

std::vector<int32_t> Widths() {
  std::vector<int32_t> widths = {0, 1, 7, 15, 16, 17, 31, 32, 33, 63, 65, 127, 129, 1031};
  for (int32_t tail = 0; tail < 16; ++tail) widths.push_back(64 + tail);
  return widths;
}

// A row of random samples, or of 255 (every sum at its largest) when `full`.
std::vector<uint8_t> Row(std::mt19937& random, size_t length, bool full) {
  std::vector<uint8_t> row(length);
  for (uint8_t& v : row) v = full ? 255 : uint8_t(random());
  return row;
}

// The modes render with the target the dispatch is pinned to (the scalar
// references under the one-lane fallback), and with a vector unit's again
// once unpinned.
TEST(NeighbourKernels, TheFormsFollowTheChosenTarget) {
  int32_t vectorTargets = 0;
  qztest::forEachVectorTarget([&](const char* target) {
    const bool fallback = std::string(target) == "SCALAR" || std::string(target) == "EMU128";
    EXPECT_STREQ(qz::modes::neighbourKernels().name, fallback ? "scalar" : target);
    vectorTargets += fallback ? 0 : 1;
  });
  EXPECT_GT(vectorTargets, 0);
  EXPECT_NE(&qz::modes::neighbourKernels(), &qz::modes::scalarNeighbourKernels());
}

TEST(NeighbourKernels, DivisionsAreExactOverTheirNumerators) {
  struct Case {
    uint32_t divisor, largest;
  };
  const Case cases[] = {{1, 1000}, {2, 70000}, {3, 1u << 20}, {9, 255 * 9}, {16, 255 * 44 * 16}, {81, 255 * 81},
                        {118, 30855}, {1844, 1000000}, {900, 4130000}, {261121, 255u * 261121}, {65535, 1u << 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.divisor << " up to " << c.largest);
    const qz::modes::Divide32 d = qz::modes::divide32(c.divisor, c.largest);
    ASSERT_TRUE(d.exact);
    // Every numerator up to a few million, then a stride with both ends.
    const uint32_t stride = c.largest > (1u << 22) ? 61 : 1;
    for (uint32_t n = 0; n <= c.largest; n += stride) ASSERT_EQ(d(n), n / c.divisor) << n;
    ASSERT_EQ(d(c.largest), c.largest / c.divisor);
    const qz::modes::Divide16 d16 = qz::modes::divide16(c.divisor, c.largest);
    if (!d16.exact) continue;
    for (uint32_t n = 0; n <= c.largest; ++n) {
      const uint32_t q = d16.shift < 0 ? n : ((n * d16.multiplier) >> 16) >> d16.shift;
      ASSERT_EQ(q, n / c.divisor) << n;
    }
  }
}

TEST(NeighbourKernels, GaussianRowsMatchTheReference) {
  std::mt19937 random(7);
  const NeighbourKernels& scalar = qz::modes::scalarNeighbourKernels();
  for (const NeighbourKernels* form : VectorForms())
    for (int32_t radius : {0, 1, 2, 3, 4, 6, 7, 11, 29}) {
      const qz::modes::GaussianPlan plan = qz::modes::gaussianPlan(radius);
      for (int32_t count : Widths())
        for (bool full : {false, true}) {
          SCOPED_TRACE(testing::Message() << form->name << " radius " << radius << " count " << count << (full ? " full" : ""));
          const int32_t left = int32_t(random() % uint32_t(2 * radius + 1));
          const int32_t right = int32_t(random() % uint32_t(2 * radius + 1 - left));
          const int32_t inside = count + 2 * radius - left - right;
          if (inside < 1) continue;  // a row has a column inside the picture
          std::vector<std::vector<uint8_t>> rows;
          std::vector<const uint8_t*> pointers;
          for (int32_t j = 0; j <= 2 * radius; ++j) rows.push_back(Row(random, size_t(inside), full));
          for (const auto& row : rows) pointers.push_back(row.data());
          std::vector<uint8_t> want(static_cast<size_t>(count)), got(static_cast<size_t>(count));
          scalar.gaussianRow(pointers.data(), left, inside, right, plan, want.data());
          form->gaussianRow(pointers.data(), left, inside, right, plan, got.data());
          ASSERT_EQ(got, want);
        }
    }
}

TEST(NeighbourKernels, ThreeRowKernelsMatchTheReference) {
  std::mt19937 random(11);
  const NeighbourKernels& scalar = qz::modes::scalarNeighbourKernels();
  for (const NeighbourKernels* form : VectorForms())
    for (int32_t count : Widths())
      for (bool full : {false, true}) {
        SCOPED_TRACE(testing::Message() << form->name << " count " << count);
        const std::vector<uint8_t> a = Row(random, size_t(count + 2), full), b = Row(random, size_t(count + 2), false),
                                   c = Row(random, size_t(count + 2), full);
        std::vector<uint8_t> want(static_cast<size_t>(count)), got(static_cast<size_t>(count));
        scalar.binomialRow(a.data(), b.data(), c.data(), count, want.data());
        form->binomialRow(a.data(), b.data(), c.data(), count, got.data());
        ASSERT_EQ(got, want) << "binomial";
        scalar.median3Row(a.data(), b.data(), c.data(), count, want.data());
        form->median3Row(a.data(), b.data(), c.data(), count, got.data());
        ASSERT_EQ(got, want) << "median";
        // Thresholds that keep or replace everything, and between (out over the filtered row, as the modes call it).
        for (int32_t threshold : {-1, 0, 40, 254, 255}) {
          std::vector<uint8_t> keptWant = want, keptGot = want;
          scalar.replaceBeyondRow(b.data(), keptWant.data(), threshold, count, keptWant.data());
          form->replaceBeyondRow(b.data(), keptGot.data(), threshold, count, keptGot.data());
          ASSERT_EQ(keptGot, keptWant) << "replace beyond " << threshold;
        }
      }
}

TEST(NeighbourKernels, TapRowsMatchTheReference) {
  using qz::modes::TapFinish;
  struct Case {
    const char* name;
    int32_t taps;
    TapFinish finish;
    int32_t divisor;
    int32_t weightLimit;  // 0: plain sums; else weights in -limit..limit
  };
  const Case cases[] = {
      {"cross", 41, TapFinish::Reciprocal15, 41, 0},      {"cross of one step", 5, TapFinish::Reciprocal15, 5, 0},
      {"long cross", 1021, TapFinish::Reciprocal15, 1021, 0}, {"star", 81, TapFinish::Divide, 81, 0},
      {"long star", 2041, TapFinish::Divide, 2041, 0},    {"motion", 6, TapFinish::Divide, 6, 0},
      {"small weights", 9, TapFinish::SignedDivide, 1, 20}, {"small weights negated", 9, TapFinish::SignedDivide, -1, 20},
      {"small weights divided", 25, TapFinish::SignedDivide, 81, 5},
      {"large weights", 49, TapFinish::SignedDivide, 66, 32767},
      {"large weights, negative divisor", 5, TapFinish::SignedDivide, -7, 32767},
  };
  std::mt19937 random(5);
  const NeighbourKernels& scalar = qz::modes::scalarNeighbourKernels();
  for (const NeighbourKernels* form : VectorForms())
    for (const Case& c : cases) {
      std::vector<int32_t> weights;
      int64_t magnitude = c.weightLimit ? 0 : c.taps;
      for (int32_t t = 0; c.weightLimit && t < c.taps; ++t) {
        weights.push_back(int32_t(random() % uint32_t(2 * c.weightLimit + 1)) - c.weightLimit);
        magnitude += std::abs(weights.back());
      }
      const qz::modes::TapMeanPlan plan =
          qz::modes::tapMeanPlan(c.finish, c.taps, magnitude, c.divisor, uint32_t(32768 / c.taps));
      for (int32_t count : Widths())
        for (bool full : {false, true}) {
          SCOPED_TRACE(testing::Message() << form->name << " " << c.name << " count " << count);
          std::vector<std::vector<uint8_t>> rows;
          std::vector<const uint8_t*> pointers;
          for (int32_t t = 0; t < c.taps; ++t) rows.push_back(Row(random, size_t(count), full && t % 2 == 0));
          for (const auto& row : rows) pointers.push_back(row.data());
          const qz::modes::TapRows taps{pointers.data(), weights.empty() ? nullptr : weights.data(), c.taps};
          std::vector<uint8_t> want(static_cast<size_t>(count)), got(static_cast<size_t>(count));
          scalar.tapRow(taps, plan, count, want.data());
          form->tapRow(taps, plan, count, got.data());
          ASSERT_EQ(got, want);
        }
    }
}

TEST(NeighbourKernels, ReliefRowsMatchTheReference) {
  struct Case {
    int32_t steps, factor, bias;
    bool base;
  };
  // Full strength both ways, the longest light, the paint colour added, no base at all (emboss's grey).
  const Case cases[] = {{1, 256, 0, true},   {1, -512, 255, true}, {3, 512, 0, true},
                        {128, 512, 0, true}, {128, -512, 127, false}, {2, 5, 127, false}};
  std::mt19937 random(3);
  const NeighbourKernels& scalar = qz::modes::scalarNeighbourKernels();
  for (const NeighbourKernels* form : VectorForms())
    for (const Case& c : cases)
      for (int32_t count : Widths())
        for (bool full : {false, true}) {
          SCOPED_TRACE(testing::Message() << form->name << " steps " << c.steps << " factor " << c.factor
                                          << " count " << count << (full ? " full" : ""));
          std::vector<std::vector<uint8_t>> rows;
          std::vector<const uint8_t*> pointers;
          // Full: every light 255 and every shade 0, or the other way round, the sum at its largest.
          const bool bright = random() % 2 == 0;
          for (int32_t s = 0; s < 2 * c.steps; ++s) {
            std::vector<uint8_t> row = Row(random, size_t(count), full);
            if (full && (s < c.steps) != bright) std::fill(row.begin(), row.end(), 0);
            rows.push_back(std::move(row));
          }
          for (const auto& row : rows) pointers.push_back(row.data());
          const std::vector<uint8_t> base = Row(random, size_t(count), false);
          const qz::modes::ReliefRows relief{c.base ? base.data() : nullptr, c.bias, pointers.data(),
                                             pointers.data() + c.steps, c.steps, c.factor};
          std::vector<uint8_t> want(static_cast<size_t>(count)), got(static_cast<size_t>(count));
          scalar.reliefRow(relief, count, want.data());
          form->reliefRow(relief, count, got.data());
          ASSERT_EQ(got, want);
        }
}

TEST(NeighbourKernels, GlowAndStarRowsMatchTheReference) {
  std::mt19937 random(13);
  const NeighbourKernels& scalar = qz::modes::scalarNeighbourKernels();
  // Glow: the narrowest and widest windows at the dimmest and brightest settings.
  struct Glow {
    int32_t n, brightness;
  };
  const Glow glows[] = {{3, 40}, {3, 500}, {5, 255}, {15, 40}, {15, 500}};
  // Star: one step unfaded, several fading, fades past 255.
  const std::vector<std::vector<int32_t>> fadeSets = {{0}, {0, 85, 170}, {0, 200, 400, 600}};
  for (const NeighbourKernels* form : VectorForms())
    for (int32_t count : Widths())
      for (bool full : {false, true}) {
        SCOPED_TRACE(testing::Message() << form->name << " count " << count << (full ? " full" : ""));
        std::vector<uint8_t> want(static_cast<size_t>(count)), got(static_cast<size_t>(count));
        // Full: a dark pixel in a bright window, every difference at its largest.
        std::vector<uint8_t> own = Row(random, size_t(count), false);
        if (full) std::fill(own.begin(), own.end(), 0);
        for (const Glow& g : glows) {
          std::vector<std::vector<uint8_t>> rows;
          std::vector<const uint8_t*> pointers;
          for (int32_t j = 0; j < g.n; ++j) rows.push_back(Row(random, size_t(count + g.n - 1), full));
          for (const auto& row : rows) pointers.push_back(row.data());
          const qz::modes::GlowPlan plan = qz::modes::glowPlan(g.n, uint32_t(g.n * g.brightness));
          scalar.glowRow(pointers.data(), own.data(), plan, count, want.data());
          form->glowRow(pointers.data(), own.data(), plan, count, got.data());
          ASSERT_EQ(got, want) << "glow " << g.n << " " << g.brightness;
        }
        for (const std::vector<int32_t>& fades : fadeSets) {
          const int32_t steps = int32_t(fades.size());
          std::vector<std::vector<uint8_t>> rays;
          std::vector<const uint8_t*> pointers;
          for (int32_t t = 0; t < 8 * steps; ++t) rays.push_back(Row(random, size_t(count), full && t % 3 == 0));
          for (const auto& ray : rays) pointers.push_back(ray.data());
          scalar.starRow(own.data(), pointers.data(), fades.data(), steps, count, want.data());
          form->starRow(own.data(), pointers.data(), fades.data(), steps, count, got.data());
          ASSERT_EQ(got, want) << "star of " << steps << " steps";
        }
      }
}

TEST(NeighbourKernels, BoxRowsMatchTheReference) {
  struct Case {
    int32_t taps, rows;
    uint32_t divisor;  // the window's size, or less (means past 255 saturate)
  };
  const Case cases[] = {{1, 1, 1}, {3, 3, 9}, {3, 1, 2}, {5, 7, 35}, {15, 511, 15 * 511}, {15, 3, 7}};
  std::mt19937 random(17);
  const NeighbourKernels& scalar = qz::modes::scalarNeighbourKernels();
  for (const NeighbourKernels* form : VectorForms())
    for (const Case& c : cases)
      for (int32_t count : Widths())
        for (bool full : {false, true}) {
          SCOPED_TRACE(testing::Message() << form->name << " taps " << c.taps << " divisor " << c.divisor
                                          << " count " << count << (full ? " full" : ""));
          // Column sums of c.rows samples each, moved down a row by one entering and one leaving.
          std::vector<uint32_t> sums(size_t(count + c.taps - 1));
          for (uint32_t& v : sums) v = full ? 255u * uint32_t(c.rows) : uint32_t(random() % (255u * uint32_t(c.rows) + 1));
          const std::vector<uint8_t> entering = Row(random, sums.size(), full), leaving = Row(random, sums.size(), false);
          std::vector<uint32_t> slidWant = sums, slidGot = sums;
          scalar.slideColumns(slidWant.data(), entering.data(), leaving.data(), int32_t(sums.size()));
          form->slideColumns(slidGot.data(), entering.data(), leaving.data(), int32_t(sums.size()));
          ASSERT_EQ(slidGot, slidWant) << "slide";
          const qz::modes::Divide32 divide = qz::modes::divide32(c.divisor, 255u * uint32_t(c.taps * c.rows));
          std::vector<uint8_t> want(static_cast<size_t>(count)), got(static_cast<size_t>(count));
          scalar.windowRow(sums.data(), c.taps, divide, count, want.data());
          form->windowRow(sums.data(), c.taps, divide, count, got.data());
          ASSERT_EQ(got, want) << "window";
        }
}

// A row that wanders a few steps at a time, so a window's extreme depends on
// exactly where it starts and ends (on random rows a wide window holds 255).
std::vector<uint8_t> WanderingRow(std::mt19937& random, size_t length) {
  std::vector<uint8_t> row(length);
  int32_t v = int32_t(random() % 256);
  for (uint8_t& sample : row) {
    v = std::clamp(v + int32_t(random() % 7) - 3, 0, 255);
    sample = uint8_t(v);
  }
  return row;
}

TEST(NeighbourKernels, ExtremeRowsMatchTheReference) {
  std::mt19937 random(19);
  const NeighbourKernels& scalar = qz::modes::scalarNeighbourKernels();
  // Windows read directly, the widest read so, and wider ones through doubled spans (up to 201, radius 100).
  const int32_t windows[] = {1, 2, 3, 5, 8, 9, 16, 17, 63, 65, 128, 201};
  const int32_t heights[] = {1, 2, 5, 33, 201};
  for (const NeighbourKernels* form : VectorForms())
    for (int32_t count : Widths())
      for (bool max : {true, false}) {
        SCOPED_TRACE(testing::Message() << form->name << " count " << count << (max ? " max" : " min"));
        std::vector<uint8_t> want(static_cast<size_t>(count)), got(static_cast<size_t>(count));
        for (int32_t n : heights) {
          std::vector<std::vector<uint8_t>> rows;
          std::vector<const uint8_t*> pointers;
          for (int32_t j = 0; j < n; ++j) rows.push_back(WanderingRow(random, size_t(count)));
          for (const auto& row : rows) pointers.push_back(row.data());
          scalar.extremeColumns(pointers.data(), n, max, count, want.data());
          form->extremeColumns(pointers.data(), n, max, count, got.data());
          ASSERT_EQ(got, want) << "columns of " << n;
        }
        for (int32_t w : windows) {
          const std::vector<uint8_t> row = WanderingRow(random, size_t(count + w - 1));
          scalar.extremeWindow(row.data(), w, max, count, want.data());
          form->extremeWindow(row.data(), w, max, count, got.data());
          ASSERT_EQ(got, want) << "window of " << w;
        }
      }
}

}  // namespace
