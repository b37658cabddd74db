// Freed object blocks, oldest first, until they pass the bound.
#include "objects/object_quarantine.h"

#include <cstdlib>

#include "platform/sanitizer_features.h"

#if QZ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define QZ_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QZ_POISON(p, n) ((void)(p), (void)(n))
#define QZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qz::objects {

namespace {

// Everything but the self mark is poisoned while a block waits, so any
// stale use but the liveness test is reported.
void poisonHeld(Qz_Object* block, std::size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(block);
  const std::size_t markAt = offsetof(Qz_Object, self);
  const std::size_t afterMark = markAt + sizeof(QzWord);
  QZ_POISON(bytes, markAt);
  if (size > afterMark) QZ_POISON(bytes + afterMark, size - afterMark);
}

}  // namespace

void ObjectQuarantine::admit(Qz_Object* block, std::size_t size) {
  // Poisoned while still ours alone: once held, another thread may give it back.
  poisonHeld(block, size);
  admitAndTrim(block, size);
}

void ObjectQuarantine::setBound(std::size_t boundBytes) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    bound_ = boundBytes;
  }
  admitAndTrim(nullptr, 0);
}

void ObjectQuarantine::admitAndTrim(Qz_Object* block, std::size_t size) {
  Held leaving[kBatch];
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (block != nullptr) {
      held_.push_back({block, size});
      bytes_ += size + kBookkeepingBytes;
    }
    count = takeOverflow(leaving);
  }
  // A large block may push out more than one batch of small ones.
  while (count > 0) {
    giveBack(leaving, count);
    if (count < kBatch) break;
    std::lock_guard<std::mutex> guard(lock_);
    count = takeOverflow(leaving);
  }
}

std::size_t ObjectQuarantine::takeOverflow(Held* out) {
  std::size_t count = 0;
  while (bytes_ > bound_ && count < kBatch) {
    out[count] = held_.front();
    held_.pop_front();
    bytes_ -= out[count].size + kBookkeepingBytes;
    ++count;
  }
  return count;
}

void ObjectQuarantine::giveBack(const Held* held, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    QZ_UNPOISON(held[i].block, held[i].size);
    std::free(held[i].block);
  }
}

void ObjectQuarantine::releaseAll() {
  std::deque<Held> all;
  {
    std::lock_guard<std::mutex> guard(lock_);
    all.swap(held_);
    bytes_ = 0;
  }
  for (const Held& h : all) giveBack(&h, 1);
}

std::size_t ObjectQuarantine::bytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bytes_;
}

std::size_t ObjectQuarantine::blocks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return held_.size();
}

std::size_t ObjectQuarantine::bound() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bound_;
}

ObjectQuarantine& objectQuarantine() {
  static auto* quarantine = new ObjectQuarantine(ObjectQuarantine::kDefaultBoundBytes);
  return *quarantine;
}

}  // namespace qz::objects
