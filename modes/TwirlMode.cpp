// TwirlMode: the image below the layer turned about a focus inside a
// circle, by the full angle at the focus and by nothing at the radius;
// pixels outside the circle, or whose turned point leaves the image, show
// themselves. Low quality turns in integers with a quarter-wave sine table
// and takes the nearest pixel; high quality turns in floating point and
// interpolates bilinearly.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "image/image_internal.h"
#include "image/qz_mode_protocol.h"
#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/qz_warp_modes.h"
#include "modes/shared_below.h"
#include "modes/warp_centre.h"

namespace {

// Radius and angle are set through attributes. high is set only by the two quality choices, and
// the focus lives in centre.
struct Qz_TwirlModeObject {
  Qz_Object header;
  qz::modes::WarpCentre centre;
  int32_t radius = 200, angle = 360, high = 0;
};

Qz_TwirlModeObject* Qz__Self(Qz_Object* object) { return qz::kit::self<Qz_TwirlModeObject>(object); }

// Both ranges are the int16 range, wider than the panel's −512..512 radius slider. The quality
// flag and focus are not attributes; the dispatcher handles them.
const qz::kit::Attribute kSettings[] = {
    {.setter = kQzTwirlSetRadius, .minimum = INT16_MIN, .maximum = INT16_MAX, .initial = 200,
     .field = qz::kit::field(&Qz_TwirlModeObject::radius), .changed = qz::modes::ownSettingChanged,
     .answersZero = true},
    {.setter = kQzTwirlSetAngle, .minimum = INT16_MIN, .maximum = INT16_MAX, .initial = 360,
     .field = qz::kit::field(&Qz_TwirlModeObject::angle), .changed = qz::modes::ownSettingChanged,
     .answersZero = true},
};

constexpr qz::modes::PanelRow kPanelRows[] = {
    qz::modes::column(),
    qz::modes::number("Focus X", kQzTwirlSetFocusX, 127),
    qz::modes::number("Focus Y", kQzTwirlSetFocusY, 127),
    qz::modes::button("Center", kQzTwirlCentre),
    qz::modes::end(),
    qz::modes::space(10),
    qz::modes::column(),
    qz::modes::slider("Radius", kQzTwirlSetRadius, -512, 512, 200, "%d"),
    qz::modes::angle("Angle", kQzTwirlSetAngle, 360),
    qz::modes::space(5),
    qz::modes::text("Quality"),
    qz::modes::radioPair("Low", kQzTwirlChooseLow, "High", kQzTwirlChooseHigh, 0),
    qz::modes::end()};
constexpr qz::modes::PanelSpec kPanel{"Twirl", kPanelRows};

// A quarter wave in 257 steps, 256 standing for 1.0; 1024 steps to the turn.
constexpr int32_t kQuarter = 256, kTurn = 1024;
// Entry i is floor(256·sin(i·π/512)). For example, entry 128 is 181 and entry 256 is 256. The
// table is built once, on first use.
const std::array<uint16_t, kQuarter + 1>& Qz__SineTable() {
  static const std::array<uint16_t, kQuarter + 1> table = [] {
    std::array<uint16_t, kQuarter + 1> t{};
    for (int32_t i = 0; i <= kQuarter; ++i) t[size_t(i)] = uint16_t(256.0 * std::sin(i * std::numbers::pi / 512));
    return t;
  }();
  return table;
}

// Folds any j onto the quarter table. The mask maps −1 to 1023. For example, j = 300 reads t[212],
// j = 600 reads −t[88], and j = 900 reads −t[124].
int32_t Qz__Wave(int32_t j) {
  const auto& t = Qz__SineTable();
  j &= kTurn - 1;
  if (j <= 256) return t[size_t(j)];
  if (j <= 512) return t[size_t(512 - j)];
  if (j <= 768) return -t[size_t(j - 512)];
  return -t[size_t(1024 - j)];
}

constexpr double kStepsPerDegree = 2.8444444444444446;  // 1024 / 360

// The low-quality source point; false: the pixel shows itself.
bool Qz__LowSource(int32_t dx, int32_t dy, int32_t radius, int32_t angle, int32_t cx, int32_t cy, int32_t w,
                   int32_t h, int32_t* sx, int32_t* sy) {
  // The distance is truncated to whole pixels before the radius test.
  const int64_t d = int64_t(std::sqrt(double(dx) * dx + double(dy) * dy));
  // Only called with radius > 0, so the division below cannot be by zero.
  if (d >= radius) return false;
  // The angle falls linearly with distance, using integer division. For angle 360, radius 200 and
  // d = 100, a = 360 − 180 = 180 degrees.
  const int32_t a = int32_t(angle - (int64_t(angle) * d) / radius);
  // The lookup is shifted a quarter wave, which gives the cosine. For a = 180 the index is 256 +
  // 512 = 768, and Wave(768) = −256.
  const int64_t c = Qz__Wave(kQuarter - int32_t(a * -kStepsPerDegree));
  const int64_t s = Qz__Wave(int32_t(a * kStepsPerDegree));
  // The shift by 8 undoes the table's scale of 256. With a = 180 (c = −256, s = 0) this gives x =
  // cx − dx and y = cy − dy.
  const int64_t x = cx + ((dx * c + dy * s) >> 8), y = cy + ((dy * c - dx * s) >> 8);
  // On false, *sx and *sy are left untouched, so the caller's own x and y remain.
  if (x < 0 || x > w - 1 || y < 0 || y > h - 1) return false;
  *sx = int32_t(x);
  *sy = int32_t(y);
  return true;
}

QzWord Qz__Render(Qz_TwirlModeObject* self, const Qz_ModeRenderMessage* message) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  if (!block || !block->image || block->x0 > block->x1 || block->y0 > block->y1) return 1;
  const int32_t depth = block->image->depth;
  if (depth != 24 && depth != 8) return 1;
  qz::modes::SharedBelow below(message);
  if (!below.ok()) return 1;
  const qz::modes::SourceView& v = below.view();
  const int32_t w = v.width, h = v.height;
  // A negative radius flips both signs, so radius −100 with angle 90 turns as radius 100 with
  // angle −90.
  int32_t radius = qz::modes::loadSetting(self->radius), angle = qz::modes::loadSetting(self->angle);
  if (radius < 0) {
    radius = -radius;
    angle = -angle;
  }
  const bool high = qz::modes::loadSetting(self->high) != 0;
  // The focus is not clamped. Reads below go through clampX and clampY instead.
  const qz::modes::WarpPoint centre = qz::modes::warpCentreFor(&self->header, self->centre, block->image);
  const int32_t cx = centre.x, cy = centre.y;
  const int channels = depth == 24 ? 3 : 1;
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    const int32_t out = y - block->y0;
    uint8_t* const dst[3] = {depth == 24 ? message->r[out] : message->grey[out],
                             depth == 24 ? message->g[out] : nullptr, depth == 24 ? message->b[out] : nullptr};
    const int32_t dy = y - cy;
    for (int32_t x = block->x0; x <= block->x1; ++x) {
      const int32_t dx = x - cx;
      uint8_t* const at[3] = {dst[0] + (x - block->x0), dst[1] ? dst[1] + (x - block->x0) : nullptr,
                              dst[2] ? dst[2] + (x - block->x0) : nullptr};
      auto plane = [&](int c) { return depth == 24 ? c : 3; };
      if (!high) {
        int32_t sx = x, sy = y;
        // The result is ignored on purpose: when it is false, sx and sy still hold x and y.
        if (radius > 0) Qz__LowSource(dx, dy, radius, angle, cx, cy, w, h, &sx, &sy);
        for (int c = 0; c < channels; ++c) *at[c] = v.at(plane(c), v.clampX(sx), v.clampY(sy));
        continue;
      }
      const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
      double fx = x, fy = y;
      if (radius > 0 && d < radius) {
        // The angle falls from the full angle at the focus to 0 at the radius, then is converted
        // from degrees to radians.
        const double theta = (angle - angle * d * (1.0 / radius)) * 0.017453292519943295;
        const double co = std::cos(theta), si = std::sin(theta);
        // This is the same rotation as the low path, in floating point and without truncation.
        const double tx = cx + dx * co + dy * si, ty = cy + (dy * co - dx * si);
        // Written so a not-a-number falls back to the pixel itself.
        if (tx >= 0 && tx <= w - 1 && ty >= 0 && ty <= h - 1) {
          fx = tx;
          fy = ty;
        }
      }
      // For fx = 10.25: x0 = 10, x1 = 11 and p = 0.75, so column 10 gets weight 0.75. For a whole
      // fx, x0 = x1 and p = 0, so all the weight goes to that one column.
      const int32_t x0 = int32_t(std::floor(fx)), x1 = int32_t(std::ceil(fx));
      const int32_t y0 = int32_t(std::floor(fy)), y1 = int32_t(std::ceil(fy));
      const double p = x1 - fx, q = y1 - fy;
      for (int c = 0; c < channels; ++c) {
        const int pl = plane(c);
        const double value = v.at(pl, v.clampX(x0), v.clampY(y0)) * p * q +
                             v.at(pl, v.clampX(x1), v.clampY(y0)) * (1 - p) * q +
                             v.at(pl, v.clampX(x0), v.clampY(y1)) * p * (1 - q) +
                             v.at(pl, v.clampX(x1), v.clampY(y1)) * (1 - p) * (1 - q);
        *at[c] = uint8_t(std::clamp(value, 0.0, 255.0));
      }
    }
  }
  return 1;
}

// Either box's choice sets the quality; the panel's pair keeps the other box clear.
QzWord Qz__Choose(Qz_TwirlModeObject* self, int32_t high) {
  std::atomic_ref<int32_t>(self->high).store(high, std::memory_order_relaxed);
  qz::modes::ownSettingChanged(&self->header);
  return 0;
}

QzWord Qz__TwirlDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  Qz_TwirlModeObject* self = Qz__Self(object);
  switch (id) {
    case kQzModeRender: return Qz__Render(self, qz::modes::renderMessage(args));
    case kQzTwirlSetFocusX:
      // The focus value is narrowed to int16 before it is stored.
      qz::modes::setWarpCentre(object, self->centre, 0, int16_t(args[0]), kQzTwirlSetFocusX, false);
      return 0;
    case kQzTwirlSetFocusY:
      qz::modes::setWarpCentre(object, self->centre, 1, int16_t(args[0]), kQzTwirlSetFocusY, false);
      return 0;
    case kQzTwirlChooseLow: return Qz__Choose(self, 0);
    case kQzTwirlChooseHigh: return Qz__Choose(self, 1);
    default: {
      // The focus has no getters.
      constexpr qz::modes::WarpCentreMessages kFocusMessages{kQzTwirlSetFocusX, kQzTwirlSetFocusY, 0, 0,
                                                            kQzTwirlCentre};
      // The zero getter ids pass through answerWarpCentre, which still handles the centre button
      // before anything falls to the superclass.
      if (auto answer = qz::modes::answerWarpCentre(object, self->centre, kFocusMessages, id, args)) return *answer;
      return qz::kit::inherited(object, id, args);
    }
  }
}

const qz::kit::ClassDecl kTwirlMode = {
    .name = "TwirlMode", .superName = "RootMode", .classId = kQzTwirlModeClassId,
    .instance = qz::kit::instanceOf<Qz_TwirlModeObject>(), .handler = Qz__TwirlDispatch,
    .attributes = kSettings, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitTwirlModeClass(Qz_GlobalData*) { return qz::kit::addClass(kTwirlMode); }
QZ_EXPORT void Qz_CleanupTwirlModeClass(void) { qz::kit::removeClass(kTwirlMode); }
// The quarter-wave sine table's entry i (0..256), for tests.
QZ_EXPORT int32_t Qz__TwirlSine(int32_t i) { return i >= 0 && i <= 256 ? Qz__SineTable()[size_t(i)] : 0; }
QZ_EXTERN_C_END
