// The layer blends: the scalar kernels follow the formula for every
// (below, colour, transparency), one colour and a colour per pixel, in place
// and from separate rows below, and the vector form, built for each
// instruction set the processor has, gives the same bytes on every one of
// those and on random rows with every tail length. The run search against
// its definition.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "image/compositor_kernels.h"
#include "support/each_vector_target.h"

namespace {

using Planes = std::vector<std::vector<uint8_t>>;

// The vector form for every instruction set the processor has, each named
// after its set: the table the compositor is handed while dispatch is held
// to that set.
std::vector<const qz::CompositorKernels*> VectorForms() {
  std::vector<const qz::CompositorKernels*> forms;
  qztest::forEachVectorTarget([&](const char* target) {
    forms.push_back(&qz::compositorKernels());
    EXPECT_STREQ(forms.back()->name, target);
  });
  EXPECT_FALSE(forms.empty());
  return forms;
}

int Expected(int below, int colour, int a) {
  return below + int(std::floor(((colour - below) * a * 257 + 257) / 65536.0));
}

// The rows after a blend: in place (dst starts as below), or into rows of
// `junk` from separate rows below.
Planes BlendColour(const qz::CompositorKernels& k, const Planes& below, const uint8_t colour[3],
                   const std::vector<uint8_t>& a, bool inPlace) {
  Planes dst = inPlace ? below : Planes(3, std::vector<uint8_t>(a.size(), 0x5A));
  uint8_t* const d[3] = {dst[0].data(), dst[1].data(), dst[2].data()};
  const uint8_t* const b[3] = {inPlace ? d[0] : below[0].data(), inPlace ? d[1] : below[1].data(),
                               inPlace ? d[2] : below[2].data()};
  k.blendColour(d, b, colour, a.data(), int32_t(a.size()));
  return dst;
}

Planes BlendRows(const qz::CompositorKernels& k, const Planes& below, const Planes& out,
                 const std::vector<uint8_t>& a, bool inPlace) {
  Planes dst = inPlace ? below : Planes(3, std::vector<uint8_t>(a.size(), 0x5A));
  uint8_t* const d[3] = {dst[0].data(), dst[1].data(), dst[2].data()};
  const uint8_t* const b[3] = {inPlace ? d[0] : below[0].data(), inPlace ? d[1] : below[1].data(),
                               inPlace ? d[2] : below[2].data()};
  const uint8_t* const o[3] = {out[0].data(), out[1].data(), out[2].data()};
  k.blendRows(d, b, o, a.data(), int32_t(a.size()));
  return dst;
}

TEST(CompositorKernels, EveryValueTransparencyAndColour) {
  const qz::CompositorKernels& scalar = qz::scalarCompositorKernels();
  const std::vector<const qz::CompositorKernels*> forms = VectorForms();
  std::vector<uint8_t> row(65536), a(65536);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i), a[i] = uint8_t(i >> 8);
  const Planes below = {row, row, row};
  Planes rows(3, std::vector<uint8_t>(row.size()));
  for (int k = 0; k < 256; ++k) {
    const uint8_t colour[3] = {uint8_t(k), uint8_t(255 - k), uint8_t(k * 7)};
    const Planes out = BlendColour(scalar, below, colour, a, true);
    for (size_t i = 0; i < row.size(); ++i)
      ASSERT_EQ(out[0][i], Expected(row[i], colour[0], a[i])) << "below " << int(row[i]) << " colour " << k
                                                             << " a " << int(a[i]);
    // A colour per pixel, shifted from below's so every triple comes up; the
    // transparency's runs of 256 give whole vectors of 0 and of 255.
    for (size_t i = 0; i < row.size(); ++i)
      rows[0][i] = uint8_t(row[i] + k), rows[1][i] = uint8_t(row[i] - k), rows[2][i] = uint8_t(row[i] ^ k);
    const Planes byRows = BlendRows(scalar, below, rows, a, true);
    for (size_t i = 0; i < row.size(); ++i)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(byRows[size_t(c)][i], Expected(row[i], rows[size_t(c)][i], a[i]))
            << "below " << int(row[i]) << " colour " << int(rows[size_t(c)][i]) << " a " << int(a[i]);
    // From separate rows below for some colours: the same pixels either way.
    for (bool inPlace : {true, false}) {
      if (!inPlace && k % 5 != 0) continue;
      ASSERT_EQ(BlendColour(scalar, below, colour, a, inPlace), out) << "colour " << k;
      ASSERT_EQ(BlendRows(scalar, below, rows, a, inPlace), byRows) << "shift " << k;
      for (const qz::CompositorKernels* form : forms) {
        ASSERT_EQ(BlendColour(*form, below, colour, a, inPlace), out) << form->name << " colour " << k;
        ASSERT_EQ(BlendRows(*form, below, rows, a, inPlace), byRows) << form->name << " shift " << k;
      }
    }
  }
}

// Random rows of every awkward width and tail, the transparency in runs of 0
// and 255 as painting makes them: every form the same bytes as the scalar
// one, which follows the formula.
TEST(CompositorKernels, RandomRowsOfEveryTail) {
  const std::vector<const qz::CompositorKernels*> forms = VectorForms();
  std::mt19937 random(5);
  for (int width : {0, 1, 7, 15, 16, 17, 31, 32, 33, 64, 1031}) {
    for (int tail = 0; tail < 32; ++tail) {
      SCOPED_TRACE(testing::Message() << width << " + " << tail);
      const size_t n = size_t(width + tail);
      Planes below(3, std::vector<uint8_t>(n)), out(3, std::vector<uint8_t>(n));
      std::vector<uint8_t> a(n);
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) below[size_t(c)][i] = uint8_t(random()), out[size_t(c)][i] = uint8_t(random());
        const uint32_t group = (random() % 8) < 3 ? (i / 32) % 3 : 3;  // whole groups of 0 or 255 too
        a[i] = group == 0 ? 0 : group == 1 ? 255 : uint8_t(random());
      }
      const uint8_t colour[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
      const qz::CompositorKernels& scalar = qz::scalarCompositorKernels();
      const Planes byColour = BlendColour(scalar, below, colour, a, true);
      const Planes byRows = BlendRows(scalar, below, out, a, true);
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(byColour[size_t(c)][i], Expected(below[size_t(c)][i], colour[c], a[i]));
          ASSERT_EQ(byRows[size_t(c)][i], Expected(below[size_t(c)][i], out[size_t(c)][i], a[i]));
        }
      for (bool inPlace : {true, false}) {
        EXPECT_EQ(BlendColour(scalar, below, colour, a, inPlace), byColour);
        EXPECT_EQ(BlendRows(scalar, below, out, a, inPlace), byRows);
        for (const qz::CompositorKernels* form : forms) {
          EXPECT_EQ(BlendColour(*form, below, colour, a, inPlace), byColour) << form->name << " " << inPlace;
          EXPECT_EQ(BlendRows(*form, below, out, a, inPlace), byRows) << form->name << " " << inPlace;
        }
      }
    }
  }
}

// The run search: the first non-zero byte, and the start of the first span of
// kRunGap zeros, as their definitions say, on rows of scattered zero spans.
TEST(CompositorKernels, RunSearch) {
  auto firstNonZero = [](const std::vector<uint8_t>& a, int32_t from) {
    int32_t i = from;
    while (i < int32_t(a.size()) && a[size_t(i)] == 0) ++i;
    return i;
  };
  auto runEnd = [](const std::vector<uint8_t>& a, int32_t from) {
    for (int32_t i = from; i + qz::kRunGap <= int32_t(a.size()); ++i) {
      bool gap = true;
      for (int32_t j = i; j < i + qz::kRunGap && gap; ++j) gap = a[size_t(j)] == 0;
      if (gap) return i;
    }
    return int32_t(a.size());
  };
  std::mt19937 random(11);
  for (int trial = 0; trial < 300; ++trial) {
    const size_t n = random() % 700;
    std::vector<uint8_t> a(n);
    for (size_t i = 0; i < n;) {
      const size_t span = std::min(n - i, size_t(random() % 90));
      const bool zeros = random() % 2;
      for (size_t j = 0; j < span; ++j) a[i + j] = zeros ? 0 : uint8_t(1 + random() % 255);
      i += std::max<size_t>(span, 1);
    }
    for (int32_t from = 0; from <= int32_t(n); from += 1 + int32_t(random() % 13)) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " from " << from);
      ASSERT_EQ(qz::firstNonZero(a.data(), from, int32_t(n)), firstNonZero(a, from));
      ASSERT_EQ(qz::runEnd(a.data(), from, int32_t(n)), runEnd(a, from));
    }
  }
}

}  // namespace
