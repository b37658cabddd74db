// Disposed objects' memory: recently freed blocks stay dead and unused,
// and the memory held stays within the quarantine's bound however many
// objects come and go.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "objects/object_quarantine.h"
#include "objects/qz_object.h"
#include "platform/sanitizer_features.h"
#include "probe_classes.h"

#if QZ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
#if QZ_ADDRESS_SANITIZER || QZ_THREAD_SANITIZER
// The sanitizers' allocators answer this (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using qz::objects::objectQuarantine;
using qztest::ProbeClass;

// Bytes the process has asked for and not yet given back.
std::size_t bytesInUse() {
#if QZ_ADDRESS_SANITIZER || QZ_THREAD_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Sets the quarantine's bound for one test.
class QuarantineBound {
 public:
  explicit QuarantineBound(std::size_t bytes) : saved_(objectQuarantine().bound()) {
    objectQuarantine().setBound(bytes);
  }
  ~QuarantineBound() { objectQuarantine().setBound(saved_); }
  QuarantineBound(const QuarantineBound&) = delete;
  QuarantineBound& operator=(const QuarantineBound&) = delete;

 private:
  std::size_t saved_;
};

class ObjectQuarantine : public ::testing::Test {
 protected:
  qztest::ObjectSystem system;
  ProbeClass probe{"Probe"};
};

// A stale pointer to any of the last several thousand objects disposed is
// recognised as dead: no newer object gets its block, a method through it
// answers 0 and a second dispose through it destroys nothing.
TEST_F(ObjectQuarantine, RecentlyDisposedObjectsStayDeadAndTheirBlocksUnused) {
  std::vector<Qz_Object*> stale;
  for (int i = 0; i < 5000; ++i) stale.push_back(Qz_CreateObject("Probe", qztest::kProbeSetValue, 1000 + i));
  for (Qz_Object* o : stale) Qz_DisposeObject(o);
  std::set<Qz_Object*> freed(stale.begin(), stale.end());
  for (int i = 0; i < 5000; ++i) {
    Qz_Object* o = Qz_CreateObject("Probe");
    ASSERT_EQ(freed.count(o), 0u) << "a freed block was handed out again after " << i << " objects";
    freed.insert(o);
    Qz_DisposeObject(o);
  }
  std::vector<Qz_Object*> live;
  for (int i = 0; i < 200; ++i) {
    Qz_Object* o = Qz_CreateObject("Probe", qztest::kProbeSetValue, 7);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(freed.count(o), 0u) << "a freed block was handed out again";
    live.push_back(o);
  }
  for (Qz_Object* o : stale) {
    EXPECT_EQ(o->self, kQzDeadMark);
    EXPECT_EQ(Qz_DoMethod(o, qztest::kProbeGetValue), 0u);
    Qz_DisposeObject(o);
  }
  EXPECT_EQ(probe.live(), 200);
  for (Qz_Object* o : live) EXPECT_EQ(Qz_DoMethod(o, qztest::kProbeGetValue), 7u);
  for (Qz_Object* o : live) Qz_DisposeObject(o);
  EXPECT_EQ(probe.live(), 0);
}

// A million objects made and disposed leave the memory in use at most the
// bound above where it began, and the newest disposed still wait, dead
// (under AddressSanitizer a block given back too soon is reported here).
TEST_F(ObjectQuarantine, MemoryStaysWithinTheBoundOverAMillionDisposals) {
  const std::size_t bound = objectQuarantine().bound();
  const std::size_t before = bytesInUse();
  std::vector<Qz_Object*> newest;
  constexpr int kCycles = 1000000;
  constexpr int kNewest = 1000;
  for (int i = 0; i < kCycles; ++i) {
    Qz_Object* o = Qz_CreateObject("Probe");
    ASSERT_NE(o, nullptr);
    Qz_DisposeObject(o);
    if (i >= kCycles - kNewest) newest.push_back(o);
  }
  EXPECT_LE(objectQuarantine().bytes(), bound);
  const std::size_t after = bytesInUse();
  // Room for the allocator's and the list's rounding.
  constexpr std::size_t kSlack = std::size_t{1} << 20;
  EXPECT_LE(after, before + bound + kSlack) << "grew by " << (after - before) / 1024 << " KiB";
  for (Qz_Object* o : newest) {
    EXPECT_EQ(o->self, kQzDeadMark);
    Qz_DisposeObject(o);
  }
  EXPECT_EQ(probe.live(), 0);
}

TEST_F(ObjectQuarantine, WaitingBlocksArePoisonedButForTheirMark) {
#if QZ_ADDRESS_SANITIZER
  Qz_Object* o = Qz_CreateObject("Probe");
  ASSERT_NE(o, nullptr);
  const std::size_t size = probe.record.objectSize;
  Qz_DisposeObject(o);
  auto* bytes = reinterpret_cast<char*>(o);
  const std::size_t mark = offsetof(Qz_Object, self);
  EXPECT_EQ(__asan_region_is_poisoned(&o->self, sizeof o->self), nullptr);
  for (std::size_t at : {std::size_t{0}, offsetof(Qz_Object, objectClass), offsetof(Qz_Object, owner),
                         mark + sizeof(QzWord), offsetof(Qz_Object, nesting), size - 1}) {
    EXPECT_TRUE(__asan_address_is_poisoned(bytes + at)) << "byte " << at;
  }
#else
  GTEST_SKIP() << "only an AddressSanitizer build poisons memory";
#endif
}

// Objects made on one thread are disposed on another while a small bound
// makes every thread give back blocks others disposed: the counts stay
// right and ThreadSanitizer finds each block's last use ordered before the
// free that gives it back.
TEST_F(ObjectQuarantine, ObjectsDisposedAcrossThreadsLeaveInTurn) {
  QuarantineBound small(std::size_t{16} << 10);
  constexpr int kThreads = 4;
  constexpr int kObjects = 20000;
  std::mutex handOverLock;
  std::vector<Qz_Object*> handOver;
  auto work = [&](int value) {
    for (int i = 0; i < kObjects; ++i) {
      Qz_Object* mine = Qz_CreateObject("Probe", qztest::kProbeSetValue, value);
      Qz_Object* theirs = nullptr;
      {
        std::lock_guard<std::mutex> guard(handOverLock);
        handOver.push_back(mine);
        if (handOver.size() > 8) {
          theirs = handOver.front();
          handOver.erase(handOver.begin());
        }
      }
      if (theirs != nullptr) {
        EXPECT_NE(Qz_DoMethod(theirs, qztest::kProbeGetValue), 0u);
        Qz_DisposeObject(theirs);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t + 1);
  for (std::thread& t : threads) t.join();
  for (Qz_Object* o : handOver) Qz_DisposeObject(o);
  EXPECT_EQ(probe.live(), 0);
  EXPECT_LE(objectQuarantine().bytes(), objectQuarantine().bound());
}

}  // namespace
