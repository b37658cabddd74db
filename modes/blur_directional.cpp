// The directional blurs' sample sets, their render and their class shape.
#include "modes/blur_directional.h"

#include <algorithm>
#include <cstdlib>

#include "modes/blur_kernels.h"
#include "modes/mode_fetch.h"
#include "modes/mode_kit.h"
#include "modes/mode_settings.h"
#include "modes/neighbour_kernels.h"

namespace qz::modes {

// Takes the largest absolute dx and dy separately, so taps (3, 0) and (0, -2) give a reach of (3,
// 2) even though no single tap reaches both.
Reach tapReach(std::span<const Tap> taps) {
  Reach reach;
  for (const Tap& t : taps) reach.x = std::max(reach.x, std::abs(t.dx)), reach.y = std::max(reach.y, std::abs(t.dy));
  return reach;
}

// Returns 1 without writing anything for a missing or empty block, no taps, or a depth other than
// 8 or 24. It returns 0 only when the widened fetch fails.
QzWord renderTaps(const Qz_ModeRenderMessage* message, std::span<const Tap> taps, TapMean mean, uint32_t divisor) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  if (!block || !block->image || block->y0 > block->y1 || block->x0 > block->x1 || taps.empty()) return 1;
  const ModeSize size = modeSize(block);
  if (size.depth != 8 && size.depth != 24) return 1;
  // Every sample lies inside what is fetched: the reach is the taps' own.
  const Reach reach = tapReach(taps);
  SpareFetch below(message, {block->x0 - reach.x, block->y0 - reach.y, block->x1 + reach.x, block->y1 + reach.y});
  if (!below.ok()) return 0;
  const SourceView& view = below.view();
  const int32_t x0 = block->x0, n = block->x1 - x0 + 1, width = size.width;
  // A divisor of 0 is treated as 1, so both the division and 32768 / d stay defined.
  const uint32_t d = std::max<uint32_t>(divisor, 1);
  const int32_t count = int32_t(taps.size());
  const TapMeanPlan plan = tapMeanPlan(mean == TapMean::Reciprocal15 ? TapFinish::Reciprocal15 : TapFinish::Divide,
                                       count, count, int32_t(d), 32768 / d);
  // The pixels whose taps all lie inside the image go to the row kernel;
  // the few at the ends clamp their columns one by one.
  int32_t dxMin = 0, dxMax = 0;
  for (const Tap& t : taps) dxMin = std::min(dxMin, t.dx), dxMax = std::max(dxMax, t.dx);
  // first is the first pixel whose leftmost tap column is at least 0, and last is the last pixel
  // whose rightmost tap column is at most width - 1. For example, with x0 0, n 10, width 10 and dx
  // from -2 to 3, first is 2 and last is 6. Pixels 0..1 and 7..9 are then clamped one by one,
  // while pixels 2..6 go to the kernel.
  const int32_t first = std::clamp(-dxMin - x0, 0, n), last = std::clamp(width - 1 - dxMax - x0, first - 1, n - 1);
  // These are kept per thread and reused between calls, so rendering a row allocates nothing once
  // they have grown.
  thread_local std::vector<const uint8_t*> lined;
  lined.resize(taps.size());
  thread_local std::vector<SourceRow> rows;
  rows.resize(taps.size());
  const NeighbourKernels& kernels = neighbourKernels();
  uint8_t** const outputs[4] = {message->r, message->g, message->b, message->grey};
  const int channels = size.depth == 24 ? 3 : 1;
  for (int c = 0; c < channels; ++c) {
    const int channel = size.depth == 24 ? c : 3;
    for (int32_t y = block->y0; y <= block->y1; ++y) {
      // Each row is one tap's source row, shifted by that tap's dy. It lies within the fetched
      // rectangle because the fetch was widened by the reach.
      for (size_t t = 0; t < taps.size(); ++t) rows[t] = view.row(channel, y + taps[t].dy);
      uint8_t* out = outputs[channel][y - block->y0];
      auto edgePixel = [&](int32_t i) {
        int64_t sum = 0;
        // Clamping the column repeats the edge column for samples beyond the image.
        for (size_t t = 0; t < taps.size(); ++t) sum += rows[t][std::clamp(x0 + i + taps[t].dx, 0, width - 1)];
        out[i] = finishTapSum(sum, plan);
      };
      for (int32_t i = 0; i < first; ++i) edgePixel(i);
      if (last >= first) {
        // Each tap gets a pointer to its first interior column, so the kernel reads all taps at
        // the same index.
        for (size_t t = 0; t < taps.size(); ++t) lined[t] = rows[t].from(x0 + first + taps[t].dx, last - first + 1);
        kernels.tapRow({lined.data(), nullptr, count}, plan, last - first + 1, out + first);
      }
      // The loop starts at max(first, last + 1), so when nothing is interior (last is first - 1)
      // the pixels before first are not rendered twice.
      for (int32_t i = std::max(first, last + 1); i < n; ++i) edgePixel(i);
    }
  }
  return 1;
}

}  // namespace qz::modes

namespace qz::modes {

// For example, length 3 gives 5 taps: the pixel, then steps 3, 2, 1 and 0.
std::vector<Tap> motionTaps(int32_t length, Direction d) {
  std::vector<Tap> taps{{0, 0}};
  for (int32_t k = length; k >= 0; --k) taps.push_back({d.stepX(k), d.stepY(k)});
  return taps;
}

// This gives 2 length + 3 taps in all; each k pushes the step backwards and then forwards.
std::vector<Tap> panTaps(int32_t length, Direction d) {
  std::vector<Tap> taps{{0, 0}};
  for (int32_t k = length; k >= 0; --k) {
    taps.push_back({-d.stepX(k), -d.stepY(k)});
    taps.push_back({d.stepX(k), d.stepY(k)});
  }
  return taps;
}

// A length below 1 keeps the defaults (step 1, n 0, count 1). step is 100 / percent, limited to at
// most the length, and a step below 2 becomes 1. As a trace, length 10, percent 30 and 4 arms give
// step 3, n 4 and count 17. Then 3 * 17 / 4 is 12, which exceeds 10, so the result falls back to
// {10, 1, 5}.
ArmSteps armSteps(int32_t length, int32_t percent, int32_t arms) {
  ArmSteps a;
  if (length < 1) return a;
  a.step = 100 / std::max(percent, 1);
  if (a.step >= length) a.step = length;
  if (a.step < 2) a.step = 1;
  a.n = (length + a.step - 1) / a.step;
  a.count = 1 + arms * a.n;
  if (a.step * a.count / arms > length) a = {length, 1, 1 + arms};
  return a;
}

namespace {

// Four samples at (dx, dy) from the pixel, both ways and at right angles.
void Qz__AddCross(std::vector<Tap>& taps, int32_t dx, int32_t dy) {
  // These are the offset and its three quarter turns: rotated by 180 degrees and by plus and minus
  // 90 degrees.
  taps.push_back({-dx, -dy});
  taps.push_back({dx, dy});
  taps.push_back({dy, -dx});
  taps.push_back({-dy, dx});
}

// The offsets of n steps along d: accumulated in 1/256 columns, so they
// drift from k times the first step.
std::vector<Tap> Qz__ArmTaps(const ArmSteps& a, std::span<const Direction> directions) {
  std::vector<Tap> taps{{0, 0}};
  // There is one accumulator per direction, which holds at most two.
  int32_t acc[2][2] = {};
  for (int32_t k = 0; k < a.n; ++k)
    for (size_t i = 0; i < directions.size(); ++i) {
      // Each step's increment is truncated by >> 2 before it is added. If dx * step is 5, four
      // steps accumulate 4, not 20 >> 2 = 5. The >> 8 floors negative values.
      acc[i][0] += (int32_t(directions[i].dx) * a.step) >> 2;
      acc[i][1] += (int32_t(directions[i].dy) * a.step) >> 2;
      Qz__AddCross(taps, acc[i][0] >> 8, acc[i][1] >> 8);
    }
  return taps;
}

}  // namespace

std::vector<Tap> crossTaps(int32_t length, int32_t percent, Direction d) {
  const Direction one[] = {d};
  return Qz__ArmTaps(armSteps(length, percent, 4), one);
}

std::vector<Tap> starTaps(int32_t length, int32_t percent, Direction d, Direction second) {
  const Direction both[] = {d, second};
  return Qz__ArmTaps(armSteps(length, percent, 8), both);
}

}  // namespace qz::modes

namespace qz::modes {
namespace {

// The header comes first, then the three settings that kRows' field entries point at.
struct Qz_DirectionalBlurObject {
  Qz_Object header;
  int16_t length = 0, angle = 0, percent = 0;
};
using DirectionalObject = Qz_DirectionalBlurObject;

// The defaults come from each class's description, set once it is made.
const qz::kit::Attribute kRows[] = {
    {.setter = kQzDirectionalSetLength, .getter = kQzDirectionalGetLength, .minimum = 1, .maximum = 255,
     .initial = 1, .field = qz::kit::field(&DirectionalObject::length), .changed = ownSettingChanged,
     .answersZero = true},
    {.setter = kQzDirectionalSetAngle, .getter = kQzDirectionalGetAngle,
     .field = qz::kit::field(&DirectionalObject::angle), .changed = ownSettingChanged, .answersZero = true},
    {.setter = kQzDirectionalSetPercent, .getter = kQzDirectionalGetPercent, .minimum = 1, .maximum = 100,
     .initial = 1, .field = qz::kit::field(&DirectionalObject::percent), .changed = ownSettingChanged},
};

const DirectionalBlur* Qz__BlurOf(Qz_Object* object) {
  const qz::kit::ClassDecl* decl = qz::kit::declOf(object);
  // family is the DirectionalBlur that directionalBlurClass stored, so the pointer is valid only
  // while that blur lives.
  return decl ? static_cast<const DirectionalBlur*>(decl->family) : nullptr;
}

QzWord Qz__DirectionalHandler(Qz_Object* object, uint32_t id, const QzWord* args) {
  // Only the render message is handled here; every other message goes to the superclass, as does a
  // render on an object that has no blur.
  const DirectionalBlur* blur = id == kQzModeRender ? Qz__BlurOf(object) : nullptr;
  if (!blur) return qz::kit::inherited(object, id, args);
  const DirectionalObject* self = qz::kit::self<DirectionalObject>(object);
  // Read once; the rows keep them in range.
  const DirectionalSettings s{loadSetting(self->length), loadSetting(self->angle), loadSetting(self->percent)};
  return blur->render(renderMessage(args), s);
}

bool Qz__SetDefaults(Qz_Object* object) {
  const DirectionalBlur* blur = Qz__BlurOf(object);
  if (!blur) return false;
  Qz_DoMethod(object, kQzDirectionalSetLength, uint32_t(blur->length));
  // The angle goes through int32_t, so a negative default sign-extends into the word.
  Qz_DoMethod(object, kQzDirectionalSetAngle, uint32_t(int32_t(blur->angle)));
  // The percentage is set only when the class has that row, which it does when percent is
  // non-zero.
  if (blur->percent) Qz_DoMethod(object, kQzDirectionalSetPercent, uint32_t(blur->percent));
  if (blur->panel) buildPanel(object, *blur->panel);
  return true;
}

}  // namespace

qz::kit::ClassDecl directionalBlurClass(const DirectionalBlur& blur) {
  return {.name = blur.name, .superName = "RootMode", .classId = kQzDirectionalBlurClassId,
          .instance = qz::kit::instanceOf<DirectionalObject>(), .handler = Qz__DirectionalHandler,
          .attributes = std::span<const qz::kit::Attribute>(kRows).first(blur.percent ? 3 : 2),
          .setUp = Qz__SetDefaults, .family = &blur};
}

}  // namespace qz::modes
