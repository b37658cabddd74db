// ThresholdMode: a pixel whose channel sum lies below three times the level
// becomes the low value, any other the high value. It answers the render
// method (grey images: not handled), the compositor's row-kernel and
// whole-block questions, and its three setters and getters.
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/qz_point_modes.h"
#include "modes/mode_kit.h"
#include "modes/point_kernels.h"

namespace {

// Each field is read in one go by Qz__Read for every render or row-kernel request.
struct Qz_ThresholdModeObject {
  Qz_Object header;
  int16_t level = 127, low = 0, high = 255;
};

// Builds one attribute for any int16 member, always with minimum 0, the ownSettingChanged hook and
// answersZero set. Only the setter, getter, maximum and initial value vary.
template <int16_t Qz_ThresholdModeObject::*Member>
constexpr qz::kit::Attribute Qz__Setting(uint32_t setter, uint32_t getter, int64_t maximum, int64_t initial) {
  return {.setter = setter, .getter = getter, .minimum = 0, .maximum = maximum, .initial = initial,
          .field = qz::kit::field(Member), .changed = qz::modes::ownSettingChanged, .answersZero = true};
}

// The level reaches 256, so that even white can take the low value.
const qz::kit::Attribute kAttributes[] = {
    Qz__Setting<&Qz_ThresholdModeObject::level>(kQzThresholdSetLevel, kQzThresholdGetLevel, 256, 127),
    Qz__Setting<&Qz_ThresholdModeObject::low>(kQzThresholdSetLow, kQzThresholdGetLow, 255, 0),
    Qz__Setting<&Qz_ThresholdModeObject::high>(kQzThresholdSetHigh, kQzThresholdGetHigh, 255, 255)};

// The sliders repeat the attribute ranges and initial values: level 0..256 starting at 127, low
// and high 0..255 starting at 0 and 255.
constexpr qz::modes::PanelRow kPanelRows[] = {
    qz::modes::slider(90, kQzThresholdSetLevel, 0, 256, 127), qz::modes::slider(155, kQzThresholdSetLow, 0, 255, 0),
    qz::modes::slider(157, kQzThresholdSetHigh, 0, 255, 255)};
constexpr qz::modes::PanelSpec kPanel{"Threshold", kPanelRows};

struct Qz__Levels {
  int32_t level;
  uint8_t low, high;
};

// Adapts the settings to the shared point kernel, which writes count pixels of each of the three
// output rows from the three rows below.
void Qz__ThresholdRows(const Qz__Levels& s, const uint8_t* const below[3], uint8_t* const out[3], int32_t count) {
  qz::modes::pointKernels().sumTwoLevels(below, out, count, s.level, s.low, s.high);
}
using Qz__Rows = qz::modes::PointRows<Qz__Levels, Qz__ThresholdRows>;

// Low and high are narrowed to uint8, which their 0..255 range fits. Level stays int32 because it
// can be 256.
Qz__Levels Qz__Read(Qz_Object* object) {
  const auto* self = qz::kit::self<Qz_ThresholdModeObject>(object);
  return {qz::modes::loadSetting(self->level), uint8_t(qz::modes::loadSetting(self->low)),
          uint8_t(qz::modes::loadSetting(self->high))};
}

// Rendering and the row-kernel question both use a fresh snapshot of the settings. The whole-block
// question is always answered 1.
QzWord Qz__ThresholdModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kQzModeRender: return Qz__Rows::render(qz::modes::renderMessage(args), Qz__Read(object), 0);
    case kQzModeGetRowKernel: return Qz__Rows::rowKernel(args, Qz__Read(object));
    case kQzModeWritesWholeBlock: return 1;
    default: return qz::kit::inherited(object, id, args);
  }
}

const qz::kit::ClassDecl kThresholdMode = {
    .name = "ThresholdMode", .superName = "RootMode", .classId = kQzBlendModeClassId,
    .instance = qz::kit::instanceOf<Qz_ThresholdModeObject>(), .handler = Qz__ThresholdModeDispatch,
    .attributes = kAttributes, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitThresholdModeClass(Qz_GlobalData*) { return qz::kit::addClass(kThresholdMode); }
QZ_EXPORT void Qz_CleanupThresholdModeClass(void) { qz::kit::removeClass(kThresholdMode); }
QZ_EXTERN_C_END
