// AdjustMode: per-channel offsets, brightness, contrast and gamma folded into
// three lookup tables, with a hue turn and a saturation change before them.
// It answers the render method, its eight setters and getters and the reset
// (every setting back to its initial value, which the sliders then show).
#include <cmath>

#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/point_tonal.h"
#include "modes/qz_point_modes.h"

namespace {

// Values at which Qz__BuildTables skips a step: with contrast 127 the term (v - 127) * 127 / 127 +
// 127 gives v back, and gamma 100 makes the exponent 1.
constexpr int16_t kNeutralContrast = 127, kNeutralGamma = 100;

// Everything the tables are made from.
struct Qz__TableKey {
  // Filled by Qz__RenderAdjust as channel offset plus brightness, so within the setters' ranges
  // each runs -510..510; the table build clamps the sum to 0..255.
  int32_t offsets[3] = {0, 0, 0};  // channel offset plus brightness
  int32_t contrast = kNeutralContrast, gamma = kNeutralGamma;
  // Hue and saturation are not part of the key: they act on the rows before the tables, so a
  // change to them alone gives an equal key.
  bool operator==(const Qz__TableKey&) const = default;
};

struct Qz_AdjustModeObject {
  Qz_Object header;
  int16_t red = 0, green = 0, blue = 0, hue = 0, saturation = 0, brightness = 0;
  int16_t contrast = kNeutralContrast, gamma = kNeutralGamma;
  // Built once per change of the settings; strips keep the one they took.
  qz::modes::SharedTable<Qz__TableKey, qz::modes::tonal::ChannelTables> tables;
};

// Builds one attribute for an int16 member from its setter and getter ids, range and initial
// value, with ownSettingChanged as the hook on change.
template <int16_t Qz_AdjustModeObject::*Member>
constexpr qz::kit::Attribute Qz__Setting(uint32_t setter, uint32_t getter, int64_t minimum,
                                         int64_t maximum, int64_t initial) {
  return {.setter = setter, .getter = getter, .minimum = minimum, .maximum = maximum, .initial = initial,
          .field = qz::kit::field(Member), .changed = qz::modes::ownSettingChanged};
}

// Gamma starts at 1 %: at 0 the exponent 100 / gamma has no value and would black the picture out.
const qz::kit::Attribute kAttributes[] = {
    Qz__Setting<&Qz_AdjustModeObject::hue>(kQzAdjustSetHue, kQzAdjustGetHue, -359, 359, 0),
    Qz__Setting<&Qz_AdjustModeObject::saturation>(kQzAdjustSetSaturation, kQzAdjustGetSaturation, -255, 255, 0),
    Qz__Setting<&Qz_AdjustModeObject::brightness>(kQzAdjustSetBrightness, kQzAdjustGetBrightness, -255, 255, 0),
    Qz__Setting<&Qz_AdjustModeObject::contrast>(kQzAdjustSetContrast, kQzAdjustGetContrast, 0, 255,
                                                kNeutralContrast),
    Qz__Setting<&Qz_AdjustModeObject::gamma>(kQzAdjustSetGamma, kQzAdjustGetGamma, 1, 400, kNeutralGamma),
    Qz__Setting<&Qz_AdjustModeObject::red>(kQzAdjustSetRedOffset, kQzAdjustGetRedOffset, -255, 255, 0),
    Qz__Setting<&Qz_AdjustModeObject::green>(kQzAdjustSetGreenOffset, kQzAdjustGetGreenOffset, -255, 255, 0),
    Qz__Setting<&Qz_AdjustModeObject::blue>(kQzAdjustSetBlueOffset, kQzAdjustGetBlueOffset, -255, 255, 0),
};

// The tone settings, then the three channel offsets each in its channel's
// colour, then the reset.
constexpr qz::modes::PanelRow kPanelRows[] = {
    qz::modes::column({}, 1),
    qz::modes::slider(333, kQzAdjustSetHue, -359, 359, 0),
    qz::modes::slider(334, kQzAdjustSetSaturation, -255, 255, 0),
    qz::modes::slider(81, kQzAdjustSetBrightness, -255, 255, 0),
    qz::modes::slider(82, kQzAdjustSetContrast, 0, 255, kNeutralContrast),
    qz::modes::slider(83, kQzAdjustSetGamma, 1, 400, kNeutralGamma, "%ld%%"),
    qz::modes::end(),
    qz::modes::column({}, 1),
    qz::modes::slider(84, kQzAdjustSetRedOffset, -255, 255, 0, "%ld", 0x3200F0),
    qz::modes::slider(85, kQzAdjustSetGreenOffset, -255, 255, 0, "%ld", 0x14FF46),
    qz::modes::slider(86, kQzAdjustSetBlueOffset, -255, 255, 0, "%ld", 0xF0823C),
    qz::modes::end(),
    qz::modes::button(158, kQzAdjustReset)};
constexpr qz::modes::PanelSpec kPanel{"Adjust", kPanelRows};

// Per channel and input level: gamma, then contrast about 127, then that channel's offset, then a
// clamp to 0..255; only the offset differs between the three tables.
qz::modes::tonal::ChannelTables Qz__BuildTables(const Qz__TableKey& key) {
  qz::modes::tonal::ChannelTables t;
  // Gamma is in percent: 200 gives exponent 0.5 (i = 64: 255 * 0.251^0.5 = 127.8, truncated to
  // 127, lighter), and 50 gives 2 (darker).
  const double exponent = 1.0 / (key.gamma * 0.01);
  for (int c = 0; c < 3; ++c)
    for (int32_t i = 0; i < 256; ++i) {
      int32_t v = i;
      if (key.gamma != kNeutralGamma) v = int32_t(255.0 * std::pow(i / 255.0, exponent));  // truncated
      // Integer division truncates toward zero: with contrast 255, i = 200 gives 73 * 255 / 127 +
      // 127 = 273 and i = 0 gives -255 + 127 = -128, which the clamp makes 255 and 0.
      if (key.contrast != kNeutralContrast) v = (v - 127) * key.contrast / 127 + 127;
      t.lut[size_t(c)][size_t(i)] = uint8_t(std::clamp(v + key.offsets[c], 0, 255));
    }
  return t;
}

// Each setting is read once, so one render works from one key; then the tables are fetched or
// built and one of two paths is taken.
QzWord Qz__RenderAdjust(Qz_AdjustModeObject* self, const Qz_ModeRenderMessage* message) {
  using qz::modes::loadSetting;
  const int32_t brightness = loadSetting(self->brightness);
  Qz__TableKey key;
  key.offsets[0] = loadSetting(self->red) + brightness;
  key.offsets[1] = loadSetting(self->green) + brightness;
  key.offsets[2] = loadSetting(self->blue) + brightness;
  key.contrast = loadSetting(self->contrast);
  // Kept at 1 or more so the exponent in Qz__BuildTables stays finite.
  key.gamma = std::max<int32_t>(1, loadSetting(self->gamma));
  const int32_t hue = loadSetting(self->hue), saturation = loadSetting(self->saturation);
  // When no tables can be had, the source is copied to the output unchanged and the render still
  // answers 1.
  const auto tables = self->tables.get(key, [&] { return Qz__BuildTables(key); });
  if (!tables) {
    qz::modes::copySourceToOutput(message);
    return 1;
  }
  const Qz_ImageLock* lock = message ? message->block : nullptr;
  // Without a 24-bit image, or with hue and saturation both 0, only the tables are applied.
  if (!lock || !lock->image || lock->image->depth != 24 || (hue == 0 && saturation == 0))
    return qz::modes::tonal::renderThroughTables(message, *tables, true, 1);
  const qz::modes::HsvRowKernels& kernels = qz::modes::hsvRowKernels();
  // Per row, hue and saturation are shifted from src into dst first, and the tables then rework
  // dst in place, so the tone steps see the shifted colour.
  return qz::modes::renderRows(message, 1, [&](const uint8_t* const src[3], uint8_t* const dst[3],
                                               int32_t count) {
    kernels.shiftHueSaturation(src, dst, count, hue, saturation);
    qz::modes::tonal::lookUpRows(*tables, dst, dst, count);
  });
}

// Each attribute's own setter gets its initial value, so its range check and change hook run as
// for any other set.
QzWord Qz__Reset(Qz_Object* object) {
  for (const qz::kit::Attribute& a : kAttributes) Qz_DoMethod(object, a.setter, uint32_t(int32_t(a.initial)));
  return 0;
}

QzWord Qz__AdjustModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kQzModeRender:
      return Qz__RenderAdjust(qz::kit::self<Qz_AdjustModeObject>(object), qz::modes::renderMessage(args));
    case kQzAdjustReset: return Qz__Reset(object);
    default: return qz::kit::inherited(object, id, args);
  }
}

const qz::kit::ClassDecl kAdjustMode = {
    .name = "AdjustMode", .superName = "RootMode", .classId = kQzPointModeClassId,
    .instance = qz::kit::instanceOf<Qz_AdjustModeObject>(), .handler = Qz__AdjustModeDispatch,
    .attributes = kAttributes, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitAdjustModeClass(Qz_GlobalData*) { return qz::kit::addClass(kAdjustMode); }
QZ_EXPORT void Qz_CleanupAdjustModeClass(void) { qz::kit::removeClass(kAdjustMode); }
QZ_EXTERN_C_END
