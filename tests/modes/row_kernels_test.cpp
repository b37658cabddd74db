// The row kernels of the shift and flip modes against their scalar
// references: random rows of awkward widths and every tail length, each
// vector form the processor has giving the scalar bytes; and the shifted
// and mirrored copies against their definitions for starts inside, across
// and beyond either edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "modes/row_copies.h"

namespace {

// Widths the kernels meet: below, at and past one and two vector widths, a
// long row, and 32 k + t for every tail t of a 16- or 32-byte step.
std::vector<int32_t> Widths() {
  std::vector<int32_t> widths = {1, 7, 15, 16, 17, 31, 33, 1031};
  for (int32_t t = 0; t < 32; ++t) widths.push_back(64 + t);
  return widths;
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

}  // namespace
