// The rank filters' kernels. The strips of a pass render at once, so a
// render's scratch is its own thread's (held per thread, never shared).
#include "modes/rank_filters.h"

#include "modes/mode_kit.h"
#include "objects/qz_notify.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qz::modes::rank {

int blockPlanes(const Qz_ModeRenderMessage* message, Plane planes[3]) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  if (!block || !block->image || block->x0 > block->x1 || block->y0 > block->y1) return 0;
  if (block->image->depth == 24) {
    planes[0] = {0, message->r};
    planes[1] = {1, message->g};
    planes[2] = {2, message->b};
    return 3;
  }
  if (block->image->depth == 8 && message->grey) {
    planes[0] = {3, message->grey};
    return 1;
  }
  return 0;
}

FetchRect widened(const Qz_ImageLock* block, int32_t rx, int32_t ry) {
  return {block->x0 - rx, block->y0 - ry, block->x1 + rx, block->y1 + ry};
}

PaddedRows::PaddedRows(int32_t x0, int32_t x1, int32_t rx, int32_t ry)
    : x0_(x0), rx_(rx), ry_(ry), stride_(x1 - x0 + 1 + 2 * rx), rows_(2 * ry + 1),
      scratch_(size_t(stride_) * size_t(rows_)), data_(scratch_.data()) {}

void PaddedRows::load(const SourceView& view, int channel, int32_t y) {
  for (int32_t j = 0; j < rows_; ++j)
    lineUpRow(view.row(channel, y - ry_ + j), x0_ - rx_, stride_, view.width, data_ + size_t(j) * size_t(stride_));
}

void median3x3BeyondRow(const PaddedRows& rows, int32_t threshold, int32_t count, uint8_t* out) {
  const NeighbourKernels& kernels = neighbourKernels();
  kernels.median3Row(rows.row(0), rows.row(1), rows.row(2), count, out);
  kernels.replaceBeyondRow(rows.row(1) + 1, out, threshold, count, out);
}

void windowMedianRow(const PaddedRows& rows, int32_t r, int32_t count, uint8_t* out) {
  if (r == 1) return neighbourKernels().median3Row(rows.row(0), rows.row(1), rows.row(2), count, out);
  const int32_t n = 2 * r + 1;
  const int32_t rank = (n * n - 1) / 2;
  std::array<int32_t, 256> histogram{};
  for (int32_t j = 0; j < n; ++j) {
    const uint8_t* row = rows.row(j);
    for (int32_t i = 0; i < n; ++i) ++histogram[row[i]];
  }
  // median: the value whose samples hold the rank; below: samples under it.
  int32_t median = 0, below = 0;
  while (below + histogram[size_t(median)] <= rank) below += histogram[size_t(median++)];
  for (int32_t i = 0;; ++i) {
    out[i] = uint8_t(median);
    if (i + 1 == count) break;
    for (int32_t j = 0; j < n; ++j) {
      const uint8_t* row = rows.row(j);
      const uint8_t leaving = row[i], entering = row[i + n];
      --histogram[leaving];
      ++histogram[entering];
      below += (entering < median) - (leaving < median);
    }
    while (below > rank) below -= histogram[size_t(--median)];
    while (below + histogram[size_t(median)] <= rank) below += histogram[size_t(median++)];
  }
}

namespace {

inline uint8_t Qz__MedianOf3(uint8_t a, uint8_t b, uint8_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

}  // namespace

void separableMedianRow(const PaddedRows& rows, int32_t r, int32_t count, uint8_t* out) {
  const int32_t n = 2 * r + 1;
  const int32_t width = count + 2 * r;
  thread_local std::vector<uint8_t> columnMedians, window;
  columnMedians.resize(static_cast<size_t>(width));
  if (r == 1) {
    // Three samples each: the median of three is two minima and a maximum.
    uint8_t* m = columnMedians.data();
    const uint8_t *a = rows.row(0), *b = rows.row(1), *c = rows.row(2);
    for (int32_t i = 0; i < width; ++i) m[i] = Qz__MedianOf3(a[i], b[i], c[i]);
    for (int32_t i = 0; i < count; ++i) out[i] = Qz__MedianOf3(m[i], m[i + 1], m[i + 2]);
    return;
  }
  window.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < width; ++i) {
    for (int32_t j = 0; j < n; ++j) window[size_t(j)] = rows.row(j)[i];
    std::nth_element(window.begin(), window.begin() + r, window.end());
    columnMedians[size_t(i)] = window[size_t(r)];
  }
  for (int32_t i = 0; i < count; ++i) {
    std::copy_n(columnMedians.begin() + i, n, window.begin());
    std::nth_element(window.begin(), window.begin() + r, window.end());
    out[i] = window[size_t(r)];
  }
}


}  // namespace qz::modes::rank

namespace qz::modes::rank {

namespace {

// Radii a slider never gives (negative, huge) are limited to the slider's.
constexpr int32_t kMaxFilterRadius = 100;

QzWord Qz__SetFilterRadius(Qz_Object* object, uint32_t setter, int32_t ExtremeModeObject::*radius, QzWord value) {
  auto* self = qz::kit::self<ExtremeModeObject>(object);
  const int32_t r = std::clamp(int32_t(value), 0, kMaxFilterRadius);
  bool changed = false;
  {
    std::lock_guard<std::mutex> guard(self->lock);
    changed = self->*radius != r;
    self->*radius = r;
  }
  if (!changed) return 0;
  Qz_DoNotify(object, setter, uint32_t(r));  // the panel shows the radius kept
  Qz_DoMethod(object->super, kQzModeChanged);
  return 0;
}

QzWord Qz__GetFilterRadius(Qz_Object* object, int32_t ExtremeModeObject::*radius) {
  auto* self = qz::kit::self<ExtremeModeObject>(object);
  std::lock_guard<std::mutex> guard(self->lock);
  return QzWord(self->*radius);
}

// The window's extreme is the extreme along the row of its columns'
// extremes, so a row costs one pass down the window's 2ry + 1 rows and one
// along the row, each a vector kernel, and no row is copied. The columns
// beyond the image repeat the edge columns' extremes.
QzWord Qz__RenderExtreme(const Qz_ModeRenderMessage* message, bool max, int32_t rx, int32_t ry) {
  const NeighbourKernels& kernels = neighbourKernels();
  std::optional<ScratchBytes> line;
  return forEachWindowedRow(message, rx, ry, [&](const SourceView& view, int channel, int32_t y, uint8_t* out) {
    const Qz_ImageLock* block = message->block;
    const int32_t count = block->x1 - block->x0 + 1, length = count + 2 * rx;
    // line[0] is column x0 - rx; the fetch holds the image's columns of the window.
    const int32_t left = block->x0 - rx, inside = view.x1 - view.x0 + 1;
    const int32_t before = view.x0 - left, after = length - before - inside;
    if (!line) line.emplace(size_t(length));
    // Sized here, after the fetch: a pass the fetch ran may have rendered a twin on this thread.
    thread_local std::vector<const uint8_t*> window;
    window.resize(size_t(2 * ry + 1));
    for (int32_t j = 0; j <= 2 * ry; ++j) window[size_t(j)] = view.row(channel, y - ry + j).from(view.x0, inside);
    uint8_t* columns = line->data() + before;
    kernels.extremeColumns(window.data(), 2 * ry + 1, max, inside, columns);
    std::memset(line->data(), columns[0], size_t(before));
    std::memset(columns + inside, columns[inside - 1], size_t(after));
    kernels.extremeWindow(line->data(), 2 * rx + 1, max, count, out);
  });
}

}  // namespace

template <bool Max>
QzWord extremeModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kQzModeRender: {
      auto* self = qz::kit::self<ExtremeModeObject>(object);
      int32_t rx = 0, ry = 0;
      {
        std::lock_guard<std::mutex> guard(self->lock);
        rx = self->xRadius;
        ry = self->yRadius;
      }
      return Qz__RenderExtreme(qz::modes::renderMessage(args), Max, rx, ry);
    }
    case kSetFilterXRadius: return Qz__SetFilterRadius(object, id, &ExtremeModeObject::xRadius, args[0]);
    case kSetFilterYRadius: return Qz__SetFilterRadius(object, id, &ExtremeModeObject::yRadius, args[0]);
    case kGetFilterXRadius: return Qz__GetFilterRadius(object, &ExtremeModeObject::xRadius);
    case kGetFilterYRadius: return Qz__GetFilterRadius(object, &ExtremeModeObject::yRadius);
    default: return qz::kit::inherited(object, id, args);
  }
}

template QzWord extremeModeDispatch<true>(Qz_Object*, uint32_t, const QzWord*);
template QzWord extremeModeDispatch<false>(Qz_Object*, uint32_t, const QzWord*);

}  // namespace qz::modes::rank
