/*
 * Holds what the swirl-type modes share: a handler that routes renders, centre setters and the
 * warp centre's common messages, and a settings read that clamps stored values and moves the
 * centre with the picture. It also holds the block check, the zoom-out pass and the burst's rays
 * and brightness. Centre coordinates from the entries are cut to 16 bits and stored unclamped.
 */
#include "modes/warp_strength.h"

#include <algorithm>
#include <cmath>

#include "image/image_internal.h"

#include "image/qz_mode_protocol.h"
#include "modes/mode_kit.h"
#include "modes/mode_settings.h"
#include "modes/radial_zoom.h"
#include "modes/row_random.h"

namespace qz::modes {

namespace {

StrengthModeObject* Qz__Self(Qz_Object* object) { return qz::kit::self<StrengthModeObject>(object); }

const qz::kit::Attribute kAttributes[] = {
    {.setter = kQzSwirlSetStrength, .getter = kQzSwirlGetStrength, .minimum = -255, .maximum = 255,
     .initial = 30, .field = qz::kit::field(&StrengthModeObject::strength), .changed = ownSettingChanged},
    {.setter = kQzSwirlSetQuality, .getter = kQzSwirlGetQuality, .minimum = 1, .maximum = 100, .initial = 7,
     .field = qz::kit::field(&StrengthModeObject::quality), .changed = ownSettingChanged},
};

// A centre coordinate is a 16-bit setting: what the entry sends, as stored.
QzWord Qz__SetCentre(Qz_Object* object, int axis, QzWord value, uint32_t setter) {
  // The low 16 bits are taken as signed, so 65535 arrives as -1, and no clamp to the document
  // follows.
  const int32_t stored = int16_t(value);
  setWarpCentre(object, Qz__Self(object)->centre, axis, stored, setter, false);
  return QzWord(uint32_t(stored));
}

}  // namespace

std::span<const qz::kit::Attribute> strengthAttributes() { return kAttributes; }

StrengthSettings readStrengthSettings(Qz_Object* mode, const Qz_Image* document) {
  StrengthModeObject* self = Qz__Self(mode);
  StrengthSettings s;
  // Clamped again at read, so the render sees -255..255 and 1..100 whatever was stored.
  s.strength = std::clamp(loadSetting(self->strength), -255, 255);
  s.quality = std::clamp(loadSetting(self->quality), 1, 100);
  // May move the centre for a new document size and update the entries.
  const WarpPoint centre = warpCentreFor(mode, self->centre, document);
  s.centreX = centre.x;
  s.centreY = centre.y;
  return s;
}

QzWord strengthModeDispatch(Qz_Object* mode, uint32_t id, const QzWord* args, StrengthRender render) {
  StrengthModeObject* self = Qz__Self(mode);
  switch (id) {
    case kQzModeRender: return render(mode, renderMessage(args));
    // The message id doubles as the setter whose entry shows the stored value.
    case kQzSwirlSetCentreX: return Qz__SetCentre(mode, 0, args[0], id);
    case kQzSwirlSetCentreY: return Qz__SetCentre(mode, 1, args[0], id);
    default: {
      constexpr WarpCentreMessages kCentreMessages{kQzSwirlSetCentreX, kQzSwirlSetCentreY, kQzSwirlGetCentreX,
                                                   kQzSwirlGetCentreY, kQzSwirlCentre};
      // Getters, the Centre button and a new layer are answered there; anything else goes to the
      // superclass.
      if (auto answer = answerWarpCentre(mode, self->centre, kCentreMessages, id, args)) return *answer;
      return qz::kit::inherited(mode, id, args);
    }
  }
}

const Qz_ImageLock* strengthBlock(const Qz_ModeRenderMessage* message) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  if (!block || !block->image || block->x0 > block->x1 || block->y0 > block->y1) return nullptr;
  return block->image->depth == 24 || block->image->depth == 8 ? block : nullptr;
}

void zoomOutBlock(const Qz_ModeRenderMessage* message, const SourceView& below, int32_t length,
                  const StrengthSettings& s) {
  const Qz_ImageLock* block = message->block;
  // Colour channels first, then the grey plane written for an 8-bit document.
  uint8_t* const* const outputs[4] = {message->r, message->g, message->b, message->grey};
  radialZoomPlanes(outputs, below, block->image->depth == 8, block->x0, block->y0, block->x1, block->y1, length,
                   s.centreX, s.centreY, s.quality, false);
}

BurstRays burstRays(int32_t seed) {
  RowRandom random;
  random.seed(uint32_t(seed));
  BurstRays rays{};
  for (double& r : rays) {
    // In floating point: whole-number division would leave rays of 0 and 1 only.
    const double a = random.next() / 32767.0;
    const double b = random.next() / 32767.0;
    // Draws of 0 and 32767 give 0.5 for that ray.
    r = (a + b) / 2;
  }
  return rays;
}

uint8_t burstValue(const BurstRays& rays, int32_t dx, int32_t dy, int32_t n) {
  // At the centre the angle means nothing, and the glow there is far past white.
  if (dx == 0 && dy == 0) return 255;
  const double fx = dx, fy = dy;
  // Along the centre row 1 / dy is infinite and the arc tangent a right angle.
  const double a = (0.51 - std::atan(fx * (1 / fy)) * 0.3183098861837907) * 80.0;
  const double whole = std::floor(a);
  const double f = a - whole;
  // Wraps into 0..79, negatives included; a runs from 0.8 to 80.8, so a whole of 80 lands on ray
  // 0. For 20.8, ray 20 weighs 0.2 and ray 21 weighs 0.8.
  const int32_t i = ((int32_t(whole) % 80) + 80) % 80;
  const double v = (1 - f) * rays[size_t(i)] + f * rays[size_t((i + 1) % 80)];
  // For n = 100, distance 90 gives g about 0.999, white before the ray term; distance 900 gives
  // about 0.1, or 25.5 of 255.
  const double g = 0.9 / (std::sqrt(fx * fx + fy * fy) / n + 0.001);
  return uint8_t(std::clamp(255.0 * (g + v * v), 0.0, 255.0));
}

}  // namespace qz::modes
