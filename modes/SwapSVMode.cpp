// SwapSVMode: exchanges the saturation and value of what lies below (a grey
// pixel, unsaturated, becomes black). It answers the render method (grey
// images: not handled).
#include "modes/hsv_rows.h"
#include "modes/mode_kit.h"
#include "modes/qz_point_modes.h"

namespace {

QzWord Qz__RenderSwapSV(const Qz_ModeRenderMessage* message) {
  const qz::modes::HsvRowKernel kernel = qz::modes::hsvRowKernels().swapSV;
  return qz::modes::renderRows(message, 0, kernel);
}

const qz::kit::ClassDecl kSwapSVMode = {
    .name = "SwapSVMode", .superName = "RootMode", .classId = kQzPointModeClassId,
    .handler = qz::modes::renderHandler<Qz__RenderSwapSV>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitSwapSVModeClass(Qz_GlobalData*) { return qz::kit::addClass(kSwapSVMode); }
QZ_EXPORT void Qz_CleanupSwapSVModeClass(void) { qz::kit::removeClass(kSwapSVMode); }
QZ_EXTERN_C_END
