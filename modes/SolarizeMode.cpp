// SolarizeMode: inverts each channel at or above a threshold and keeps the
// rest, on colour and grey images. It answers the render method, the
// compositor's row-kernel and whole-block questions, and its threshold setter
// and getter; its panel holds one slider.
#include "modes/mode_panel.h"
#include "modes/mode_kit.h"
#include "modes/mode_settings.h"
#include "modes/point_kernels.h"
#include "modes/point_tonal.h"
#include "modes/qz_point_modes.h"

namespace {

struct Qz_SolarizeModeObject {
  Qz_Object header;
  int16_t threshold = 127;
};

const qz::kit::Attribute kAttributes[] = {
    {.setter = kQzSolarizeSetThreshold, .getter = kQzSolarizeGetThreshold, .minimum = 0,
     .maximum = 255, .initial = 127, .field = qz::kit::field(&Qz_SolarizeModeObject::threshold),
     .changed = qz::modes::ownSettingChanged, .answersZero = true}};

constexpr qz::modes::PanelRow kPanelRows[] = {qz::modes::slider(90, kQzSolarizeSetThreshold, 0, 255, 127)};
constexpr qz::modes::PanelSpec kPanel{"Solarize", kPanelRows};

struct Qz__Threshold {
  int32_t t;
};

// Each channel inverted from the threshold up.
void Qz__SolarizeRows(const Qz__Threshold& s, const uint8_t* const below[3], uint8_t* const out[3], int32_t count) {
  const auto invert = qz::modes::pointKernels().invertFrom;
  for (int c = 0; c < 3; ++c) invert(below[c], out[c], count, s.t);
}
using Qz__Rows = qz::modes::PointRows<Qz__Threshold, Qz__SolarizeRows>;

Qz__Threshold Qz__Read(Qz_Object* object) {
  return {qz::modes::loadSetting(qz::kit::self<Qz_SolarizeModeObject>(object)->threshold)};
}

// A grey image's plane goes through the same rule.
QzWord Qz__RenderSolarize(Qz_Object* object, const Qz_ModeRenderMessage* message) {
  const Qz__Threshold s = Qz__Read(object);
  const Qz_ImageLock* lock = message ? message->block : nullptr;
  if (lock && lock->image && lock->image->depth == 8) {
    const auto invert = qz::modes::pointKernels().invertFrom;
    return qz::modes::tonal::renderGreyRows(
        message, [&](const uint8_t* src, uint8_t* dst, int32_t count) { invert(src, dst, count, s.t); });
  }
  return Qz__Rows::render(message, s, 1);
}

QzWord Qz__SolarizeModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kQzModeRender: return Qz__RenderSolarize(object, qz::modes::renderMessage(args));
    case kQzModeGetRowKernel: return Qz__Rows::rowKernel(args, Qz__Read(object));
    case kQzModeWritesWholeBlock: return 1;
    default: return qz::kit::inherited(object, id, args);
  }
}

const qz::kit::ClassDecl kSolarizeMode = {
    .name = "SolarizeMode", .superName = "RootMode", .classId = kQzSolarizeModeClassId,
    .instance = qz::kit::instanceOf<Qz_SolarizeModeObject>(), .handler = Qz__SolarizeModeDispatch,
    .attributes = kAttributes, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitSolarizeModeClass(Qz_GlobalData*) { return qz::kit::addClass(kSolarizeMode); }
QZ_EXPORT void Qz_CleanupSolarizeModeClass(void) { qz::kit::removeClass(kSolarizeMode); }
QZ_EXTERN_C_END
