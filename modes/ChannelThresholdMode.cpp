// ChannelThresholdMode: each of red, green and blue becomes its own high
// value from its threshold up and its own low value below it. It answers the
// render method (grey images: not handled), the compositor's row-kernel and
// whole-block questions, and its nine setters and getters.
#include <cstddef>

#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/point_kernels.h"

namespace {

constexpr uint32_t kChannelThresholdModeClassId = 0x801;

struct Qz_ChannelThresholdModeObject {
  Qz_Object header;
  // These defaults match kInitial in Qz__Setting and the panel sliders (127, 0, 255). int16_t lets
  // a threshold reach 256, which no byte could hold.
  int16_t level[3] = {127, 127, 127}, low[3] = {0, 0, 0}, high[3] = {255, 255, 255};
};

// Setters: thresholds 2059, 2079, 2099; lows 2119, 2139, 2159; highs 2179,
// 2199, 2219 (red, green, blue); each getter 10 above its setter.
constexpr uint32_t Qz__Setter(int kind, int channel) { return 2059 + 60 * kind + 20 * channel; }

// Kind chooses the array (0 threshold, 1 low, 2 high) and C the channel. For example, Kind 1 with
// C 2 gives setter 2059 + 60 + 40 = 2159, getter 2169, and a field two int16 steps past
// offsetof(low).
template <int Kind, int C>
qz::kit::Attribute Qz__Setting() {
  // Only the threshold's maximum is 256; lows and highs stop at 255.
  constexpr int64_t kMaximum[] = {256, 255, 255}, kInitial[] = {127, 0, 255};
  const uint32_t offset = Kind == 0   ? offsetof(Qz_ChannelThresholdModeObject, level)
                          : Kind == 1 ? offsetof(Qz_ChannelThresholdModeObject, low)
                                      : offsetof(Qz_ChannelThresholdModeObject, high);
  return {.setter = Qz__Setter(Kind, C), .getter = Qz__Setter(Kind, C) + 10, .minimum = 0,
          .maximum = kMaximum[Kind], .initial = kInitial[Kind],
          .field = qz::kit::Field{uint32_t(offset + sizeof(int16_t) * C), qz::kit::FieldKind::Int16},
          .changed = qz::modes::ownSettingChanged};
}

// A threshold of 256 gives every value the low one.
const qz::kit::Attribute kAttributes[] = {
    Qz__Setting<0, 0>(), Qz__Setting<0, 1>(), Qz__Setting<0, 2>(), Qz__Setting<1, 0>(), Qz__Setting<1, 1>(),
    Qz__Setting<1, 2>(), Qz__Setting<2, 0>(), Qz__Setting<2, 1>(), Qz__Setting<2, 2>()};

// Each row holds a label, then threshold, low and high sliders. Their ranges and starting values
// must stay in step with kMaximum and kInitial.
#define QZ_CHANNEL_ROW(label, c)                                                                            \
  qz::modes::row(label), qz::modes::slider(90, Qz__Setter(0, c), 0, 256, 127),                             \
      qz::modes::slider(155, Qz__Setter(1, c), 0, 255, 0), qz::modes::slider(157, Qz__Setter(2, c), 0, 255, 255), \
      qz::modes::end()
// Labels 84, 85 and 86 go with channels 0, 1 and 2, the same channel numbering that Qz__Setter
// uses.
constexpr qz::modes::PanelRow kPanelRows[] = {QZ_CHANNEL_ROW(84, 0), QZ_CHANNEL_ROW(85, 1), QZ_CHANNEL_ROW(86, 2)};
#undef QZ_CHANNEL_ROW
constexpr qz::modes::PanelSpec kPanel{"ChannelThreshold", kPanelRows};

// Holds the settings read once per call. The threshold stays int32_t so that 256 fits, while lows
// and highs narrow to bytes.
struct Qz__Levels {
  int32_t level[3];
  uint8_t low[3], high[3];
};

void Qz__ChannelThresholdRows(const Qz__Levels& s, const uint8_t* const below[3], uint8_t* const out[3],
                              int32_t count) {
  const auto kernel = qz::modes::pointKernels().twoLevels;
  // The same kernel runs once for each plane, each with that channel's own threshold, low and
  // high, over count pixels.
  for (int c = 0; c < 3; ++c) kernel(below[c], out[c], count, s.level[c], s.low[c], s.high[c]);
}
using Qz__Rows = qz::modes::PointRows<Qz__Levels, Qz__ChannelThresholdRows>;

// Each of the nine fields goes through loadSetting before the kernels see it.
Qz__Levels Qz__Read(Qz_Object* object) {
  const auto* self = qz::kit::self<Qz_ChannelThresholdModeObject>(object);
  Qz__Levels s{};
  for (int c = 0; c < 3; ++c) {
    s.level[c] = qz::modes::loadSetting(self->level[c]);
    s.low[c] = uint8_t(qz::modes::loadSetting(self->low[c]));
    s.high[c] = uint8_t(qz::modes::loadSetting(self->high[c]));
  }
  return s;
}

QzWord Qz__ChannelThresholdModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kQzModeRender: return Qz__Rows::render(qz::modes::renderMessage(args), Qz__Read(object), 0);
    case kQzModeGetRowKernel: return Qz__Rows::rowKernel(args, Qz__Read(object));
    // Answers 1 for every block.
    case kQzModeWritesWholeBlock: return 1;
    // Every other id, including the attribute setters and getters, goes on to RootMode.
    default: return qz::kit::inherited(object, id, args);
  }
}

const qz::kit::ClassDecl kChannelThresholdMode = {
    .name = "ChannelThresholdMode", .superName = "RootMode", .classId = kChannelThresholdModeClassId,
    .instance = qz::kit::instanceOf<Qz_ChannelThresholdModeObject>(), .handler = Qz__ChannelThresholdModeDispatch,
    .attributes = kAttributes, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitChannelThresholdModeClass(Qz_GlobalData*) { return qz::kit::addClass(kChannelThresholdMode); }
// Removes the same declaration that Qz_InitChannelThresholdModeClass added.
QZ_EXPORT void Qz_CleanupChannelThresholdModeClass(void) { qz::kit::removeClass(kChannelThresholdMode); }
QZ_EXTERN_C_END
