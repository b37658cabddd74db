// A mode's centre that moves with its picture. The centre is a point of the
// document, set for the size the document had then; when a render finds the
// document at another size (cropped, turned, scaled, enlarged), the centre
// moves before the render uses it: one taken from the layer goes to the
// layer's middle as it lies now, as on a picture made at that size, and one
// the user placed keeps its place in proportion to each side, so it stays
// on the picture. A mode can also say when its centre is stale at the same
// size (a centre taken from a layer that has moved). Every render of a pass
// reads it under the lock, so of the strips of a pass at a new size one
// moves it and the others find it moved.
//
//   self->followed.set(document->width, document->height, [&] { ...store the centre... });  // a setter
//   self->followed.follow(size.width, size.height, [&](int32_t oldWidth, int32_t oldHeight) {
//     ...store the moved centre...                                                         // a render
//   });
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace qz::modes {

class FollowedCentre {
 public:
  // A change of the centre: store() runs under the lock and the size the
  // centre is set for (the document's now) is noted with it, so a render
  // never finds the new centre with the old size.
  template <class Store>
  void set(int32_t width, int32_t height, Store store) {
    std::lock_guard<std::mutex> guard(lock_);
    store();
    seenWidth_ = width, seenHeight_ = height;
  }

  // At a render of a document of width x height: when the centre was set
  // for another size, move(oldWidth, oldHeight) runs (under the lock) and
  // the new size is noted. True when it ran.
  template <class Move>
  bool follow(int32_t width, int32_t height, Move move) {
    return follow(width, height, [] { return false; }, move);
  }

  // The same, and move also runs (with the size as it is) when stale()
  // says the centre no longer stands where it was put: a centre taken from
  // the layer whose layer lies elsewhere now, in a picture of the same size
  // (turned half round or mirrored, the layer smaller than the picture).
  template <class Stale, class Move>
  bool follow(int32_t width, int32_t height, Stale stale, Move move) {
    std::lock_guard<std::mutex> guard(lock_);
    const bool resized = seenWidth_ > 0 && seenHeight_ > 0 && (seenWidth_ != width || seenHeight_ != height);
    const bool moved = resized || stale();
    if (moved) move(resized ? seenWidth_ : width, resized ? seenHeight_ : height);
    seenWidth_ = width, seenHeight_ = height;
    return moved;
  }

  // A placed coordinate moved with its side from `was` to `now` pixels, kept in 16 bits.
  static int32_t inProportion(int32_t value, int32_t now, int32_t was) {
    if (was <= 0) return value;
    return int32_t(std::clamp<int64_t>(int64_t(value) * now / was, INT16_MIN, INT16_MAX));
  }

 private:
  std::mutex lock_;
  int32_t seenWidth_ = 0, seenHeight_ = 0;
};

}  // namespace qz::modes
