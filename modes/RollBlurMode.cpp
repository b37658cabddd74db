// RollBlurMode: blurs along circles round a centre, as if the picture were
// spun by a small angle: each pixel becomes the mean of samples on its own
// circle within an arc of that angle. It reads precomputed ring tables
// (shared, rebuilt only when the centre or the picture's size changes), or
// with the direct box evaluates each pixel's circle with trigonometry.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "image/image_internal.h"
#include "image/qz_image.h"
#include "modes/followed_centre.h"
#include "modes/mode_fetch.h"
#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/qz_roll_blur_mode.h"
#include "modes/roll_blur_image.h"
#include "modes/roll_rings.h"
#include "modes/shared_below.h"
#include "modes/shared_table.h"

namespace {

using Rings = std::shared_ptr<const qz::modes::RollRings>;

// What a blurred picture is made from: the rings, the arc and the picture below.
struct BlurKey {
  qz::modes::RollKey rings;
  int32_t angle = 0, quality = 0, channels = 0;
  qz::modes::SharedBelow::Stamp below;
  bool operator==(const BlurKey&) const = default;
};

struct Qz_RollBlurModeObject {
  Qz_Object header;
  int16_t angle = 10, quality = 100, direct = 0, centreX = 0, centreY = 0;
  std::atomic<bool> placed{false};  // a centre was set, not taken from the layer
  // Rings are 7 bytes a pixel: the ones in use and the ones before.
  qz::modes::SharedTable<qz::modes::RollKey, Rings, 2> tables;
  // A picture is 3 bytes a pixel: the one in use and the one before.
  qz::modes::SharedTable<BlurKey, qz::modes::RollBlurImage, 2> blurred;
  // The document's size the centre was last placed for; the first render at
  // another size moves the centre with the picture.
  qz::modes::FollowedCentre followed;
};
using Self = Qz_RollBlurModeObject;

const qz::kit::Attribute kSettings[] = {
    {.setter = kQzRollBlurSetAngle, .getter = kQzRollBlurGetAngle, .minimum = 0, .maximum = 100, .initial = 10,
     .field = qz::kit::field(&Self::angle), .changed = qz::modes::ownSettingChanged, .answersZero = true},
    {.setter = kQzRollBlurSetQuality, .getter = kQzRollBlurGetQuality, .minimum = 1, .maximum = 100, .initial = 100,
     .field = qz::kit::field(&Self::quality), .changed = qz::modes::ownSettingChanged, .answersZero = true},
    {.setter = kQzRollBlurSetX, .getter = kQzRollBlurGetX, .minimum = INT16_MIN, .maximum = INT16_MAX,
     .field = qz::kit::field(&Self::centreX), .changed = qz::modes::ownSettingChanged},
    {.setter = kQzRollBlurSetY, .getter = kQzRollBlurGetY, .minimum = INT16_MIN, .maximum = INT16_MAX,
     .field = qz::kit::field(&Self::centreY), .changed = qz::modes::ownSettingChanged},
    {.setter = kQzRollBlurSetDirect, .getter = kQzRollBlurGetDirect, .minimum = 0, .maximum = 1,
     .field = qz::kit::field(&Self::direct), .changed = qz::modes::ownSettingChanged},
};

constexpr qz::modes::PanelRow kPanelRows[] = {
    qz::modes::number(99, kQzRollBlurSetX),
    qz::modes::number(100, kQzRollBlurSetY),
    qz::modes::button(205, kQzRollBlurCentre),
    qz::modes::slider(88, kQzRollBlurSetAngle, 0, 100, 10, "%ld"),
    qz::modes::slider(97, kQzRollBlurSetQuality, 1, 100, 100, "%ld"),
    qz::modes::checkBox(157, kQzRollBlurSetDirect)};
constexpr qz::modes::PanelSpec kPanel{"RollBlur", kPanelRows};

// Adds the three (or one) channels of the picture below at (x, y), when inside.
struct Sum {
  uint32_t v[3] = {0, 0, 0};
  uint32_t count = 0;
};

void Qz__Add(Sum& s, const qz::modes::SourceView& view, int channels, int firstChannel, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= view.width || y >= view.height) return;
  for (int c = 0; c < channels; ++c) s.v[c] += view.at(firstChannel + c, int32_t(x), int32_t(y));
  ++s.count;
}

// The pixel's samples from its circle itself, found with trigonometry.
void Qz__DirectSamples(Sum& s, const qz::modes::RollKey& centre, qz::modes::RollArc arc,
                       const qz::modes::SourceView& view, int channels, int first, int32_t x, int32_t y) {
  const double dx = double(x) - centre.centreX, dy = double(centre.centreY) - y;
  const double rho = std::sqrt(dx * dx + dy * dy);
  // As with the tables, whose rings begin at radius 3; also no angle at the centre itself.
  if (rho < 3) return;
  const int32_t h = int32_t(std::floor(rho * arc.half));
  if (h < 1) return;
  const double theta = std::atan2(dy, dx);
  auto add = [&](double a) {
    Qz__Add(s, view, channels, first, int64_t(std::floor(centre.centreX + rho * std::cos(a))),
            int64_t(std::floor(centre.centreY - rho * std::sin(a))));
  };
  add(theta - arc.half);
  add(theta + arc.half);
  const int32_t step = qz::modes::RollArc::step(h, arc.q);
  for (int32_t k = 1; int64_t(k) * step < h; ++k) {
    const double a = double(k) * step * arc.half / h;
    add(theta - a), add(theta + a);
  }
}

// The centre for the document's size: where it was put (the first time);
// else a centre taken from the layer is the layer's middle as the layer is
// now (turned, scaled, cut with the picture), and a placed one moves with
// the picture from the size seen last, each coordinate in proportion to its
// side. Under the size lock, so of the strips rendering a pass at a new size
// one moves the centre and the others find it moved.
qz::modes::RollKey Qz__CentreFor(Self* self, Qz_Object* object, qz::modes::ModeSize size, const Qz_Image* layer) {
  using qz::modes::FollowedCentre;
  const bool middle = !self->placed.load() && layer;
  const auto awayFromLayer = [&] {
    return middle && (qz::modes::loadSetting(self->centreX) != layer->width / 2 ||
                      qz::modes::loadSetting(self->centreY) != layer->height / 2);
  };
  const bool moved = self->followed.follow(size.width, size.height, awayFromLayer, [&](int32_t oldWidth,
                                                                                        int32_t oldHeight) {
    const int32_t x = middle ? layer->width / 2
                             : FollowedCentre::inProportion(qz::modes::loadSetting(self->centreX), size.width, oldWidth);
    const int32_t y = middle ? layer->height / 2
                             : FollowedCentre::inProportion(qz::modes::loadSetting(self->centreY), size.height, oldHeight);
    std::atomic_ref<int16_t>(self->centreX).store(int16_t(x), std::memory_order_relaxed);
    std::atomic_ref<int16_t>(self->centreY).store(int16_t(y), std::memory_order_relaxed);
  });
  const int32_t x = qz::modes::loadSetting(self->centreX), y = qz::modes::loadSetting(self->centreY);
  if (moved) {  // the entries show it, on the panel's own thread
    Qz_DoNotify(object, kQzRollBlurSetX, QzWord(uint32_t(x)));
    Qz_DoNotify(object, kQzRollBlurSetY, QzWord(uint32_t(y)));
  }
  return {x, y, size.width, size.height};
}

// Copies the block's part of the blurred picture.
void Qz__CopyBlurred(const qz::modes::RollBlurImage& image, const Qz_ModeRenderMessage* message, int first) {
  const Qz_ImageLock* block = message->block;
  uint8_t* const* outputs[4] = {message->r, message->g, message->b, message->grey};
  const int32_t x0 = std::max(block->x0, 0), x1 = std::min(block->x1, image.width - 1);
  if (x0 > x1) return;
  for (int32_t y = std::max(block->y0, 0); y <= std::min(block->y1, image.height - 1); ++y)
    for (int32_t c = 0; c < image.channels; ++c)
      std::memcpy(outputs[first + c][y - block->y0] + (x0 - block->x0), image.row(c, y) + x0, size_t(x1 - x0 + 1));
}

QzWord Qz__RenderRollBlur(Self* self, Qz_Object* object, const Qz_ModeRenderMessage* message) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  if (!block || !block->image || block->x0 > block->x1 || block->y0 > block->y1) return 1;
  const qz::modes::ModeSize size = qz::modes::modeSize(block);
  if (size.depth != 8 && size.depth != 24) return 1;
  const int32_t angle = qz::modes::loadSetting(self->angle), quality = qz::modes::loadSetting(self->quality);
  const bool direct = qz::modes::loadSetting(self->direct) != 0;
  const qz::modes::RollKey key = Qz__CentreFor(self, object, size, block->layer);
  qz::modes::SharedBelow below(message);
  if (!below.ok()) return 0;
  const qz::modes::SourceView& view = below.view();
  // The arc quantised to whole pixels on the outermost ring.
  const int32_t outer = std::max(qz::modes::rollOuterRadius(key), 1);
  const double arc = angle * 0.017453292519943295;
  const qz::modes::RollArc roll{std::floor(arc * outer) / outer * 0.5, (100 - quality) * 0.010101010101010102};
  const int channels = size.depth == 24 ? 3 : 1, first = size.depth == 24 ? 0 : 3;
  if (!direct) {
    const std::shared_ptr<const Rings> tables =
        self->tables.get(key, [&] { return qz::modes::buildRollRings(key); });
    if (!tables) return 0;
    // Without rings (a centre far off) the circles are evaluated directly.
    if (const qz::modes::RollRings* rings = tables->get()) {
      const BlurKey blurKey{key, angle, quality, channels, below.stamp()};
      const auto image = self->blurred.get(
          blurKey, [&] { return qz::modes::blurAlongRings(*rings, key, roll, view, channels); });
      if (!image) return 0;
      Qz__CopyBlurred(*image, message, first);
      return 1;
    }
  }
  uint8_t* const* outputs[4] = {message->r, message->g, message->b, message->grey};
  for (int32_t y = block->y0; y <= block->y1; ++y)
    for (int32_t x = block->x0; x <= block->x1; ++x) {
      Sum s;
      Qz__Add(s, view, channels, first, x, y);
      Qz__DirectSamples(s, key, roll, view, channels, first, x, y);
      for (int c = 0; c < channels; ++c)
        outputs[first + c][y - block->y0][x - block->x0] = uint8_t(s.v[c] / std::max<uint32_t>(s.count, 1));
    }
  return 1;
}

// The layer's middle as the centre (not a placed one: a later layer moves it).
QzWord Qz__CentreOnLayer(Qz_Object* object, const Qz_Image* layer) {
  if (!layer) return 0;
  const QzWord x[1] = {QzWord(layer->width / 2)}, y[1] = {QzWord(layer->height / 2)};
  qz::kit::inherited(object, kQzRollBlurSetX, x);
  qz::kit::inherited(object, kQzRollBlurSetY, y);
  return 1;
}

// A centre set now is placed for the document's present size.
void Qz__NoteSize(Self* self, Qz_Object* object) {
  auto* layer = reinterpret_cast<Qz_Image*>(Qz_DoMethod(object, kQzModeGetImage));
  const Qz_Image* document = qz::modes::documentOf(layer);
  if (!document || document->width <= 0 || document->height <= 0) return;
  self->followed.set(document->width, document->height, [] {});
}

QzWord Qz__RollBlurDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  Self* self = qz::kit::self<Self>(object);
  QzWord answer = 0;
  switch (id) {
    case kQzModeRender: return Qz__RenderRollBlur(self, object, qz::modes::renderMessage(args));
    case kQzModeSetImage:
      answer = qz::kit::inherited(object, id, args);
      if (!self->placed.load()) Qz__CentreOnLayer(object, reinterpret_cast<const Qz_Image*>(args[0]));
      break;
    case kQzRollBlurCentre:
      answer = Qz__CentreOnLayer(object, reinterpret_cast<const Qz_Image*>(Qz_DoMethod(object, kQzModeGetImage)));
      break;
    case kQzRollBlurSetX:
    case kQzRollBlurSetY:
      self->placed.store(true);
      answer = qz::kit::inherited(object, id, args);
      break;
    default: return qz::kit::inherited(object, id, args);
  }
  Qz__NoteSize(self, object);
  return answer;
}

const qz::kit::ClassDecl kRollBlurMode = {
    .name = "RollBlurMode", .superName = "RootMode", .classId = kQzRollBlurClassId,
    .instance = qz::kit::instanceOf<Self>(), .handler = Qz__RollBlurDispatch, .attributes = kSettings,
    .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitRollBlurModeClass(Qz_GlobalData*) { return qz::kit::addClass(kRollBlurMode); }
QZ_EXPORT void Qz_CleanupRollBlurModeClass(void) { qz::kit::removeClass(kRollBlurMode); }
QZ_EXTERN_C_END
