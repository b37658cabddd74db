// SolarizeMode: inverts each channel at or above a threshold and keeps the
// rest, on colour and grey images. It answers the render method and its
// threshold setter and getter; its panel holds one slider.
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

// Each channel, and a grey image's plane, inverted from the threshold up.
QzWord Qz__RenderSolarize(Qz_Object* object, const Qz_ModeRenderMessage* message) {
  const int32_t t = qz::modes::loadSetting(qz::kit::self<Qz_SolarizeModeObject>(object)->threshold);
  const auto invert = qz::modes::pointKernels().invertFrom;
  const Qz_ImageLock* lock = message ? message->block : nullptr;
  if (lock && lock->image && lock->image->depth == 8)
    return qz::modes::tonal::renderGreyRows(
        message, [&](const uint8_t* src, uint8_t* dst, int32_t count) { invert(src, dst, count, t); });
  return qz::modes::renderRows(message, 1, [&](const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
    for (int c = 0; c < 3; ++c) invert(src[c], dst[c], count, t);
  });
}

QzWord Qz__SolarizeModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeWritesWholeBlock) return 1;
  if (id == kQzModeRender) return Qz__RenderSolarize(object, qz::modes::renderMessage(args));
  return qz::kit::inherited(object, id, args);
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
