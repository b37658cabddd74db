// NegativeMode: each channel of what lies below becomes its complement. It
// answers the render method (grey images: not handled) and the compositor's
// row-kernel and whole-block questions, and hands every other id to its
// RootMode instance.
#include "modes/mode_kit.h"
#include "modes/point_kernels.h"

namespace {

struct Qz__NoSettings {};

// Every value from 0 up is inverted.
void Qz__NegativeRows(const Qz__NoSettings&, const uint8_t* const below[3], uint8_t* const out[3], int32_t count) {
  const auto invert = qz::modes::pointKernels().invertFrom;
  for (int c = 0; c < 3; ++c) invert(below[c], out[c], count, 0);
}
using Qz__Rows = qz::modes::PointRows<Qz__NoSettings, Qz__NegativeRows>;

QzWord Qz__NegativeModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kQzModeRender: return Qz__Rows::render(qz::modes::renderMessage(args), {}, 0);
    case kQzModeGetRowKernel: return Qz__Rows::rowKernel(args, {});
    case kQzModeWritesWholeBlock: return 1;
    default: return qz::kit::inherited(object, id, args);
  }
}

const qz::kit::ClassDecl kNegativeMode = {
    .name = "NegativeMode", .superName = "RootMode", .classId = kQzBlendModeClassId,
    .handler = Qz__NegativeModeDispatch};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitNegativeModeClass(Qz_GlobalData*) { return qz::kit::addClass(kNegativeMode); }
QZ_EXPORT void Qz_CleanupNegativeModeClass(void) { qz::kit::removeClass(kNegativeMode); }
QZ_EXTERN_C_END
