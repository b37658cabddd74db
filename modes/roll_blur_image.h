// The roll blur of a whole picture from its ring tables, worked out ring by
// ring: each ring's samples are gathered once, in order round the circle,
// and every pixel on the ring takes its arc's sum from strided running sums
// of them, so a pixel costs a few table reads however wide its arc. The
// bytes are those of sampling each pixel's arc one point at a time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/qz_export.h"
#include "modes/mode_fetch.h"
#include "modes/roll_rings.h"

namespace qz::modes {

// How far apart the samples of an arc lie: h points either side of the
// pixel's place, every step'th of them taken (and the arc's two ends).
struct RollArc {
  double half;  // half the arc in radians, quantised to whole pixels on the outermost ring
  double q;     // how much the step grows as the quality falls: (100 - quality) / 99

  int32_t reach(int32_t radius) const { return int32_t(std::floor(radius * half)); }
  static int32_t step(int32_t h, double q) { return std::clamp(int32_t(std::floor((h - 1) * q + 1.0)), 1, h); }
};

// Bytes for a picture, uninitialised, on 2 MB pages where the system gives
// them: far fewer pages to fault in and to keep translations for than the
// usual small ones, for tables read and written all over. Throws
// std::bad_alloc when there is no memory.
class LargeBytes {
 public:
  LargeBytes() = default;
  QZ_EXPORT explicit LargeBytes(size_t count);
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> data_;
  size_t size_ = 0;
};

// The blurred picture: `channels` planes (red, green, blue, or grey) of
// width x height bytes, row after row.
struct RollBlurImage {
  int32_t channels = 0, width = 0, height = 0;
  LargeBytes planes;
  const uint8_t* row(int32_t channel, int32_t y) const {
    return planes.data() + (size_t(channel) * size_t(height) + size_t(y)) * size_t(width);
  }
  uint8_t* row(int32_t channel, int32_t y) {
    return planes.data() + (size_t(channel) * size_t(height) + size_t(y)) * size_t(width);
  }
};

// The picture in `view` (the whole of it, key.width x key.height) blurred
// round the key's centre. Channels 3 reads the view's red, green and blue,
// 1 its grey. Throws std::bad_alloc when there is no memory.
QZ_EXPORT RollBlurImage blurAlongRings(const RollRings& rings, const RollKey& key, RollArc arc,
                                       const SourceView& view, int32_t channels);

}  // namespace qz::modes
