// What the Rub modes share: the per-channel operations that combine the data
// below a layer with its secondary picture, the render of the combiners and
// of rub-through, and the paint-colour rework of rub-paint and burn-through.
//
//   .handler = qz::modes::rubCombineHandler<qz::modes::RubOp::Add>, .superTags = qz::modes::kRubFlagTags
#pragma once

#include <algorithm>
#include <cstdint>

#include "modes/mode_kit.h"
#include "modes/rub_ops.h"
#include "platform/lists.h"

namespace qz::modes {

// A combined value c taken back towards the data below s where the picture's
// alpha a is below 255 (0: s itself), as a blend of weight a in 16 bits.
constexpr uint8_t rubThroughAlpha(int32_t s, int32_t c, int32_t a) {
  return uint8_t(s + (((c - s) * a * 257 + 257) >> 16));
}

// The weight rub-paint and burn-through give a layer byte: its square
// scaled to a byte, squared and scaled again (255 gives 252, 128 gives 16).
constexpr int32_t rubPaintWeight(int32_t a) {
  const int32_t q = (a * a) >> 8;
  return (q * q) >> 8;
}

// A combiner's render: the data below combined with the layer's secondary
// picture (the data below itself, placed by the same offsets, when the layer
// has none) where the picture lies, the data below elsewhere and where the
// picture is transparent (its file's alpha). A grey document combines its
// grey data below so; with a secondary image, or through the brightness
// combiner, it shows the data below, as a grey picture or a failed fetch
// does. Answers 1.
QZ_EXPORT QzWord renderRubCombine(const Qz_ModeRenderMessage* message, RubOp op);

// Rub-through: the layer's secondary image where it lies (no fallback), the
// data below elsewhere and through the picture's transparent part. A grey
// document answers 0 and writes nothing.
QZ_EXPORT QzWord renderRubThru(const Qz_ModeRenderMessage* message);

// Rub-paint and burn-through: rub-through from the superclass instance,
// then the paint colour laid over it through the layer's own bytes.
enum class RubColourRework : uint8_t { Paint, Burn };
QZ_EXPORT QzWord renderRubPaint(Qz_Object* object, const QzWord* args, RubColourRework rework);

template <RubOp Op>
QzWord rubCombineHandler(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender) return renderRubCombine(renderMessage(args), Op);
  return qz::kit::inherited(object, id, args);
}

template <RubColourRework Rework>
QzWord rubPaintHandler(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender) return renderRubPaint(object, args, Rework);
  return qz::kit::inherited(object, id, args);
}

// The superclass instance's tags: the mode combines its layer with another image.
inline const TagItem kRubFlagTags[] = {{kQzModeSetFlags, kQzModeCombinesSource}, {TAG_DONE, 0}};

}  // namespace qz::modes
