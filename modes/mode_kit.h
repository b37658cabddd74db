// The mode family over the class kit: the RootMode ids, the handlers of
// simple modes (a formula and nothing else), and the render frame that walks
// a block with absolute source and relative destination rows.
//
// A mode whose render of a 24-bit block writes every pixel of the block,
// whatever happens, answers kQzModeWritesWholeBlock with 1: the compositor
// then skips filling the output rows with the pixels below before each
// render. A mode that changes each pixel by itself hands the compositor its
// kernel over rows instead (PointRows below).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "image/qz_compositor.h"
#include "image/qz_image.h"
#include "image/qz_mode_protocol.h"
#include "modes/blend_kernels.h"
#include "objects/qz_class_kit.h"
#include "objects/qz_object.h"

QZ_EXTERN_C_BEGIN
// Test seam: replaces the asynchronous re-render request that a changed mode
// posts to its document (none restores the real one).
QZ_EXPORT void Qz__SetModeRerenderPoster(void (*poster)(Qz_Image* document));
QZ_EXTERN_C_END

namespace qz::modes {

// The document a mode's layer lies in: the one it records, else its top
// image; none for no layer.
QZ_EXPORT Qz_Image* documentOf(Qz_Image* layer);

// Posts the re-render request to the document that owns the layer.
QZ_EXPORT void postRerender(Qz_Image* layer);

// The render message of a render call (its first argument word).
inline Qz_ModeRenderMessage* renderMessage(const QzWord* args) {
  return reinterpret_cast<Qz_ModeRenderMessage*>(args[0]);
}

// The layer's committed paint colour, or black without a layer.
inline const uint8_t* paintColourOf(const Qz_Image* layer) {
  static const uint8_t kBlack[3] = {0, 0, 0};
  return layer ? layer->committedColour : kBlack;
}
inline const uint8_t* paintColour(const Qz_ImageLock* lock) { return paintColourOf(lock ? lock->layer : nullptr); }

// Walks a 24-bit block row by row: rowFn(src[3], dst[3], count) with src at
// the block's first column. Depth 8 answers `greyAnswer` and writes nothing;
// other depths and an empty block answer 1.
template <class RowFn>
QzWord renderRows(const Qz_ModeRenderMessage* message, QzWord greyAnswer, RowFn rowFn) {
  const Qz_ImageLock* lock = message ? message->block : nullptr;
  if (!lock || !lock->image) return 1;
  const int32_t depth = lock->image->depth;
  if (depth == 8) return greyAnswer;
  if (depth != 24 || lock->y0 > lock->y1 || lock->x0 > lock->x1) return 1;
  const int32_t count = lock->x1 - lock->x0 + 1;
  for (int32_t y = lock->y0; y <= lock->y1; ++y) {
    const uint8_t* src[3] = {lock->r[y] + lock->x0, lock->g[y] + lock->x0, lock->b[y] + lock->x0};
    const int32_t row = y - lock->y0;
    uint8_t* dst[3] = {message->r[row], message->g[row], message->b[row]};
    rowFn(src, dst, count);
  }
  return 1;
}

// A mode that changes each pixel by itself, from one function over rows:
//   Rows(settings, below, out, count) writes out[c][i] for every i < count
// from below[c][i] and a plain Settings record read once per render or
// kernel handed out. Its dispatcher answers the render method with render(),
// the compositor's row-kernel question with rowKernel() and the whole-block
// question with 1, so render and kernel are one code.
template <class Settings, void (*Rows)(const Settings& settings, const uint8_t* const below[3],
                                       uint8_t* const out[3], int32_t count)>
struct PointRows {
  static_assert(std::is_trivially_copyable_v<Settings> && sizeof(Settings) <= sizeof(Qz_ModeRowKernel::settings) &&
                alignof(Settings) <= alignof(Qz_ModeRowKernel));

  // A 24-bit block through Rows; depth 8 answers greyAnswer with nothing written.
  static QzWord render(const Qz_ModeRenderMessage* message, const Settings& settings, QzWord greyAnswer) {
    return renderRows(message, greyAnswer, [&](const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
      Rows(settings, src, dst, count);
    });
  }

  // Fills the kernel record of the question's first argument word; 1.
  static QzWord rowKernel(const QzWord* args, const Settings& settings) {
    auto* kernel = reinterpret_cast<Qz_ModeRowKernel*>(args[0]);
    if (!kernel) return 0;
    std::memcpy(kernel->settings, &settings, sizeof settings);
    kernel->run = run;
    return 1;
  }

 private:
  static void run(const void* settings, const uint8_t* const below[3], uint8_t* const out[3], int32_t count) {
    Rows(*static_cast<const Settings*>(settings), below, out, count);
  }
};

// The layer of a row-kernel question (its second argument word).
inline const Qz_Image* rowKernelLayer(const QzWord* args) { return reinterpret_cast<const Qz_Image*>(args[1]); }

// What a per-channel blend of the channel below with the paint colour's reads:
// the colour, and the vector form of its formula (none: the formula itself).
struct PaintBlend {
  uint8_t colour[3];
  ChannelKernel kernel;
};

template <int32_t (*Formula)(int32_t c, int32_t k)>
void perChannelRows(const PaintBlend& blend, const uint8_t* const src[3], uint8_t* const dst[3], int32_t count) {
  for (int c = 0; c < 3; ++c) {
    const int32_t k = blend.colour[c];
    if (blend.kernel) {
      blend.kernel(src[c], dst[c], count, k);
      continue;
    }
    for (int32_t i = 0; i < count; ++i) dst[c][i] = uint8_t(Formula(int32_t(src[c][i]), k));
  }
}

// The handler of a mode whose render is a per-channel formula f(c, k) of the
// channel below and the paint colour's: the whole of a simple blend mode.
// Kernel names the vector form of the formula in the blend kernel table.
template <int32_t (*Formula)(int32_t c, int32_t k), ChannelKernel BlendKernels::*Kernel = nullptr>
QzWord perChannelHandler(Qz_Object* object, uint32_t id, const QzWord* args) {
  using Rows = PointRows<PaintBlend, perChannelRows<Formula>>;
  auto settings = [](const Qz_Image* layer) {
    const uint8_t* k = paintColourOf(layer);
    // Decided when the handler is made: a mode without a vector form has no kernel to look up.
    ChannelKernel kernel = nullptr;
    if constexpr (Kernel != nullptr) kernel = channelKernel(Kernel);
    return PaintBlend{{k[0], k[1], k[2]}, kernel};
  };
  switch (id) {
    case kQzModeRender: {
      const Qz_ModeRenderMessage* message = renderMessage(args);
      return Rows::render(message, settings(message && message->block ? message->block->layer : nullptr), 0);
    }
    case kQzModeGetRowKernel: return Rows::rowKernel(args, settings(rowKernelLayer(args)));
    case kQzModeWritesWholeBlock: return 1;  // every channel of every pixel is the formula's
    default: return qz::kit::inherited(object, id, args);
  }
}

// The handler of a mode whose render is one function of the render message.
template <QzWord (*Render)(const Qz_ModeRenderMessage* message)>
QzWord renderHandler(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender) return Render(renderMessage(args));
  return qz::kit::inherited(object, id, args);
}

// Copies the block's source pixels to the output (what a mode shows when it
// has nothing of its own to write).
QZ_EXPORT void copySourceToOutput(const Qz_ModeRenderMessage* message);

}  // namespace qz::modes
