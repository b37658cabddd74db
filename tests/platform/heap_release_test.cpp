// What the C library's heap gives back once the program has settled it:
// blocks of a picture's planes' sizes are mapped and unmapped whole even
// after bigger mapped blocks were freed (the library's own rule raises the
// size it maps from to the biggest of those, and the planes then stay in
// the arenas of the threads that made them); and what smaller blocks leave
// free between the blocks still held goes back when asked. The sanitizers
// bring heaps of their own, which these calls do not reach.
#include "platform/heap_release.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sanitizer_features.h"

namespace {

constexpr size_t kKiB = 1024;

// This process's resident memory, in KiB.
long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  std::string word;
  long kib = 0;
  while (in >> word)
    if (word == "VmRSS:" && in >> kib) return kib;
  return 0;
}

bool SanitizerHeap() { return QZ_ADDRESS_SANITIZER || QZ_THREAD_SANITIZER; }

TEST(HeapRelease, BlocksOfAPlanesSizeStayMappedAfterBiggerOnesWereFreed) {
  if (SanitizerHeap()) GTEST_SKIP() << "the sanitizer's heap maps blocks its own way";
  qz::memory::settleHeap();
  struct Case {
    size_t freedBefore, size;
  } const cases[] = {
      {3 * kKiB * kKiB, 786 * kKiB},  // a 1024 x 768 plane after a 1536 x 2048 one
      {8 * kKiB * kKiB, 300 * kKiB},
      {1 * kKiB * kKiB, 256 * kKiB},
  };
  std::thread([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.size / kKiB << " KiB after " << c.freedBefore / kKiB << " KiB");
      void* bigger = std::malloc(c.freedBefore);
      ASSERT_NE(bigger, nullptr);
      std::memset(bigger, 1, c.freedBefore);
      std::free(bigger);
      const size_t mapped = mallinfo2().hblks;
      void* block = std::calloc(1, c.size);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(mallinfo2().hblks, mapped + 1) << "the block came from an arena";
      std::free(block);
      EXPECT_EQ(mallinfo2().hblks, mapped);
    }
  }).join();
}

TEST(HeapRelease, WhatAThreadFreedBetweenHeldBlocksGoesBack) {
  if (SanitizerHeap()) GTEST_SKIP() << "the sanitizer's heap keeps memory its own way";
  qz::memory::settleHeap();
  constexpr int kBlocks = 400;
  constexpr size_t kBlockBytes = 100 * kKiB;  // under the mapped size: from the thread's arena
  std::vector<void*> held;
  long freedKiB = 0;
  std::thread([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      blocks.push_back(std::malloc(kBlockBytes));
      std::memset(blocks.back(), 1, kBlockBytes);
      held.push_back(std::malloc(64));  // keeps the freed blocks apart
    }
    const long before = ResidentKiB();
    for (void* block : blocks) std::free(block);
    freedKiB = before - ResidentKiB();
  }).join();
  const long kept = ResidentKiB();
  qz::memory::giveBackFreedMemory();
  const long givenBackKiB = kept - ResidentKiB();
  for (void* block : held) std::free(block);
  const long allKiB = long(kBlocks * kBlockBytes / kKiB);
  EXPECT_LT(freedKiB, allKiB / 4) << "the arena gave the blocks back by itself: the case shows nothing";
  EXPECT_GT(freedKiB + givenBackKiB, allKiB * 3 / 4) << "freed " << freedKiB << " KiB, given back " << givenBackKiB;
}

}  // namespace
