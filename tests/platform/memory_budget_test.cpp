// The memory a picture may take: what is free from the machine's readings
// (within a control group's limit and a chosen limit), the room kept for the
// rest of the machine, sizes as QZ_MEMORY_LIMIT takes them and as the user
// reads them. Nothing here allocates what it counts.
#include "platform/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using qz::memory::Readings;

constexpr uint64_t kMiB = uint64_t(1) << 20, kGiB = uint64_t(1) << 30;

Readings Machine(uint64_t available, uint64_t swapFree = 0) {
  Readings r;
  r.available = available;
  r.swapFree = swapFree;
  return r;
}
Readings InGroup(Readings r, uint64_t limit, uint64_t used) {
  r.groupLimit = limit;
  r.groupUsed = used;
  return r;
}
Readings Chosen(Readings r, uint64_t limit) {
  r.chosenLimit = limit;
  return r;
}

TEST(MemoryBudget, FreeBytesTakeTheTightestLimit) {
  struct Case {
    const char* name;
    Readings readings;
    uint64_t expected;
  };
  const Case cases[] = {
      {"available and swap", Machine(16 * kGiB, 2 * kGiB), 18 * kGiB},
      {"a control group's room", InGroup(Machine(16 * kGiB), 4 * kGiB, kGiB), 3 * kGiB},
      {"a group already over its limit", InGroup(Machine(16 * kGiB), kGiB, 2 * kGiB), 0},
      {"a chosen limit", Chosen(Machine(16 * kGiB), 100 * kMiB), 100 * kMiB},
      {"a chosen limit above what there is", Chosen(Machine(kGiB), 64 * kGiB), kGiB},
      {"sums that would wrap", Machine(UINT64_MAX - 5, 10), UINT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qz::memory::freeBytes(c.readings), c.expected);
  }
}

// An eighth of what is free stays free; the figures of a 60000 x 60000
// picture (about 23 GB) against a machine with 17 GB free, as reported.
TEST(MemoryBudget, APictureFitsWithinSevenEighthsOfWhatIsFree) {
  EXPECT_EQ(qz::memory::usableBytes(8 * kGiB), 7 * kGiB);
  EXPECT_TRUE(qz::memory::fits(7 * kGiB, 8 * kGiB));
  EXPECT_FALSE(qz::memory::fits(7 * kGiB + 1, 8 * kGiB));
  EXPECT_FALSE(qz::memory::fits(uint64_t(60000) * 60000 * 7, 17 * kGiB));
  EXPECT_TRUE(qz::memory::fits(0, 0));
  EXPECT_FALSE(qz::memory::fits(UINT64_MAX, UINT64_MAX));
}

TEST(MemoryBudget, SizesAreReadWithTheirUnits) {
  struct Case {
    const char* text;
    std::optional<uint64_t> expected;
  };
  const Case cases[] = {{"4096", 4096},       {"64K", 64 * 1024}, {"512m", 512 * kMiB}, {"2G", 2 * kGiB},
                        {"", std::nullopt},   {"G", std::nullopt}, {"2GB", std::nullopt}, {"-1", std::nullopt},
                        {"1.5G", std::nullopt}, {"9999999999999999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qz::memory::parseSize(c.text), c.expected);
  }
}

TEST(MemoryBudget, SizesAreShownAsAPersonReadsThem) {
  struct Case {
    uint64_t bytes;
    const char* expected;
  };
  const Case cases[] = {{0, "0 bytes"},       {1023, "1023 bytes"},         {1024, "1 KB"},
                        {2100 * 1024, "2 MB"}, {uint64_t(25) << 29, "12.5 GB"}, {UINT64_MAX, "17179869184.0 GB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(qz::memory::sizeText(c.bytes), c.expected);
  }
  EXPECT_EQ(qz::memory::shortageText("A picture of 2 x 2 pixels", 3 * kGiB, 2 * kGiB),
            "A picture of 2 x 2 pixels needs about 3.0 GB of memory, and only about 1.8 GB can be had.");
}

// A chosen limit holds until it is taken away; small needs never ask the
// machine.
TEST(MemoryBudget, TheChosenLimitHoldsAndSmallNeedsAlwaysPass) {
  qz::memory::setChosenLimit(8 * kMiB);
  EXPECT_EQ(qz::memory::readMachine().chosenLimit, 8 * kMiB);
  uint64_t free = 0;
  EXPECT_FALSE(qz::memory::roomFor(8 * kMiB, &free));
  EXPECT_LE(free, 8 * kMiB);
  EXPECT_TRUE(qz::memory::roomFor(7 * kMiB));
  qz::memory::setChosenLimit(0);
  EXPECT_TRUE(qz::memory::roomFor(kMiB - 1));
  EXPECT_FALSE(qz::memory::roomFor(kMiB));
  qz::memory::setChosenLimit(std::nullopt);
  const char* fromEnvironment = std::getenv("QZ_MEMORY_LIMIT");
  EXPECT_EQ(qz::memory::readMachine().chosenLimit, qz::memory::parseSize(fromEnvironment ? fromEnvironment : ""));
  EXPECT_GT(qz::memory::readMachine().available, 0u);
}

}  // namespace
