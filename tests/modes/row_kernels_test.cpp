// The row kernels of the shift, flip, vision and Rub modes against their scalar
// references: random rows of awkward widths and every tail length, the
// vector form on every vector unit it is built for that the processor has
// giving the scalar bytes; and the shifted
// and mirrored copies against their definitions for starts inside, across
// and beyond either edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "modes/hsv_rows.h"
#include "modes/row_combine.h"
#include "modes/row_copies.h"
#include "support/each_vector_target.h"

namespace {

// Widths the kernels meet: none, below, at and past one and two vector
// widths, a long row, and 64 k + t for every tail t of a step of up to 64.
std::vector<int32_t> Widths() {
  std::vector<int32_t> widths = {0, 1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1031};
  for (int32_t t = 0; t < 64; ++t) widths.push_back(128 + t);
  return widths;
}

// The vector forms of a kernel table, one for each vector unit, as the
// chooser hands them out with dispatch pinned to that unit.
template <class Kernels>
std::vector<Kernels> EveryVectorForm(const Kernels& (*choose)()) {
  std::vector<Kernels> forms;
  qztest::forEachVectorTarget([&](const char* target) {
    forms.push_back(choose());
    EXPECT_STREQ(forms.back().name, target) << "the chooser does not follow the dispatch";
  });
  return forms;
}

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

TEST(RowKernels, ReversedCopyAsTheScalarReference) {
  const qz::modes::ReverseKernel sse2 = qz::modes::reverseBytesSse2();
  if (!sse2) GTEST_SKIP() << "no SSE2 here";
  std::mt19937 random(5);
  for (int32_t width : Widths()) {
    if (width == 0) continue;  // no last byte to start from
    SCOPED_TRACE(width);
    const std::vector<uint8_t> row = RandomBytes(random, size_t(width));
    std::vector<uint8_t> expected(static_cast<size_t>(width)), got(static_cast<size_t>(width), 0);
    qz::modes::reverseBytes(row.data() + width - 1, expected.data(), width);
    for (int32_t k = 0; k < width; ++k) ASSERT_EQ(expected[size_t(k)], row[size_t(width - 1 - k)]);
    sse2(row.data() + width - 1, got.data(), width);
    EXPECT_EQ(got, expected);
  }
}

TEST(RowKernels, ShiftedAndMirroredCopiesRepeatTheEdges) {
  std::mt19937 random(9);
  for (int32_t width : {1, 2, 17, 40}) {
    const std::vector<uint8_t> bytes = RandomBytes(random, size_t(width));
    const qz::modes::SourceRow row{bytes.data(), 0, 0, width - 1};
    for (int32_t count : {1, 5, 16, 39, 100})
      for (int64_t start = -120; start <= 120; ++start) {
        SCOPED_TRACE(std::to_string(width) + " " + std::to_string(count) + " " + std::to_string(start));
        const auto size = static_cast<size_t>(count);
        std::vector<uint8_t> shifted(size), mirrored(size), scratch(size);
        qz::modes::copyShifted(row, start, width, count, shifted.data());
        qz::modes::copyMirrored(row, start, width, count, mirrored.data());
        const uint8_t* pointer = qz::modes::shiftedRow(row, start, width, count, scratch.data());
        for (int32_t k = 0; k < count; ++k) {
          ASSERT_EQ(shifted[size_t(k)], bytes[size_t(std::clamp<int64_t>(start + k, 0, width - 1))]) << k;
          ASSERT_EQ(mirrored[size_t(k)], bytes[size_t(std::clamp<int64_t>(start - k, 0, width - 1))]) << k;
          ASSERT_EQ(pointer[k], shifted[size_t(k)]) << k;
        }
      }
  }
}

TEST(RowKernels, CombinesAsTheScalarReference) {
  const std::vector<qz::modes::CombineKernels> forms = EveryVectorForm(qz::modes::combineKernels);
  std::vector<const qz::modes::CombineKernels*> vectors;
  for (const qz::modes::CombineKernels& k : forms) vectors.push_back(&k);
  const qz::modes::CombineKernels& scalar = qz::modes::scalarCombineKernels();
  std::mt19937 random(13);
  for (int32_t width : Widths())
    for (int n = 2; n <= 9; ++n) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(n));
      // Random rows, and rows of one value each so that the sums reach their top.
      std::vector<std::vector<uint8_t>> rows;
      for (int j = 0; j < n; ++j) rows.push_back(RandomBytes(random, size_t(width)));
      for (int j = 0; j < n; ++j) rows.push_back(std::vector<uint8_t>(size_t(width), uint8_t(j % 2 ? 255 : 254)));
      for (int set = 0; set < 2; ++set) {
        const uint8_t* pointers[9];
        for (int j = 0; j < n; ++j) pointers[j] = rows[size_t(set * n + j)].data();
        for (auto which : {&qz::modes::CombineKernels::darkest, &qz::modes::CombineKernels::lightest,
                           &qz::modes::CombineKernels::mean}) {
          std::vector<uint8_t> expected(static_cast<size_t>(width));
          (scalar.*which)(pointers, n, width, expected.data());
          for (const qz::modes::CombineKernels* k : vectors) {
            SCOPED_TRACE(k->name);
            std::vector<uint8_t> got(size_t(width), 0);
            (k->*which)(pointers, n, width, got.data());
            ASSERT_EQ(got, expected);
          }
        }
      }
    }
  // The Rub operations over every pair of bytes, and over random rows of every width.
  std::vector<uint8_t> everyS(65536), everyB(65536);
  for (size_t v = 0; v < 65536; ++v) everyS[v] = uint8_t(v >> 8), everyB[v] = uint8_t(v);
  for (int op = 0; op < qz::modes::kRubRowOps; ++op) {
    SCOPED_TRACE("rub operation " + std::to_string(op));
    std::vector<uint8_t> all(65536), allExpected(65536);
    scalar.rub[op](everyS.data(), everyB.data(), 65536, allExpected.data());
    for (size_t v = 0; v < 65536; ++v)
      ASSERT_EQ(allExpected[v], qz::modes::rubCombine(qz::modes::RubOp(op), everyS[v], everyB[v])) << v;
    for (const qz::modes::CombineKernels* k : vectors) {
      SCOPED_TRACE(k->name);
      k->rub[op](everyS.data(), everyB.data(), 65536, all.data());
      ASSERT_EQ(all, allExpected);
      for (int32_t width : Widths()) {
        SCOPED_TRACE(width);
        const std::vector<uint8_t> s = RandomBytes(random, size_t(width)), b = RandomBytes(random, size_t(width));
        std::vector<uint8_t> expected(static_cast<size_t>(width)), got(size_t(width), 0);
        scalar.rub[op](s.data(), b.data(), width, expected.data());
        k->rub[op](s.data(), b.data(), width, got.data());
        ASSERT_EQ(got, expected);
      }
    }
  }
  // The scalar mean is the vision modes' own: three equal samples come out one low.
  const std::vector<uint8_t> flat(3, 200);
  const uint8_t* three[3] = {flat.data(), flat.data(), flat.data()};
  uint8_t out = 0;
  scalar.mean(three, 3, 1, &out);
  EXPECT_EQ(out, 199);
}

// The out row one of the in rows: every byte as the scalar forms give it
// on separate rows (the vector forms' last bytes must not read what they
// wrote).
TEST(RowKernels, InPlaceAsTheScalarReference) {
  const std::vector<qz::modes::CombineKernels> combines = EveryVectorForm(qz::modes::combineKernels);
  const std::vector<qz::modes::HsvRowKernels> hsvs = EveryVectorForm(qz::modes::hsvRowKernels);
  const qz::modes::CombineKernels& scalar = qz::modes::scalarCombineKernels();
  std::mt19937 random(29);
  for (int32_t width : Widths()) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> rows[3];
    for (auto& row : rows) row = RandomBytes(random, size_t(width));
    const uint8_t* const in[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    std::vector<uint8_t> expected(static_cast<size_t>(width)), out[3];
    for (size_t k = 0; k < combines.size(); ++k) {
      SCOPED_TRACE(combines[k].name);
      for (auto which : {&qz::modes::CombineKernels::darkest, &qz::modes::CombineKernels::mean}) {
        (scalar.*which)(in, 3, width, expected.data());
        out[0] = rows[0];
        const uint8_t* const aliased[3] = {out[0].data(), in[1], in[2]};
        (combines[k].*which)(aliased, 3, width, out[0].data());
        ASSERT_EQ(out[0], expected);
      }
      for (int op = 0; op < qz::modes::kRubRowOps; ++op) {
        scalar.rub[op](in[0], in[1], width, expected.data());
        out[1] = rows[1];
        combines[k].rub[op](in[0], out[1].data(), width, out[1].data());
        ASSERT_EQ(out[1], expected) << "rub operation " << op;
      }
      std::vector<uint8_t> hsvExpected[3];
      uint8_t* expectedRows[3];
      uint8_t* outRows[3];
      for (int c = 0; c < 3; ++c) {
        hsvExpected[c].assign(size_t(width), 0);
        expectedRows[c] = hsvExpected[c].data();
        out[c] = rows[c];
        outRows[c] = out[c].data();
      }
      qz::modes::scalarHsvRowKernels().swapSV(in, expectedRows, width);
      hsvs[k].swapSV(outRows, outRows, width);
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out[c], hsvExpected[c]) << "swap S and V, channel " << c;
    }
  }
}

// The HSV rows of every vector form beside the scalar conversion, for each
// operation and for turns and saturation changes at both ends of their
// ranges and between.
class HsvRowCheck {
 public:
  HsvRowCheck() : forms_(EveryVectorForm(qz::modes::hsvRowKernels)) {
    kernels_ = {{"invert brightness", [](auto& k, auto src, auto dst, int32_t n) { k.invertBrightness(src, dst, n); }},
                {"swap S and V", [](auto& k, auto src, auto dst, int32_t n) { k.swapSV(src, dst, n); }}};
    const std::pair<int32_t, int32_t> shifts[] = {{40, -128}, {-359, 255}, {359, -255}};
    for (const auto& [hue, gain] : shifts)
      kernels_.push_back({"hue " + std::to_string(hue) + " saturation " + std::to_string(gain),
                          [hue, gain](auto& k, auto src, auto dst, int32_t n) {
                            k.shiftHueSaturation(src, dst, n, hue, gain);
                          }});
  }

  // False, with the first difference told, where a form differs.
  bool operator()(const std::vector<uint8_t>* in, int32_t count, const std::string& what) const {
    const uint8_t* src[3] = {in[0].data(), in[1].data(), in[2].data()};
    const qz::modes::HsvRowKernels& scalar = qz::modes::scalarHsvRowKernels();
    for (const auto& [name, which] : kernels_) {
      std::vector<uint8_t> expected[3], got[3];
      uint8_t* expectedRows[3];
      uint8_t* gotRows[3];
      for (int c = 0; c < 3; ++c) {
        expected[c].assign(size_t(count), 0);
        expectedRows[c] = expected[c].data();
      }
      which(scalar, src, expectedRows, count);
      for (const qz::modes::HsvRowKernels& k : forms_) {
        for (int c = 0; c < 3; ++c) {
          got[c].assign(size_t(count), 0);
          gotRows[c] = got[c].data();
        }
        which(k, src, gotRows, count);
        for (int c = 0; c < 3; ++c) {
          if (got[c] == expected[c]) continue;
          const auto i = size_t(std::mismatch(got[c].begin(), got[c].end(), expected[c].begin()).first - got[c].begin());
          ADD_FAILURE() << k.name << " " << name << " " << what << " pixel " << i << " (" << int(src[0][i]) << ", "
                        << int(src[1][i]) << ", " << int(src[2][i]) << ") channel " << c << ": " << int(got[c][i])
                        << " not " << int(expected[c][i]);
          return false;
        }
      }
    }
    return true;
  }

 private:
  using Rows = std::function<void(const qz::modes::HsvRowKernels&, const uint8_t* const*, uint8_t* const*, int32_t)>;
  std::vector<qz::modes::HsvRowKernels> forms_;
  std::vector<std::pair<std::string, Rows>> kernels_;
};

// Every colour there is, 4096 to a row, an eighth of them to a case, so
// that each case stays short under the sanitizers.
class HsvRowsForEveryColour : public ::testing::TestWithParam<uint32_t> {};

TEST_P(HsvRowsForEveryColour, AsTheScalarConversion) {
  constexpr uint32_t kRowsEach = 4096 / 8;
  const HsvRowCheck check;
  std::vector<uint8_t> in[3];
  for (int c = 0; c < 3; ++c) in[c].resize(4096);
  for (uint32_t row = GetParam() * kRowsEach; row < (GetParam() + 1) * kRowsEach; ++row) {
    for (uint32_t i = 0; i < 4096; ++i) {
      const uint32_t colour = row * 4096 + i;
      in[0][i] = uint8_t(colour >> 16), in[1][i] = uint8_t(colour >> 8), in[2][i] = uint8_t(colour);
    }
    if (!check(in, 4096, "colour row " + std::to_string(row))) return;
  }
}

INSTANTIATE_TEST_SUITE_P(RowKernels, HsvRowsForEveryColour, ::testing::Range(0u, 8u));

// Random rows of every width the kernels meet.
TEST(RowKernels, HsvRowsOfEveryWidthAsTheScalarConversion) {
  const HsvRowCheck check;
  std::vector<uint8_t> in[3];
  std::mt19937 random(21);
  for (int32_t width : Widths()) {
    for (int c = 0; c < 3; ++c) in[c] = RandomBytes(random, size_t(width));
    if (!check(in, width, "width " + std::to_string(width))) return;
  }
}

}  // namespace
