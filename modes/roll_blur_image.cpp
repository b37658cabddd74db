// The roll blur worked out ring by ring.
//
// A pixel on ring r at place i takes itself, the ring's points at i - h and
// i + h and those at i +- k * step for k = 1 .. K (K * step < h), indices
// round the ring, points outside the picture left out; its value is the
// integer mean. Along the ring unrolled from -(h + step) to n - 1 + h, so
// that no index wraps, running sums that stride by the step give each
// k-run as one difference: the sum over k = 1 .. K of u[i + k * step] is
// S[i + K * step] - S[i], with S[j] = u[j] + S[j - step].
#include "modes/roll_blur_image.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace qz::modes {

LargeBytes::LargeBytes(size_t count) : size_(count) {
  constexpr size_t kPage = size_t(2) << 20;
  const size_t bytes = std::max<size_t>((count + kPage - 1) / kPage, 1) * kPage;
  data_.reset(static_cast<uint8_t*>(std::aligned_alloc(kPage, bytes)));
  if (!data_) throw std::bad_alloc();
  madvise(data_.get(), bytes, MADV_HUGEPAGE);
}

namespace {

// A picture's pixels, one 32-bit word each (its channels a byte apiece). A
// walk round a ring meets a new row at nearly every point where the ring
// runs steeply: packed pixels keep that to one cache line and one page per
// point, where planes would take one per channel.
class PackedPixels {
 public:
  PackedPixels(int32_t width, int32_t height)
      : width_(width), bytes_(size_t(width) * size_t(height) * sizeof(uint32_t)) {}

  uint32_t* row(int32_t y) { return data() + size_t(y) * size_t(width_); }
  uint32_t* address(int64_t x, int64_t y) const { return data() + size_t(y) * size_t(width_) + size_t(x); }
  uint32_t at(int64_t x, int64_t y) const { return *address(x, y); }

 private:
  uint32_t* data() const { return reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(bytes_.data())); }
  int32_t width_;
  LargeBytes bytes_;
};

// How many points ahead the walk round a ring asks for the memory it will
// touch, so that several rows are on their way at once.
constexpr int32_t kAhead = 16;

// One ring's samples and their strided running sums: per point its packed
// channels and whether it lies inside the picture, and per unrolled index
// the running sums of each channel and of the count inside.
class RingSums {
 public:
  void build(const std::vector<RollPoint>& points, const RollKey& key, const PackedPixels& picture,
             int32_t channels, int32_t h, int32_t step) {
    const auto n = int32_t(points.size());
    stride_ = channels + 1;
    values_.assign(size_t(n), 0);
    inside_.assign(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        const int64_t ax = int64_t(key.centreX) + points[size_t(i + kAhead)].x;
        const int64_t ay = int64_t(key.centreY) + points[size_t(i + kAhead)].y;
        if (ax >= 0 && ay >= 0 && ax < key.width && ay < key.height) __builtin_prefetch(picture.address(ax, ay));
      }
      const int64_t x = int64_t(key.centreX) + points[size_t(i)].x, y = int64_t(key.centreY) + points[size_t(i)].y;
      if (x < 0 || y < 0 || x >= key.width || y >= key.height) continue;
      values_[size_t(i)] = picture.at(x, y);
      inside_[size_t(i)] = 1;
    }
    lo_ = -(h + step);
    const int32_t length = n + 2 * h + step;
    sums_.resize(size_t(length) * size_t(stride_));
    int32_t idx = ((lo_ % n) + n) % n;  // the ring's index at unrolled index lo_
    for (int32_t jj = 0; jj < length; ++jj, idx = idx + 1 == n ? 0 : idx + 1) {
      uint32_t* at = sums_.data() + size_t(jj) * size_t(stride_);
      const uint32_t* before = jj >= step ? at - size_t(step) * size_t(stride_) : nullptr;
      const uint32_t v = values_[size_t(idx)];
      for (int32_t c = 0; c < channels; ++c) at[c] = ((v >> (8 * c)) & 0xFF) + (before ? before[c] : 0);
      at[channels] = inside_[size_t(idx)] + (before ? before[channels] : 0);
    }
  }

  // Point i's packed channels (0 outside the picture).
  uint32_t value(int32_t i) const { return values_[size_t(i)]; }
  // The running sum of channel c (channels: the count) at unrolled index j.
  uint32_t sum(int32_t j, int32_t c) const { return sums_[size_t(j - lo_) * size_t(stride_) + size_t(c)]; }

 private:
  int32_t lo_ = 0, stride_ = 1;
  std::vector<uint32_t> values_, sums_;
  std::vector<uint8_t> inside_;
};

// s / c for s < 256 * c and 0 < c < 65536, as (s * m) >> 40 with m =
// ceil(2^40 / c): the product's excess over s / c stays below 1 / c.
class MeanDivider {
 public:
  explicit MeanDivider(uint32_t largest) : magic_(size_t(largest) + 1) {
    for (uint32_t c = 1; c <= largest; ++c) magic_[c] = ((uint64_t(1) << 40) + c - 1) / c;
  }
  uint32_t operator()(uint32_t s, uint32_t c) const {
    return c < magic_.size() ? uint32_t((uint64_t(s) * magic_[c]) >> 40) : s / c;
  }

 private:
  std::vector<uint64_t> magic_;
};

}  // namespace

RollBlurImage blurAlongRings(const RollRings& rings, const RollKey& key, RollArc arc, const SourceView& view,
                             int32_t channels) {
  const int32_t first = channels == 3 ? 0 : 3;
  // The picture packed; the blurred one starts as it: pixels no ring
  // reaches, and those whose arc is shorter than a pixel, keep their value.
  PackedPixels picture(key.width, key.height), blurred(key.width, key.height);
  for (int32_t y = 0; y < key.height; ++y) {
    uint32_t* packed = picture.row(y);
    std::fill_n(packed, key.width, 0u);
    for (int32_t c = 0; c < channels; ++c) {
      const uint8_t* plane = view.row(first + c, y).from(0, key.width);
      for (int32_t x = 0; x < key.width; ++x) packed[x] |= uint32_t(plane[x]) << (8 * c);
    }
    std::copy_n(packed, key.width, blurred.row(y));
  }

  // A pixel's samples are itself and at most 2 h + 2 ring points.
  const MeanDivider divide(uint32_t(std::min<int64_t>(2 * int64_t(arc.reach(rings.last())) + 3, 65535)));
  std::vector<RollPoint> points;
  RingSums sums;
  for (int32_t r = rings.first; r <= rings.last(); ++r) {
    const int32_t h = arc.reach(r);
    if (h < 1) continue;
    const int32_t step = RollArc::step(h, arc.q), k = (h - 1) / step;
    rings.points(r, points);
    sums.build(points, key, picture, channels, h, step);
    const auto m = int32_t(rings.octant(r)), n = 8 * m;
    const uint8_t* owns = rings.owns.data() + rings.pointStart(r);
    for (int32_t o = 0, i = 0; o < 8; ++o)
      for (int32_t j = 0; j < m; ++j, ++i) {
        if (i + kAhead < n && owns[i + kAhead]) {
          const int64_t ax = int64_t(key.centreX) + points[size_t(i + kAhead)].x;
          const int64_t ay = int64_t(key.centreY) + points[size_t(i + kAhead)].y;
          if (ax >= 0 && ay >= 0 && ax < key.width && ay < key.height) __builtin_prefetch(blurred.address(ax, ay), 1);
        }
        if (!owns[i]) continue;
        // The ring's samples of a pixel at place i: the arc's ends and the two k-runs.
        uint32_t total[4];
        for (int32_t c = 0; c <= channels; ++c) {
          auto single = [&](int32_t at) { return sums.sum(at, c) - sums.sum(at - step, c); };
          total[c] = single(i - h) + single(i + h) + (sums.sum(i + k * step, c) - sums.sum(i, c)) +
                     (sums.sum(i - step, c) - sums.sum(i - (k + 1) * step, c));
        }
        const uint32_t count = total[channels] + 1;
        const RollPoint p = points[size_t(i)];
        const int64_t x = int64_t(key.centreX) + p.x, y = int64_t(key.centreY) + p.y;
        auto write = [&](int64_t px, int64_t py, uint32_t self) {
          uint32_t mean = 0;
          for (int32_t c = 0; c < channels; ++c)
            mean |= divide(total[c] + ((self >> (8 * c)) & 0xFF), count) << (8 * c);
          *blurred.address(px, py) = mean;
        };
        if (owns[i] & RollRings::kOwnsPoint) write(x, y, sums.value(i));
        if (owns[i] & RollRings::kOwnsSide) {
          const int64_t sx = o < 4 ? x + 1 : x - 1;
          write(sx, y, picture.at(sx, y));
        }
        if (owns[i] & RollRings::kOwnsStep) {
          const int64_t sy = y + (p.y > 0 ? 1 : -1);
          write(x, sy, picture.at(x, sy));
        }
      }
  }

  RollBlurImage out;
  out.channels = channels, out.width = key.width, out.height = key.height;
  out.planes = LargeBytes(size_t(channels) * size_t(key.width) * size_t(key.height));
  for (int32_t y = 0; y < key.height; ++y) {
    const uint32_t* packed = blurred.row(y);
    for (int32_t c = 0; c < channels; ++c) {
      uint8_t* plane = out.row(c, y);
      for (int32_t x = 0; x < key.width; ++x) plane[x] = uint8_t(packed[x] >> (8 * c));
    }
  }
  return out;
}

}  // namespace qz::modes
