// InvertBrightnessMode: inverts the brightness of what lies below and keeps
// its hue: the complement pixel turned half way round the hue circle. It
// answers the render method (grey images: not handled).
#include "modes/hsv_rows.h"
#include "modes/mode_kit.h"
#include "modes/qz_point_modes.h"

namespace {

QzWord Qz__RenderInvertBrightness(const Qz_ModeRenderMessage* message) {
  const qz::modes::HsvRowKernel kernel = qz::modes::hsvRowKernels().invertBrightness;
  return qz::modes::renderRows(message, 0, kernel);
}

const qz::kit::ClassDecl kInvertBrightnessMode = {
    .name = "InvertBrightnessMode", .superName = "RootMode", .classId = kQzPointModeClassId,
    .handler = qz::modes::renderHandler<Qz__RenderInvertBrightness>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitInvertBrightnessModeClass(Qz_GlobalData*) {
  return qz::kit::addClass(kInvertBrightnessMode);
}
QZ_EXPORT void Qz_CleanupInvertBrightnessModeClass(void) { qz::kit::removeClass(kInvertBrightnessMode); }
QZ_EXTERN_C_END
