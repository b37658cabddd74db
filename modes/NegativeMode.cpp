// NegativeMode: each channel of what lies below becomes its complement. It
// answers the render method (grey images: not handled) and hands every other
// id to its RootMode instance.
#include "modes/mode_kit.h"
#include "modes/point_kernels.h"

namespace {

// Every value from 0 up is inverted.
QzWord Qz__RenderNegative(const Qz_ModeRenderMessage* message) {
  const auto invert = qz::modes::pointKernels().invertFrom;
  return qz::modes::renderRows(message, 0, [invert](const uint8_t* const src[3], uint8_t* const dst[3],
                                                    int32_t count) {
    for (int c = 0; c < 3; ++c) invert(src[c], dst[c], count, 0);
  });
}

const qz::kit::ClassDecl kNegativeMode = {
    .name = "NegativeMode", .superName = "RootMode", .classId = kQzBlendModeClassId,
    .handler = qz::modes::wholeBlockHandler<Qz__RenderNegative>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitNegativeModeClass(Qz_GlobalData*) { return qz::kit::addClass(kNegativeMode); }
QZ_EXPORT void Qz_CleanupNegativeModeClass(void) { qz::kit::removeClass(kNegativeMode); }
QZ_EXTERN_C_END
