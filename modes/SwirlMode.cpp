// SwirlMode: the image below the layer twisted about a centre, by 90
// degrees plus six times the strength at the centre, less and less outward
// to none at the image's farthest corner. A pixel whose twisted point falls
// off the image is black. Grey documents get the zoom-out blur for a
// strength below 1 and are left as they are otherwise.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/image_internal.h"
#include "modes/shared_below.h"
#include "modes/warp_strength.h"

namespace {

constexpr qz::modes::PanelSpec kPanel{"Swirl", qz::modes::kStrengthPanelRows<30>};

// The distance from the centre to the image's farthest corner, whole
// pixels, at least 1 (every pixel is at most that far, and a centre on a
// corner still has the others to fade toward).
int64_t Qz__FarthestCorner(int32_t width, int32_t height, int32_t cx, int32_t cy) {
  const double dx = std::max(std::abs(double(cx)), std::abs(double(width - 1) - cx));
  const double dy = std::max(std::abs(double(cy)), std::abs(double(height - 1) - cy));
  return std::max<int64_t>(1, int64_t(std::sqrt(dx * dx + dy * dy)));
}

// The turn at an angle of t hundredths of a degree: its sine and cosine
// times 1024, truncated.
struct Qz__Turn {
  int64_t sine, cosine;
};
Qz__Turn Qz__TurnAt(int64_t t) {
  const double theta = double(t) * 0.00017453292519943296;
  return {int64_t(1024 * std::sin(theta)), int64_t(1024 * std::cos(theta))};
}

// The turns of every angle from `first` on, worked out once on each thread
// for the angles a pass meets (from the centre's to the farthest corner's)
// rather than at every pixel; an angle outside them is worked out alone.
struct Qz__TurnTable {
  int64_t first = 0;
  std::vector<int16_t> sines, cosines;

  void cover(int64_t from, int64_t to) {
    if (!sines.empty() && from >= first && to < first + int64_t(sines.size())) return;
    first = from;
    sines.resize(size_t(to - from + 1));
    cosines.resize(sines.size());
    for (size_t i = 0; i < sines.size(); ++i) {
      const Qz__Turn turn = Qz__TurnAt(from + int64_t(i));
      sines[i] = int16_t(turn.sine);
      cosines[i] = int16_t(turn.cosine);
    }
  }
  Qz__Turn at(int64_t t) const {
    const uint64_t i = uint64_t(t - first);
    return i < sines.size() ? Qz__Turn{sines[i], cosines[i]} : Qz__TurnAt(t);
  }
};

QzWord Qz__RenderSwirl(Qz_Object* object, const Qz_ModeRenderMessage* message) {
  const Qz_ImageLock* block = qz::modes::strengthBlock(message);
  if (!block) return 1;
  const int32_t depth = block->image->depth;
  const qz::modes::StrengthSettings s = qz::modes::readStrengthSettings(object, block->image);
  qz::modes::SharedBelow below(message);
  if (!below.ok()) return 0;
  const qz::modes::SourceView& v = below.view();
  const int32_t n = 6 * s.strength;
  if (depth == 8) {
    qz::modes::zoomOutBlock(message, v, n < 1 ? -n : 0, s);
    return 1;
  }
  const int32_t w = v.width, h = v.height, cx = s.centreX, cy = s.centreY;
  const double reach = double(Qz__FarthestCorner(w, h, cx, cy));
  // Hundredths of a degree; dist <= reach, so it stays within 90 +- 1530 degrees.
  auto angle = [&](double dist) { return int64_t(100.0 * n + 9000 - 100.0 * n * dist / reach); };
  const double farthest = std::max({std::hypot(double(cx), double(cy)), std::hypot(double(w - 1 - cx), double(cy)),
                                    std::hypot(double(cx), double(h - 1 - cy)),
                                    std::hypot(double(w - 1 - cx), double(h - 1 - cy))});
  thread_local Qz__TurnTable turns;
  turns.cover(std::min(angle(0), angle(farthest)) - 1, std::max(angle(0), angle(farthest)) + 1);
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    const int32_t out = y - block->y0;
    uint8_t* const dst[3] = {message->r[out], message->g[out], message->b[out]};
    const int64_t dy = int64_t(y) - cy;
    for (int32_t x = block->x0; x <= block->x1; ++x) {
      const int64_t dx = int64_t(x) - cx;
      const Qz__Turn turn = turns.at(angle(std::sqrt(double(dx) * dx + double(dy) * dy)));
      const int64_t s1 = turn.sine, c1 = turn.cosine;
      const int64_t sx = cx + ((dx * s1 - dy * c1) >> 10), sy = cy + ((dx * c1 + dy * s1) >> 10);
      const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      for (int c = 0; c < 3; ++c) dst[c][x - block->x0] = inside ? v.at(c, int32_t(sx), int32_t(sy)) : 0;
    }
  }
  return 1;
}

const qz::kit::ClassDecl kSwirlMode = {
    .name = "SwirlMode", .superName = "RootMode", .classId = kQzSwirlModeClassId,
    .instance = qz::kit::instanceOf<qz::modes::StrengthModeObject>(),
    .handler = qz::modes::strengthModeHandler<Qz__RenderSwirl>, .attributes = qz::modes::strengthAttributes(),
    .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitSwirlModeClass(Qz_GlobalData*) { return qz::kit::addClass(kSwirlMode); }
QZ_EXPORT void Qz_CleanupSwirlModeClass(void) { qz::kit::removeClass(kSwirlMode); }
QZ_EXTERN_C_END
