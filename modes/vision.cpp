#include "modes/vision.h"

#include <algorithm>
#include <new>
#include <vector>

#include "modes/direction.h"
#include "modes/mode_fetch.h"
#include "modes/rank_filters.h"
#include "modes/row_combine.h"
#include "modes/row_copies.h"
#include "modes/shared_below.h"

namespace qz::modes::vision {

namespace {

// A sample at (x or its mirror W - 1 - x) + dx, (y or H - 1 - y) + dy.
struct Sample {
  int32_t dx = 0, dy = 0;
  bool mirrorX = false, mirrorY = false;
};

struct SampleSet {
  Sample at[9];
  int count = 0;
  void add(Sample s) { at[count++] = s; }
  // Four points a quarter turn apart.
  void addQuad(int32_t a, int32_t b) {
    add({-a, -b});
    add({a, b});
    add({b, -a});
    add({-b, a});
  }
};

SampleSet samplesOf(Kind kind, int32_t combine, int32_t a, int32_t b, int32_t a2, int32_t b2) {
  SampleSet set;
  switch (kind) {
    case Kind::Double:
      set.add({-a, -b});
      set.add({a, b});
      break;
    case Kind::Triple:
      set.add({});
      set.add({-a, -b});
      set.add({a, b});
      break;
    case Kind::Quad:
      set.addQuad(a, b);
      break;
    case Kind::Penta:
      set.add({});
      if (combine != kLightest) {
        set.addQuad(a, b);
        break;
      }
      // The image, a shifted copy and copies mirrored through the centre,
      // left to right and top to bottom.
      set.add({a, b});
      set.add({a, b, true, true});
      set.add({-b, -a, true, false});
      set.add({-b, -a, false, true});
      break;
    case Kind::Octa:
    case Kind::Nona:
      if (kind == Kind::Nona) set.add({});
      set.addQuad(a, b);
      set.addQuad(a2, b2);
      break;
  }
  return set;
}

}  // namespace

QzWord render(Kind kind, const Settings& settings, const Qz_ModeRenderMessage* message) {
  rank::Plane planes[3];
  const int planeCount = rank::blockPlanes(message, planes);
  if (planeCount == 0) return 1;
  const Qz_ImageLock* block = message->block;
  const ModeSize size = modeSize(block);
  const int32_t combine = std::clamp(settings.combine, 0, 2);
  const auto d = int16_t(settings.percent * std::min(size.width, size.height) / 100);
  const Direction first = directionFloor(settings.angle);
  const Direction second = secondArm(settings.angle, DirectionRounding::Floor);
  const SampleSet set = samplesOf(kind, combine, first.stepX(d), first.stepY(d), second.stepX(d), second.stepY(d));

  // Samples lie up to the whole distance away, mirrored ones anywhere: the
  // whole image below, fetched once for every strip and kept between passes
  // (a rectangle per block would composite thousands of rows for each one).
  SharedBelow below(message);
  if (!below.ok()) return 0;
  const SourceView& view = below.view();

  // Each sample's run of the row is a shifted or mirrored copy of a source
  // row (in place when no column is limited), and the runs combine whole.
  const int32_t count = block->x1 - block->x0 + 1;
  std::vector<uint8_t> runs;
  try {
    runs.resize(size_t(set.count) * size_t(count));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const CombineKernels& kernels = combineKernels();
  const CombineKernel combineRows =
      combine == kDarkest ? kernels.darkest : combine == kLightest ? kernels.lightest : kernels.mean;
  const uint8_t* rows[9];
  for (int p = 0; p < planeCount; ++p)
    for (int32_t y = block->y0; y <= block->y1; ++y) {
      for (int i = 0; i < set.count; ++i) {
        const Sample& s = set.at[i];
        const int32_t sy = std::clamp((s.mirrorY ? size.height - 1 - y : y) + s.dy, view.y0, view.y1);
        const SourceRow row = view.row(planes[p].channel, sy);
        uint8_t* run = runs.data() + size_t(i) * size_t(count);
        if (s.mirrorX) {
          copyMirrored(row, int64_t(size.width) - 1 - block->x0 + s.dx, size.width, count, run);
          rows[i] = run;
        } else {
          rows[i] = shiftedRow(row, int64_t(block->x0) + s.dx, size.width, count, run);
        }
      }
      combineRows(rows, set.count, count, planes[p].dst[y - block->y0]);
    }
  return 1;
}

}  // namespace qz::modes::vision
