// The compositing pass: a document's background with every visible layer
// laid over it, row by row, through the layer's mode, its colour adjustments
// and its transparency; also the whole-image and per-layer entry points.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "image/compositor_internal.h"
#include "image/compositor_kernels.h"
#include "image/compositor_pass.h"
#include "image/image_internal.h"
#include "image/image_shell.h"
#include "image/qz_compositor.h"
#include "image/qz_undo_list.h"
#include "image/strip_pool.h"

namespace qz {
namespace {

thread_local int32_t tPassDepth = 0;
thread_local uint32_t tPassSerial = 0;
// Set while a worker composites a strip of a pass that another thread holds
// the locks for.
thread_local bool tOnStrip = false;
std::atomic<uint32_t> gPassCounter{0};

// The block this thread's mode call is rendering, for the reach of its fetches.
struct RenderingBlock {
  const Qz_Image* layer = nullptr;
  int32_t x0 = 0, x1 = -1, y = 0;
};
thread_local RenderingBlock tRendering;

void Qz__Widen(std::atomic<int32_t>& reach, int64_t seen) {
  const int32_t wanted = int32_t(std::clamp<int64_t>(seen, 0, INT32_MAX / 4));
  int32_t now = reach.load(std::memory_order_relaxed);
  while (wanted > now && !reach.compare_exchange_weak(now, wanted, std::memory_order_relaxed)) {
  }
}

// The pixels of a run a mode's row kernel and the blend do at a time: their
// rows below, the kernel's output and the transparency (10 bytes a pixel)
// stay in the first-level cache.
constexpr int32_t kKernelPiece = 1024;

// Handing a strip to a worker and hearing back costs tens of microseconds,
// more than compositing a few thousand pixels: a strip gets at least this
// many pixels, and a pass too small for two such strips (a dab's rectangle)
// is composited on the calling thread. QZ_STRIP_PIXELS overrides it, so a
// test run can cut its small pictures into strips of one row.
constexpr int32_t kDefaultStripPixels = 8192;
int32_t Qz__StripPixelsAtStart() {
  if (const char* forced = std::getenv("QZ_STRIP_PIXELS")) {
    const long pixels = std::strtol(forced, nullptr, 10);
    if (pixels > 0 && pixels <= (1L << 30)) return int32_t(pixels);
  }
  return kDefaultStripPixels;
}
std::atomic<int32_t> gStripPixels{Qz__StripPixelsAtStart()};
std::atomic<bool> gUseRowKernels{true};

inline uint32_t Qz__Load32(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);  // transparency columns need not be aligned
  return word;
}

inline int32_t Qz__Clamp256(uint32_t word) { return int32_t(std::min<uint32_t>(word, 256)); }

inline uint8_t Qz__Merge(int32_t dst, int32_t out, int32_t weight) {
  return uint8_t(dst + (((out - dst) * weight + 257) >> 16));
}

// The destination columns of one layer's run in one row.
struct Run {
  uint8_t* dst[3];          // destination rows at column s
  const uint8_t* below[3];  // what lies below them: dst itself, or the background not yet copied there
  const uint8_t* out[3];    // what the layer makes of them (mode output or paint colour)
  int32_t count;
};

// dst = below + ((out - below) * sX * a + 257) >> 16 per channel.
void Qz__BlendWeighted(const Run& run, const uint8_t* a, const int32_t strength[3],
                       bool skipZeroGroups) {
  const int32_t count = run.count;
  int32_t i = 0;
  auto pixel = [&](int32_t j) {
    for (int c = 0; c < 3; ++c)
      run.dst[c][j] = Qz__Merge(run.below[c][j], run.out[c][j], strength[c] * a[j]);
  };
  if (skipZeroGroups) {
    for (; i + 4 <= count; i += 4) {
      if (Qz__Load32(a + i) == 0) {
        for (int c = 0; c < 3; ++c)
          if (run.below[c] != run.dst[c]) std::memcpy(run.dst[c] + i, run.below[c] + i, 4);
        continue;
      }
      for (int32_t j = i; j < i + 4; ++j) pixel(j);
    }
  }
  for (; i < count; ++i) pixel(i);
}

bool Qz__IsPaintModeName(const Qz_Image* layer) {
  return std::memcmp(layer->modeName, "Paint", 6) == 0;
}

class Pass {
 public:
  // A grey document (depth 8) has no colour tables: r, g and b are none and
  // grey is the destination.
  Pass(Qz_Image* document, uint8_t** r, uint8_t** g, uint8_t** b, uint8_t** grey,
       Qz_Image* stop, int32_t xs, int32_t x1, bool outermost)
      : doc_(document), stop_(stop), xs_(xs), x1_(x1), greyDocument_(document->depth == 8) {
    dst_[0] = r, dst_[1] = g, dst_[2] = b;
    grey_ = grey;
    // Only the pass that writes the document's own pixels keeps how opaque
    // they are; a pass below a layer makes data for a mode, not the picture.
    const bool ownPixels = greyDocument_ ? grey == doc_->grey : r == doc_->r;
    if (!stop && ownPixels && doc_->pictureAlpha && doc_->shownAlpha) shown_ = doc_->shownAlpha;
    background_[0] = doc_->undoR, background_[1] = doc_->undoG, background_[2] = doc_->undoB;
    const size_t span = size_t(x1 - xs + 1);
    if (outermost && doc_->scratchR && doc_->scratchG && doc_->scratchB) {
      scratch_[0] = doc_->scratchR, scratch_[1] = doc_->scratchG, scratch_[2] = doc_->scratchB;
      scratchGrey_ = doc_->scratchGrey;
    } else {
      // A strip, or a pass inside a mode's fetch, must not overwrite another's
      // scratch rows; a run is never wider than the pass's columns.
      own_.resize(span * 4);
      for (int c = 0; c < 3; ++c) scratch_[c] = own_.data() + size_t(c) * span;
      scratchGrey_ = own_.data() + size_t(3) * span;
    }
    if (greyDocument_) {
      channels_.resize(span * 3);
      for (int c = 0; c < 3; ++c) channel_[c] = channels_.data() + size_t(c) * span;
    }
  }

  // The row starts as the background. The first layer that takes part
  // blends from the background itself and copies it only where it paints
  // nothing, so the row's bytes are moved once.
  void row(int32_t y) {
    backgroundPending_ = true;
    // A grey document's layers blend in place, over the background copied first.
    if (greyDocument_) {
      copyBackground(y, xs_, x1_ + 1);
      backgroundPending_ = false;
    }
    for (Qz_Image* layer = first_layer(doc_); layer; layer = next_layer(layer)) {
      if (layer == stop_) break;
      layerRow(layer, y);
    }
    if (backgroundPending_) copyBackground(y, xs_, x1_ + 1);
    if (shown_) coverRow(y);
  }

 private:
  void coverRow(int32_t y);
  void layerRow(Qz_Image* layer, int32_t y);
  bool paintLayerRow(Qz_Image* layer, int32_t y, int32_t ly, int32_t s, int32_t c, int32_t count,
                     int32_t sc, bool fromBackground);
  bool blendPaintRun(Qz_Image* layer, Run& run, int32_t y, int32_t ly, int32_t s, int32_t c, int32_t sc,
                     bool fromBackground);
  Run channelsAt(int32_t y, int32_t s, int32_t count, bool fromBackground);
  void settle(const Run& run, int32_t y, int32_t s);
  void imageLayerRow(Qz_Image* layer, int32_t ly, int32_t s, int32_t c, int32_t count, int32_t y);
  void renderMode(Qz_Image* layer, int32_t y, int32_t s, int32_t count, bool fromBackground);
  const uint8_t* toneTable(const Qz_Image* layer);
  struct ModeAnswers;
  const ModeAnswers& modeAnswers(Qz_Image* layer);

  void copyBackground(int32_t y, int32_t from, int32_t to) {
    if (to <= from) return;
    if (greyDocument_) {
      std::memcpy(grey_[y] + from, doc_->undoGrey[y] + from, size_t(to - from));
      return;
    }
    for (int c = 0; c < 3; ++c) std::memcpy(dst_[c][y] + from, background_[c][y] + from, size_t(to - from));
  }

  Qz_Image* doc_;
  Qz_Image* stop_;
  int32_t xs_, x1_;
  uint8_t** dst_[3];
  Qz_Plane background_[3];
  uint8_t** grey_;
  Qz_Plane shown_ = nullptr;
  uint8_t* scratch_[3];
  uint8_t* scratchGrey_;
  std::vector<uint8_t> own_;
  const bool greyDocument_;
  // A grey document's row spread over three channels for one layer's run.
  uint8_t* channel_[3] = {};
  std::vector<uint8_t> channels_;
  // True while the row's columns xs..x1 do not hold the background yet.
  bool backgroundPending_ = true;
  // Tone tables made by this pass or strip, so nothing made while
  // compositing is shared between strips.
  std::vector<std::pair<const Qz_Image*, std::vector<uint8_t>>> toneTables_;
  // What each layer's mode answered to the compositor's questions, asked
  // once per pass or strip, so its settings hold for the whole strip.
  struct ModeAnswers {
    const Qz_Image* layer;
    const Qz_Object* mode;
    bool wholeBlock;
    bool hasKernel;
    Qz_ModeRowKernel kernel;
  };
  std::vector<ModeAnswers> modeAnswers_;
};

const Pass::ModeAnswers& Pass::modeAnswers(Qz_Image* layer) {
  for (const ModeAnswers& known : modeAnswers_)
    if (known.layer == layer && known.mode == layer->mode) return known;
  ModeAnswers answers{layer, layer->mode, false, false, {}};
  if (layer->mode) {
    answers.wholeBlock = Qz_DoMethod(layer->mode, kQzModeWritesWholeBlock) == 1;
    // A row kernel works on colour rows; a grey document's mode renders its grey.
    answers.hasKernel = !greyDocument_ && gUseRowKernels.load(std::memory_order_relaxed) &&
                        Qz_DoMethod(layer->mode, kQzModeGetRowKernel, &answers.kernel, layer) == 1 &&
                        answers.kernel.run;
  }
  return modeAnswers_.emplace_back(answers);
}

const uint8_t* Pass::toneTable(const Qz_Image* layer) {
  if (!layerHasToneStage(layer)) return nullptr;
  for (const auto& [owner, table] : toneTables_)
    if (owner == layer) return table.data();
  std::vector<uint8_t> table(kToneTableSize);
  buildToneTable(layer->blend[6], layer->blend[7], layer->blend[8], table.data());
  return toneTables_.emplace_back(layer, std::move(table)).second.data();
}

// The row's shown alpha: the picture's own, with each visible layer's cover
// laid over it as the layer lies over the pixels (cover c takes c/255 of
// what is still clear).
void Pass::coverRow(int32_t y) {
  uint8_t* shown = shown_[y];
  std::memcpy(shown + xs_, doc_->pictureAlpha[y] + xs_, size_t(x1_ - xs_ + 1));
  for (Qz_Image* layer = first_layer(doc_); layer; layer = next_layer(layer)) {
    if (!layer->visible) continue;
    const int32_t offX = layer->placement.layerX, ly = y - layer->placement.layerY;
    if (ly < 0 || ly >= layer->height) continue;
    const int32_t from = std::max(xs_, offX), to = std::min(x1_, offX + layer->width - 1);
    const int32_t opacity = Qz__Clamp256(layer->opacity);
    for (int32_t x = from; x <= to; ++x) {
      const int32_t lx = x - offX;
      int32_t cover = 0;
      if (layer->depth == 8 && layer->grey) {
        cover = layer->grey[ly][lx];
      } else if (layer->depth == 24 && layer->r && layer->g && layer->b) {
        // An image layer's pixels cover where its inner mask is set; a
        // 24-bit paint layer as far as its strongest channel.
        const Qz_Image* inner = layer->inner;
        if (layer->type == kQzImageLayer)
          cover = inner && inner->width == layer->width && inner->height == layer->height
                      ? (inner->depth == 8 && inner->grey ? inner->grey[ly][lx] : inner->g ? inner->g[ly][lx] : 0)
                      : 0;
        else
          cover = std::max({layer->r[ly][lx], layer->g[ly][lx], layer->b[ly][lx]});
      }
      cover = (cover * opacity) >> 8;
      if (cover) shown[x] = uint8_t(shown[x] + ((255 - shown[x]) * cover + 127) / 255);
    }
  }
}

void Pass::layerRow(Qz_Image* layer, int32_t y) {
  if (!layer->visible) return;
  const int32_t offX = layer->placement.layerX, offY = layer->placement.layerY;
  const int32_t ly = y - offY;
  if (ly < 0 || ly >= layer->height) return;
  const Qz_Image* source = layer->firstSource;
  const int32_t srcX = layer->placement.firstX, srcY = layer->placement.firstY;
  if (source && (ly - srcY < 0 || ly - srcY >= source->height)) return;
  const bool paint = layer->type == kQzPaintLayer;
  int32_t least = 0, greatest = layer->width - 1;
  if (paint && layer->spanLeast && layer->spanGreatest) {
    least = layer->spanLeast[ly];
    greatest = layer->spanGreatest[ly];
    if (greatest < 0) return;  // row never changed
  }
  int32_t s = paint ? std::max(xs_, least + offX) : std::max(xs_, offX);
  int32_t count;
  if (source) {
    s = std::max(s, srcX + offX);
    const int32_t end = std::min(x1_, source->width + srcX + offX - 1);
    count = std::max(0, end - s + 1);
  } else {
    count = x1_ - s + 1;
  }
  const int32_t c = std::max(0, s - offX);
  count = std::min(count, layer->width - c);
  if (paint) count = std::min(count, greatest + 1);
  if (count < 1) return;
  const int32_t sc = std::max(0, c - srcX);
  if (!paint) {
    if (layer->type != kQzImageLayer) return;
    if (backgroundPending_) copyBackground(y, xs_, x1_ + 1);
    backgroundPending_ = false;
    imageLayerRow(layer, ly, s, c, count, y);
    return;
  }
  // The first layer of the row writes every column: its runs blended from
  // the background, the background itself where it paints nothing.
  const bool fromBackground = backgroundPending_;
  backgroundPending_ = false;
  int32_t written = xs_;
  // A mode with a row kernel goes a piece at a time, so the piece's pixels
  // below, the mode's output and the blend stay in the cache together.
  const int32_t piece = modeAnswers(layer).hasKernel ? kKernelPiece : INT32_MAX;
  auto runAt = [&](int32_t from, int32_t length) {
    if (fromBackground) copyBackground(y, written, s + from);
    for (int32_t done = 0, n = 0; done < length; done += n) {
      n = std::min(piece, length - done);
      const int32_t at = from + done;
      if (!paintLayerRow(layer, y, ly, s + at, c + at, n, sc + at, fromBackground) && fromBackground)
        copyBackground(y, s + at, s + at + n);
    }
    written = s + from + length;
  };
  if (layer->depth == 8 && layer->grey) {
    // Where the transparency is 0 the layer leaves the row as it is, so only
    // the runs between such spans are rendered and blended. A kernel's runs
    // are looked for a piece at a time: the blend of one piece has asked for
    // the next one's transparency by then.
    const uint8_t* a = layer->grey[ly] + c;
    for (int32_t i = firstNonZero(a, 0, count); i < count;) {
      const int32_t end = runEnd(a, i, int32_t(std::min<int64_t>(count, int64_t(i) + piece)));
      runAt(i, end - i);
      i = firstNonZero(a, end, count);
    }
  } else {
    runAt(0, count);
  }
  if (fromBackground) copyBackground(y, written, x1_ + 1);
}

void Pass::renderMode(Qz_Image* layer, int32_t y, int32_t s, int32_t count, bool fromBackground) {
  // The mode reads what lies below from the block's tables: the background's
  // own rows while the destination does not hold it yet.
  uint8_t** const* below = fromBackground ? background_ : dst_;
  const ModeAnswers& answers = modeAnswers(layer);
  if (answers.hasKernel) {
    const uint8_t* const in[3] = {below[0][y] + s, below[1][y] + s, below[2][y] + s};
    answers.kernel.run(answers.kernel.settings, in, scratch_, count);
    return;
  }
  // A grey document's mode reads the grey rows below it (its colour tables
  // point at them too) and writes grey.
  if (greyDocument_)
    std::memcpy(scratchGrey_, grey_[y] + s, size_t(count));
  else if (!answers.wholeBlock)
    for (int ch = 0; ch < 3; ++ch) std::memcpy(scratch_[ch], below[ch][y] + s, size_t(count));
  Qz_ImageLock block{};
  block.image = doc_;
  block.layer = layer;
  block.x0 = s;
  block.x1 = s + count - 1;
  block.y0 = block.y1 = y;
  block.r = greyDocument_ ? grey_ : below[0];
  block.g = greyDocument_ ? grey_ : below[1];
  block.b = greyDocument_ ? grey_ : below[2];
  block.grey = grey_;
  Qz_ImageLock spare{};
  spare.image = doc_;
  spare.layer = layer;
  uint8_t* outR = scratch_[0];
  uint8_t* outG = scratch_[1];
  uint8_t* outB = scratch_[2];
  uint8_t* outGrey = scratchGrey_;
  Qz_ModeRenderMessage message{&block, &spare, &outR, &outG, &outB, &outGrey};
  // A nested pass (the mode's own fetch) renders other blocks meanwhile.
  const RenderingBlock outer = tRendering;
  tRendering = {layer, block.x0, block.x1, y};
  Qz_RenderMode(layer->mode, &message);
  tRendering = outer;
  Qz_FreeImageLock(&spare);  // harmless when the mode freed it already
  if (greyDocument_)
    for (int ch = 0; ch < 3; ++ch) std::memcpy(scratch_[ch], scratchGrey_, size_t(count));
}

Run Pass::channelsAt(int32_t y, int32_t s, int32_t count, bool fromBackground) {
  Run run;
  run.count = count;
  for (int ch = 0; ch < 3; ++ch) {
    if (greyDocument_) {
      run.dst[ch] = channel_[ch] + (s - xs_);
      std::memcpy(run.dst[ch], grey_[y] + s, size_t(count));
      run.below[ch] = run.dst[ch];
    } else {
      run.dst[ch] = dst_[ch][y] + s;
      run.below[ch] = fromBackground ? background_[ch][y] + s : run.dst[ch];
    }
    run.out[ch] = nullptr;
  }
  return run;
}

void Pass::settle(const Run& run, int32_t y, int32_t s) {
  if (!greyDocument_) return;
  uint8_t* grey = grey_[y] + s;
  for (int32_t i = 0; i < run.count; ++i)
    grey[i] = uint8_t((run.dst[0][i] + run.dst[1][i] + run.dst[2][i]) / 3);
}

// Blends one run of a paint layer into the row; false when it writes nothing
// (the layer's kind or its mask's calls for nothing).
bool Pass::paintLayerRow(Qz_Image* layer, int32_t y, int32_t ly, int32_t s, int32_t c,
                         int32_t count, int32_t sc, bool fromBackground) {
  Run run = channelsAt(y, s, count, fromBackground);
  if (!blendPaintRun(layer, run, y, ly, s, c, sc, fromBackground)) return false;
  settle(run, y, s);
  return true;
}

bool Pass::blendPaintRun(Qz_Image* layer, Run& run, int32_t y, int32_t ly, int32_t s, int32_t c,
                         int32_t sc, bool fromBackground) {
  const int32_t count = run.count;
  const int32_t opacity = Qz__Clamp256(layer->opacity);
  int32_t w[9];
  for (int i = 0; i < 9; ++i) w[i] = Qz__Clamp256(layer->blend[i]);
  const bool plain = opacity == 256 && w[0] == 256 && w[1] == 256 && w[2] == 256 &&
                     w[6] == 256 && w[7] == 256 && w[8] == 256 && layer->edgeShape == 0 &&
                     !doc_->parent;
  const Qz_Image* source = layer->firstSource;
  const bool eightBit = layer->depth == 8 && layer->grey;
  if (eightBit && plain && !source && w[3] == 256 && w[4] == 256 && w[5] == 256 &&
      Qz__IsPaintModeName(layer)) {
    // The paint colour needs no mode call; in grey it is the grey the mode
    // would paint.
    const uint8_t* k = layer->committedColour;
    const uint8_t grey = uint8_t((k[0] + k[1] + k[2]) / 3);
    const uint8_t greyColour[3] = {grey, grey, grey};
    compositorKernels().blendColour(run.dst, run.below, greyDocument_ ? greyColour : k, layer->grey[ly] + c, count);
    return true;
  }
  renderMode(layer, y, s, count, fromBackground);
  adjustLayerColours(layer, scratch_[0], scratch_[1], scratch_[2], run.below[0], run.below[1],
                     run.below[2], count, c, ly, toneTable(layer));
  for (int ch = 0; ch < 3; ++ch) run.out[ch] = scratch_[ch];
  int32_t strength[3];
  for (int ch = 0; ch < 3; ++ch) strength[ch] = w[ch] * opacity / 255;

  if (eightBit) {
    const uint8_t* a = layer->grey[ly] + c;
    if (!source && !doc_->parent) {
      if (plain)
        compositorKernels().blendRows(run.dst, run.below, run.out, a, count);
      else
        Qz__BlendWeighted(run, a, strength, true);
    } else if (!source) {
      const Qz_Image* inner = doc_->inner;
      if (!inner || inner->width != doc_->width || inner->height != doc_->height) return false;
      Qz__BlendWeighted(run, a, strength, false);
    } else if (source->depth == 8 && source->grey) {
      const uint8_t* m = source->grey[ly - layer->placement.firstY] + sc;
      for (int32_t i = 0; i < count; ++i) {
        const int32_t alpha = (m[i] * a[i]) >> 8;
        for (int ch = 0; ch < 3; ++ch)
          run.dst[ch][i] = Qz__Merge(run.below[ch][i], run.out[ch][i], strength[ch] * alpha);
      }
    } else if (source->depth == 24 && source->r && source->g && source->b) {
      const int32_t row = ly - layer->placement.firstY;
      const uint8_t* m[3] = {source->r[row] + sc, source->g[row] + sc, source->b[row] + sc};
      for (int32_t i = 0; i < count; ++i)
        for (int ch = 0; ch < 3; ++ch) {
          const int32_t alpha = int32_t((uint32_t((strength[ch] * a[i]) >> 8) * m[ch][i]) & 0xFFFF);
          run.dst[ch][i] = Qz__Merge(run.below[ch][i], run.out[ch][i], alpha);
        }
    } else {
      return false;
    }
    return true;
  }
  if (layer->depth != 24 || !layer->r || !layer->g || !layer->b) return false;
  // Each channel of the layer is that channel's transparency, on the
  // same scale as an 8-bit layer's (a * strength).
  const uint8_t* p[3] = {layer->r[ly] + c, layer->g[ly] + c, layer->b[ly] + c};
  for (int32_t i = 0; i < count; ++i)
    for (int ch = 0; ch < 3; ++ch)
      run.dst[ch][i] = Qz__Merge(run.below[ch][i], run.out[ch][i], p[ch][i] * strength[ch]);
  return true;
}

void Pass::imageLayerRow(Qz_Image* layer, int32_t ly, int32_t s, int32_t c, int32_t count,
                         int32_t y) {
  const Qz_Image* inner = layer->inner;
  if (layer->depth != 24 || !layer->r || !layer->g || !layer->b || !inner ||
      inner->width != layer->width || inner->height != layer->height)
    return;
  const Qz_Plane maskPlane = inner->depth == 8 ? inner->grey : inner->g;
  if (!maskPlane) return;
  const uint8_t* m1 = maskPlane[ly] + c;
  const Qz_Image* active = layer->activeLayer;
  const uint8_t* m2Row = nullptr;
  int32_t m2Offset = 0, m2Width = 0;
  if (active && active->grey && active->depth == 8) {
    const int32_t ay = ly - active->placement.layerY;
    if (ay >= 0 && ay < active->height) {
      m2Row = active->grey[ay];
      m2Offset = c - active->placement.layerX;
      m2Width = active->width;
    }
  }
  const int32_t opacity = Qz__Clamp256(layer->opacity);
  const int32_t o = (opacity * 257) >> 8;
  const uint8_t* p[3] = {layer->r[ly] + c, layer->g[ly] + c, layer->b[ly] + c};
  const Run run = channelsAt(y, s, count, false);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t ax = m2Offset + i;
    const int32_t m2 = m2Row && ax >= 0 && ax < m2Width ? m2Row[ax] : 0;
    const int32_t t = m2 * o / 257;
    int32_t alpha = (m1[i] * o / 257) * (255 - t) / 255 + t;
    if (alpha == 0) continue;
    alpha = std::min(alpha, 255);
    for (int ch = 0; ch < 3; ++ch) {
      uint8_t& d = run.dst[ch][i];
      const int32_t v = int16_t(((d * (255 - alpha) + 1 + p[ch][i] * opacity) * 257) >> 16);
      d = uint8_t(v < 1 ? 0 : v > 254 ? 255 : v);
    }
  }
  settle(run, y, s);
}

// Rows per strip of an outermost pass of rows x width pixels; 0 when the
// pass is better done on the calling thread. A layer whose mode reads rows
// around its block makes every row cost as many rows of what lies below,
// so those rows count too.
int32_t Qz__RowsPerStrip(const Qz_Image* image, int32_t rows, int32_t width, int32_t workers) {
  int64_t rowCost = 1;
  for (Qz_Image* layer = first_layer(const_cast<Qz_Image*>(image)); layer; layer = next_layer(layer))
    if (layer->visible) rowCost += 2 * int64_t(layer->modeReachY.load(std::memory_order_relaxed));
  const int64_t least = gStripPixels.load(std::memory_order_relaxed);
  const int64_t perRow = int64_t(width) * std::min<int64_t>(rowCost, 1 << 16);
  if (rows * perRow < 2 * least) return 0;
  // A few strips per worker evens out uneven rows; small strips keep the
  // message checks between them frequent.
  const int32_t perStrip = std::clamp(rows / (workers * 4), 1, 32);
  return int32_t(std::clamp<int64_t>((least + perRow - 1) / perRow, perStrip, rows));
}

// The rows of an outermost pass, cut into strips for the worker pool; false
// when the pool is busy with another pass or the pass is too small to share. Each strip composites its rows
// with its own scratch rows under the locks this thread holds, so the bytes
// do not depend on the cut or on which worker does a strip.
bool Qz__CompositeInStrips(Qz_Image* image, int32_t xs, int32_t x1, int32_t y0, int32_t y1,
                          uint8_t** r, uint8_t** g, uint8_t** b, uint8_t** grey,
                          Qz_Image* stopLayer, bool interruptible) {
  StripPool& pool = StripPool::shared();
  const int32_t rows = y1 - y0 + 1;
  const int32_t perStrip = Qz__RowsPerStrip(image, rows, x1 - xs + 1, pool.workers());
  if (perStrip == 0) return false;
  const int32_t strips = (rows + perStrip - 1) / perStrip;
  const uint32_t serial = tPassSerial;
  const std::function<void(int32_t)> job = [&](int32_t strip) {
    tOnStrip = true;
    tPassDepth = 1;
    tPassSerial = serial;
    {
      Pass pass(image, r, g, b, grey, stopLayer, xs, x1, false);
      const int32_t top = y0 + strip * perStrip, bottom = std::min(y1, top + perStrip - 1);
      for (int32_t y = top; y <= bottom; ++y) pass.row(y);
    }
    tPassDepth = 0;
    tOnStrip = false;
  };
  const std::function<bool()> stop = [&] {
    return interruptible && image->interruptible.load() && rerenderWaits(image);
  };
  return pool.run(strips, job, stop);
}

}  // namespace

void noteFetchReach(Qz_Image* layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const RenderingBlock& block = tRendering;
  if (!layer || layer != block.layer) return;
  Qz__Widen(layer->modeReachX, std::max(int64_t(block.x0) - x0, int64_t(x1) - block.x1));
  Qz__Widen(layer->modeReachY, std::max(int64_t(block.y) - y0, int64_t(y1) - block.y));
}

void changeSpread(const Qz_Image* layer, int32_t* columns, int32_t* rows) {
  int64_t dx = 0, dy = 0;
  // A layer inside an image layer spreads through the layers above that one.
  const Qz_Image* level = layer;
  for (int guard = 0; level && level->parent && level->parent->type != kQzDocument && guard < 64; ++guard)
    level = level->parent;
  for (Qz_Image* above = level ? next_layer(const_cast<Qz_Image*>(level)) : nullptr; above;
       above = next_layer(above)) {
    if (!above->visible) continue;
    dx += above->modeReachX.load(std::memory_order_relaxed);
    dy += above->modeReachY.load(std::memory_order_relaxed);
  }
  *columns = int32_t(std::min<int64_t>(dx, INT32_MAX / 4));
  *rows = int32_t(std::min<int64_t>(dy, INT32_MAX / 4));
}

void compositePass(Qz_Image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t** r,
                   uint8_t** g, uint8_t** b, uint8_t** grey, Qz_Image* stopLayer,
                   bool interruptible) {
  if (!image) return;
  // A grey document composites into its grey tables, a colour one into r, g and b.
  const bool ready = image->depth == 8    ? grey && image->undoGrey && image->grey
                     : image->depth == 24 ? r && g && b && image->undoR && image->r
                                          : false;
  if (!ready || image->compositingCount.load() < 1 || image->compositingSuspended.load() != 0) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image->width - 1);
  y1 = std::min(y1, image->height - 1);
  if (x0 > x1 || y0 > y1) return;
  const int32_t xs = x0 & ~3;

  if (tOnStrip) {
    // A mode's fetch inside a strip: the thread that owns the pass holds
    // the sources and the semaphore for it.
    ++tPassDepth;
    {
      Pass pass(image, r, g, b, grey, stopLayer, xs, x1, false);
      for (int32_t y = y0; y <= y1; ++y) pass.row(y);
    }
    --tPassDepth;
    return;
  }

  // Sources are locked before the compositor semaphore: image locks come first.
  for (Qz_Image* layer = first_layer(image); layer; layer = next_layer(layer)) {
    for (Qz_Image** slot : {&layer->secondSource, &layer->firstSource}) {
      if (!*slot || Qz_LockImageA(*slot, kQzLockComposite, nullptr)) continue;
      unwatchSource(layer, slot == &layer->secondSource);
      *slot = nullptr;  // closed or dying: gone for this and later passes
      Qz_NoteImageChange(layer);
    }
  }
  ObtainSemaphore(&image->compositorSemaphore);
  const bool outermost = tPassDepth++ == 0;
  if (outermost) tPassSerial = gPassCounter.fetch_add(1) + 1;
  auto waiting = [&] { return interruptible && image->interruptible.load() && rerenderWaits(image); };
  // A re-render already waiting lets only the first row through, as below.
  const bool inStrips = outermost && !waiting() &&
                        Qz__CompositeInStrips(image, xs, x1, y0, y1, r, g, b, grey, stopLayer,
                                              interruptible);
  if (!inStrips) {
    Pass pass(image, r, g, b, grey, stopLayer, xs, x1, outermost);
    for (int32_t y = y0; y <= y1; ++y) {
      if (y > y0 && waiting()) break;
      pass.row(y);
    }
  }
  --tPassDepth;
  ReleaseSemaphore(&image->compositorSemaphore);
  for (Qz_Image* layer = first_layer(image); layer; layer = next_layer(layer)) {
    if (layer->secondSource) Qz_UnlockImageA(layer->secondSource, kQzLockComposite, nullptr);
    if (layer->firstSource) Qz_UnlockImageA(layer->firstSource, kQzLockComposite, nullptr);
  }
}

void compositeHoldingImageLayers(Qz_Image* layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int64_t left = x0, top = y0, right = x1, bottom = y1;
  Qz_Image* held = layer;
  for (int guard = 0; held && held->parent && held->parent->type == kQzImageLayer && guard < 64; ++guard) {
    left += held->placement.layerX;
    right += held->placement.layerX;
    top += held->placement.layerY;
    bottom += held->placement.layerY;
    held = held->parent;
    const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    const int64_t r = std::min<int64_t>(right, held->width - 1), b = std::min<int64_t>(bottom, held->height - 1);
    if (l > r || t > b) return;
    Qz_ProcessImage(held, int32_t(l), int32_t(t), int32_t(r), int32_t(b));
  }
}

bool rerenderWaits(Qz_Image* image) { return imagePortHasCall(image, kQzImageRerender); }

}  // namespace qz

QZ_EXTERN_C_BEGIN

QZ_EXPORT void Qz_ProcessImageBelowLayer(Qz_Image* image, int32_t x0, int32_t y0, int32_t x1,
                                         int32_t y1, uint8_t** r, uint8_t** g, uint8_t** b,
                                         uint8_t** grey, Qz_Image* stopLayer) {
  qz::compositePass(image, x0, y0, x1, y1, r, g, b, grey, stopLayer, true);
}

QZ_EXPORT void Qz_ProcessImage(Qz_Image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!image || (image->depth != 8 && image->depth != 24)) return;
  if (!Qz_LockImageA(image, kQzLockComposite, nullptr)) return;
  Qz_ProcessImageBelowLayer(image, x0, y0, x1, y1, image->r, image->g, image->b, image->grey,
                            nullptr);
  Qz_UnlockImageA(image, kQzLockComposite, nullptr);
}

QZ_EXPORT void Qz_FullProcessImage(Qz_Image* image) {
  if (image) Qz_ProcessImage(image, 0, 0, image->width - 1, image->height - 1);
}

QZ_EXPORT void Qz_ProcessLayer(Qz_Image* layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!layer || !layer->parent) return;
  qz::compositeHoldingImageLayers(layer, x0, y0, x1, y1);
  // A paint layer inside an image layer is placed by both offsets.
  Qz_Image* document = layer;
  int64_t ox = 0, oy = 0;
  for (int guard = 0; document->parent && guard < 64; ++guard) {
    ox += document->placement.layerX;
    oy += document->placement.layerY;
    document = document->parent;
  }
  const int64_t w = document->width, h = document->height;
  const int64_t ax0 = std::clamp<int64_t>(x0 + ox, 0, std::max<int64_t>(0, w - 1));
  const int64_t ay0 = std::clamp<int64_t>(y0 + oy, 0, std::max<int64_t>(0, h - 1));
  const int64_t ax1 = std::min<int64_t>(x1 + ox, w - 1), ay1 = std::min<int64_t>(y1 + oy, h - 1);
  if (ax1 < ax0 || ay1 < ay0) return;
  Qz_ProcessImage(document, int32_t(ax0), int32_t(ay0), int32_t(ax1), int32_t(ay1));
}

QZ_EXPORT void Qz_FullProcessLayer(Qz_Image* layer) {
  if (!layer) return;
  Qz_ProcessLayer(layer, 0, 0, layer->width - 1, layer->height - 1);
  layer->needsFixing = 0;
}

QZ_EXPORT int32_t Qz_CopyImageDataRGB(Qz_Image* image, int32_t x, int32_t y, int32_t count,
                                      int32_t /*unused*/, uint8_t* r, uint8_t* g, uint8_t* b) {
  if (!image || y < 0 || y >= image->height || !r || !g || !b) return 0;
  const int64_t from = std::max<int64_t>(x, 0);
  const int64_t to = std::min<int64_t>(int64_t(x) + count, image->width);
  if (to <= from) return 1;
  const size_t n = size_t(to - from), at = size_t(from - x);
  if (image->depth == 8) {
    if (!image->grey) return 0;
    for (uint8_t* out : {r, g, b}) std::memcpy(out + at, image->grey[y] + from, n);
  } else {
    if (!image->r || !image->g || !image->b) return 0;
    std::memcpy(r + at, image->r[y] + from, n);
    std::memcpy(g + at, image->g[y] + from, n);
    std::memcpy(b + at, image->b[y] + from, n);
  }
  return 1;
}

QZ_EXPORT int32_t Qz_CheckImageMsgPort(Qz_Image* image, uint32_t /*flags*/) {
  return qz::imagePortHasMessage(image) ? 1 : 0;
}

QZ_EXPORT int32_t Qz__SetCompositorStripPixels(int32_t pixels) {
  return qz::gStripPixels.exchange(pixels > 0 ? pixels : qz::kDefaultStripPixels);
}

QZ_EXPORT int32_t Qz__UseModeRowKernels(int32_t on) {
  return qz::gUseRowKernels.exchange(on != 0) ? 1 : 0;
}

QZ_EXPORT uint32_t Qz_CompositingPassSerial(void) {
  return qz::tPassDepth > 0 ? qz::tPassSerial : 0;
}

QZ_EXTERN_C_END
