// The requesters' arithmetic by table: preset texts, the memory estimate,
// the add-space area, the rotation flags and the snap-grid sides.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "image/memory_estimate.h"
#include "requesters/new_image_presets.h"
#include "requesters/small_requests.h"

namespace {

using qz::requesters::PresetSize;

TEST(NewImagePresets, ReadSizesInPixelsInchesAndMillimetres) {
  struct Case {
    const char* text;
    float resolution;
    std::optional<PresetSize> size;
  } const cases[] = {
      {"640 x 480", 72, PresetSize{640, 480, 0}},
      {"4 x 6 Inches", 300, PresetSize{1200, 1800, 3}},
      {"8.5 x 11 Inches", 72, PresetSize{612, 792, 3}},
      {"100 x 150 mm", 72, PresetSize{283, 425, 2}},  // truncated
      {"210 x 297 mm", 300, PresetSize{2480, 3507, 2}},
      {"Letter", 72, std::nullopt},                   // no x: nothing changes
      {"Letter 8.5 x 11 Inches", 72, std::nullopt},   // no number first
      {"a x b", 72, std::nullopt},
      {"640 x", 72, std::nullopt},
      {"", 72, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = qz::requesters::parsePreset(c.text, c.resolution);
    ASSERT_EQ(got.has_value(), c.size.has_value());
    if (!got) continue;
    EXPECT_EQ(got->width, c.size->width);
    EXPECT_EQ(got->height, c.size->height);
    EXPECT_EQ(got->unit, c.size->unit);
  }
}

TEST(NewImagePresets, ReadTheSameWhateverTheLocale) {
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma";
  const auto got = qz::requesters::parsePreset("8.5 x 11 Inches", 100);
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->width, 850);
}

// The memory line counts what the picture will take, as the check that
// refuses one too big counts it: a grey picture takes less than a colour
// one, an image layer more than a paint layer, and big sizes do not wrap.
TEST(NewImagePresets, MemoryTextCountsWhatThePictureTakes) {
  struct Case {
    int64_t width, height;
    int32_t depth, kind;
  } const cases[] = {{640, 480, 24, 1}, {640, 480, 8, 1}, {640, 480, 24, 2}, {640, 480, 8, 2}, {30000, 30000, 24, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " depth " + std::to_string(c.depth));
    const uint64_t bytes =
        qz::newDocumentBytes(int32_t(c.width), int32_t(c.height), c.depth, c.kind, 8);
    EXPECT_EQ(qz::requesters::memoryText("Memory", c.width, c.height, c.depth, c.kind),
              "Memory: " + std::to_string(bytes >> 10) + "KB");
  }
  using qz::requesters::newImageMemoryKB;
  EXPECT_LT(newImageMemoryKB(640, 480, 8, 1), newImageMemoryKB(640, 480, 24, 1) / 2);
  EXPECT_LT(newImageMemoryKB(640, 480, 24, 1), newImageMemoryKB(640, 480, 24, 2));
  EXPECT_GT(newImageMemoryKB(30000, 30000, 24, 2), int64_t{9000000}) << "no wrap in 32 bits";
  EXPECT_EQ(newImageMemoryKB(0, 480, 24, 1), 0);
}

TEST(SmallRequests, AddSpaceCornersRotationFlagsAndGridSides) {
  const auto corners = qz::requesters::addSpaceCorners(10, 10, 2, 3, 4, 5);
  const int32_t expected[4][2] = {{-2, -3}, {14, -3}, {14, 15}, {-2, 15}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[size_t(i)].x, expected[i][0]);
    EXPECT_EQ(corners[size_t(i)].y, expected[i][1]);
  }
  struct Flags {
    uint32_t in;
    bool layers, smooth;
    uint32_t out;
  } const flags[] = {{0, true, true, 5}, {0, false, false, 2}, {7, false, true, 1}, {8 | 1, true, false, 8 | 4 | 2}};
  for (const Flags& f : flags) EXPECT_EQ(qz::requesters::rotationFlags(f.in, f.layers, f.smooth), f.out);
  struct Side {
    float typed;
    int32_t stored;
  } const sides[] = {{0, 1}, {1.9f, 1}, {-5, 1}, {2, 2}, {16.7f, 16}};
  for (const Side& s : sides) EXPECT_EQ(qz::requesters::gridSide(s.typed), s.stored) << s.typed;
}

}  // namespace
