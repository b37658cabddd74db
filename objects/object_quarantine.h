// Where freed object blocks wait before their memory is given back.
//
// A disposed object's block keeps its dead self mark for a while, so a stale
// pointer to it is recognised as dead (a second dispose is refused, a method
// answers 0) instead of reading freed memory or answering for a newer object
// that got the same address. Blocks leave oldest first once the blocks held
// pass a bound in bytes, so the memory held stays bounded however long the
// program runs.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

#include "host/qz_export.h"
#include "objects/qz_object.h"

namespace qz::objects {

class QZ_EXPORT ObjectQuarantine {
 public:
  // Measured: about 53,000 blocks of what loads and saves through the
  // image-file library dispose (the last 5,900 loads and saves), or 43,000
  // of a batch conversion's (its last 340 files).
  static constexpr std::size_t kDefaultBoundBytes = std::size_t{8} << 20;

  explicit ObjectQuarantine(std::size_t boundBytes) : bound_(boundBytes) {}
  ObjectQuarantine(const ObjectQuarantine&) = delete;
  ObjectQuarantine& operator=(const ObjectQuarantine&) = delete;

  // What each block held costs beyond its own bytes: the allocator's header
  // and rounding (about 16) and its entry in the list (16). Counted against
  // the bound, so the bound is the memory held.
  static constexpr std::size_t kBookkeepingBytes = 32;

  // Takes a freed block of `size` bytes whose self mark is already dead;
  // gives back the oldest blocks held while they pass the bound.
  void admit(Qz_Object* block, std::size_t size);
  // Gives back every block held.
  void releaseAll();
  // Changes the bound; blocks over the new one leave at once.
  void setBound(std::size_t boundBytes);

  // Memory held, bookkeeping included.
  std::size_t bytes() const;
  std::size_t blocks() const;
  std::size_t bound() const;

 private:
  struct Held {
    Qz_Object* block;
    std::size_t size;
  };
  // Blocks leave in batches of this many: each batch is given back after
  // the lock is let go, so no free runs under it.
  static constexpr std::size_t kBatch = 32;

  // Moves the oldest blocks over the bound into `out` (at most kBatch);
  // answers how many. Called under lock_.
  std::size_t takeOverflow(Held* out);
  // Admits `block` when it is not null, then gives back what passes the bound.
  void admitAndTrim(Qz_Object* block, std::size_t size);
  static void giveBack(const Held* held, std::size_t count);

  mutable std::mutex lock_;  // a leaf: nothing else is taken while it is held
  std::deque<Held> held_;    // oldest first
  std::size_t bytes_ = 0;
  std::size_t bound_;
};

// The runtime's quarantine; never destroyed, so a thread still freeing an
// object while the process exits finds it.
QZ_EXPORT ObjectQuarantine& objectQuarantine();

}  // namespace qz::objects
