// RubEmbossMode: the layer's secondary picture (the data below itself when
// the layer has none) plus a directional relief of the data below, and the
// paint colour when asked. It answers the render method and its four
// settings (strength, length in steps, light angle, colour), each setter
// answering 0, which its panel edits; every other id goes to its RootMode
// instance, whose flags 5 widen the picture's change notices to the layer's
// full width.
#include <cstdlib>
#include <vector>

#include "modes/direction.h"
#include "modes/mode_fetch.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/neighbour_kernels.h"
#include "modes/qz_rub_modes.h"
#include "modes/rub_combine.h"

namespace {

using qz::modes::SourceView;

struct Qz_RubEmbossModeObject {
  Qz_Object header;
  int16_t amount = 100;  // percent of the relief, -200..200
  int16_t length = 1;    // steps along the light, 1..128
  int16_t angle = 135;   // degrees
  int16_t useColour = 0;
};

qz::kit::Attribute Qz__Setting(uint32_t setter, uint32_t getter, int64_t minimum, int64_t maximum, int64_t initial,
                               int16_t Qz_RubEmbossModeObject::*member) {
  return {.setter = setter, .getter = getter, .minimum = minimum, .maximum = maximum, .initial = initial,
          .field = qz::kit::field(member), .changed = qz::modes::ownSettingChanged, .answersZero = true};
}

const qz::kit::Attribute kSettings[] = {
    Qz__Setting(kQzRubEmbossSetAmount, kQzRubEmbossGetAmount, -200, 200, 100, &Qz_RubEmbossModeObject::amount),
    Qz__Setting(kQzRubEmbossSetLength, kQzRubEmbossGetLength, 1, 128, 1, &Qz_RubEmbossModeObject::length),
    // Any angle: the light turns full circle.
    Qz__Setting(kQzRubEmbossSetAngle, kQzRubEmbossGetAngle, 0, 0, 135, &Qz_RubEmbossModeObject::angle),
    Qz__Setting(kQzRubEmbossSetColour, kQzRubEmbossGetColour, 0, 1, 0, &Qz_RubEmbossModeObject::useColour),
};

// Catalogue texts of the panel's labels.
constexpr uint32_t kAngleText = 91, kLengthText = 89, kAmountText = 88, kColourText = 14;
// A small fixed gap: a stretching space would push the last gadget to the panel's foot.
constexpr int32_t kGap = 8;

constexpr qz::modes::PanelRow kPanelRows[] = {
    qz::modes::angle(kAngleText, kQzRubEmbossSetAngle, 135),
    // A length of n steps shows as "n.5", the half-width of what it reads.
    qz::modes::slider(kLengthText, kQzRubEmbossSetLength, 1, 128, 1, "%ld.5"),
    qz::modes::slider(kAmountText, kQzRubEmbossSetAmount, -200, 200, 100, "%ld"),
    qz::modes::space(kGap),
    qz::modes::checkBox(kColourText, kQzRubEmbossSetColour)};
constexpr qz::modes::PanelSpec kPanel{"RubEmboss", kPanelRows};

struct Qz_EmbossSettings {
  int32_t factor, length;
  qz::modes::Direction direction;
  bool useColour;
};

Qz_EmbossSettings Qz__Snapshot(const Qz_RubEmbossModeObject* self) {
  using qz::modes::loadSetting;
  const int32_t length = std::clamp<int32_t>(loadSetting(self->length), 1, 128);
  const int32_t amount = std::clamp<int32_t>(loadSetting(self->amount), -200, 200);
  return {qz::modes::reliefFactor(amount), length, qz::modes::directionCeilSnap(loadSetting(self->angle)),
          loadSetting(self->useColour) != 0};
}

// One channel of row y over columns first .. first + count - 1: the
// picture's samples `base` plus `bias`, shaded by the relief, for each step
// the pixel behind the light minus the one ahead, their columns and rows
// limited to the image. Columns whose steps all stay inside the image go
// through the relief row kernel; the few at either edge are summed here.
void Qz__ReliefRow(const SourceView& below, int channel, int32_t y, int32_t first, int32_t count,
                   const Qz_EmbossSettings& s, const uint8_t* base, int32_t bias, uint8_t* out) {
  const int32_t n = s.length;
  thread_local std::vector<const uint8_t*> lined;
  lined.resize(2 * size_t(n));
  int32_t reachX = 0;
  for (int32_t k = 1; k <= n; ++k) reachX = std::max(reachX, std::abs(s.direction.stepX(k)));
  const int32_t middleFirst = std::max(first, reachX);
  const int32_t middleLast = std::min(first + count - 1, below.width - 1 - reachX);
  auto pixel = [&](int32_t x) {
    int32_t sum = 0;
    for (int32_t k = n; k >= 1; --k) {
      const int32_t ox = s.direction.stepX(k), oy = s.direction.stepY(k);
      sum += int32_t(below.at(channel, below.clampX(x - ox), below.clampY(y - oy))) -
             int32_t(below.at(channel, below.clampX(x + ox), below.clampY(y + oy)));
    }
    // Limited in 32 bits: a strong edge must not wrap into shade.
    out[x - first] = qz::modes::reliefShade(base[x - first] + bias, sum, s.factor);
  };
  if (middleFirst > middleLast) {
    for (int32_t x = first; x < first + count; ++x) pixel(x);
    return;
  }
  for (int32_t x = first; x < middleFirst; ++x) pixel(x);
  const int32_t middleCount = middleLast - middleFirst + 1;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t ox = s.direction.stepX(k), oy = s.direction.stepY(k);
    lined[size_t(k - 1)] = below.row(channel, below.clampY(y - oy)).from(middleFirst - ox, middleCount);
    lined[size_t(n + k - 1)] = below.row(channel, below.clampY(y + oy)).from(middleFirst + ox, middleCount);
  }
  const int32_t at = middleFirst - first;
  qz::modes::neighbourKernels().reliefRow({base + at, bias, lined.data(), lined.data() + n, n, s.factor},
                                          middleCount, out + at);
  for (int32_t x = middleLast + 1; x < first + count; ++x) pixel(x);
}

QzWord Qz__RenderRubEmboss(Qz_RubEmbossModeObject* self, const Qz_ModeRenderMessage* message) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  if (!block || !block->image || block->y0 > block->y1 || block->x0 > block->x1) return 1;
  qz::modes::copySourceToOutput(message);  // what shows off the picture, or on a grey document
  if (block->image->depth != 24) return 1;
  const Qz_EmbossSettings s = Qz__Snapshot(self);
  const qz::modes::SecondaryPicture picture(block, qz::modes::SecondaryPicture::Fallback::DataBelow);
  const int32_t x0 = block->x0, x1 = block->x1;
  qz::modes::SpareFetch pictureFetch(picture, picture.fetchRect(x0, block->y0, x1, block->y1));
  if (!pictureFetch.ok()) return 1;
  // The relief reads the data below around each pixel, as far as the steps reach.
  const qz::modes::Reach reach = qz::modes::stepReach(s.direction, s.length);
  qz::modes::SpareFetch belowFetch(message, {x0 - reach.x, block->y0 - reach.y, x1 + reach.x, block->y1 + reach.y});
  if (!belowFetch.ok()) return 1;
  const SourceView& below = belowFetch.view();
  const SourceView& t = pictureFetch.view();
  const uint8_t* paint = qz::modes::paintColour(block);
  const int32_t colour[3] = {s.useColour ? paint[0] : 0, s.useColour ? paint[1] : 0, s.useColour ? paint[2] : 0};
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    const qz::modes::ColumnSpan span = picture.overlap(y, x0, x1);
    if (span.empty()) continue;
    const int32_t count = span.count();
    uint8_t* const dst[3] = {message->r[y - block->y0], message->g[y - block->y0], message->b[y - block->y0]};
    for (int c = 0; c < 3; ++c) {
      const uint8_t* base = t.row(c, picture.pictureY(y)).from(picture.pictureX(span.first), count);
      Qz__ReliefRow(below, c, y, span.first, count, s, base, colour[c], dst[c] + (span.first - x0));
    }
  }
  return 1;
}

QzWord Qz__RubEmbossDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender)
    return Qz__RenderRubEmboss(qz::kit::self<Qz_RubEmbossModeObject>(object), qz::modes::renderMessage(args));
  return qz::kit::inherited(object, id, args);
}

// Combines with another image, and the relief reads around each pixel.
const TagItem kRubEmbossSuperTags[] = {{kQzModeSetFlags, kQzModeCombinesSource | kQzModeFullWidthNotices},
                                       {TAG_DONE, 0}};

const qz::kit::ClassDecl kRubEmbossMode = {
    .name = "RubEmbossMode", .superName = "RootMode", .classId = kQzRubPaintModeClassId,
    .instance = qz::kit::instanceOf<Qz_RubEmbossModeObject>(), .handler = Qz__RubEmbossDispatch,
    .attributes = kSettings, .superTags = kRubEmbossSuperTags, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitRubEmbossModeClass(Qz_GlobalData*) { return qz::kit::addClass(kRubEmbossMode); }
QZ_EXPORT void Qz_CleanupRubEmbossModeClass(void) { qz::kit::removeClass(kRubEmbossMode); }
QZ_EXTERN_C_END
