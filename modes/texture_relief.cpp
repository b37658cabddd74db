/*
 * Renders three relief modes over one block of rows. Each checks the block, then copies the data
 * below into the output first, so every early return leaves it showing. It then shades a base
 * value per row and colour channel by the sum reliefSum or the row kernel takes along the light's
 * steps. Paint texture and the bump map read relief from the secondary picture, fetched over the
 * block plus the steps' reach. Thick paint reads it from the layer's own plane in layer
 * coordinates. Source rows are indexed by document row and column, output rows by their offset in
 * the block.
 */
#include "modes/texture_relief.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "modes/mode_fetch.h"
#include "modes/neighbour_kernels.h"

namespace qz::modes {

ReliefSettings reliefSnapshot(int32_t amount, int32_t length, int32_t angle) {
  // Out-of-range settings are clamped, not refused: an amount of 500 becomes 200 before
  // reliefFactor turns it into the factor, and a length of 0 becomes one step.
  return {reliefFactor(std::clamp(amount, -200, 200)), std::clamp(length, 1, 128), directionCeilSnap(angle)};
}

namespace {

const Qz_ImageLock* Qz__Block(const Qz_ModeRenderMessage* message) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  // Any failed check yields null, and each render then answers 1 without writing the output rows.
  if (!block || !block->image || block->y0 > block->y1 || block->x0 > block->x1) return nullptr;
  return block;
}

uint8_t* Qz__Out(const Qz_ModeRenderMessage* message, int c, int32_t row) {
  // Channel 0 is red, 1 green and any other value blue; row counts from the block's first row.
  return c == 0 ? message->r[row] : c == 1 ? message->g[row] : message->b[row];
}

const uint8_t* Qz__Source(const Qz_ImageLock* block, int c, int32_t y) {
  // Unlike the output rows, y here is a document row, and callers index the returned row by
  // document column.
  return c == 0 ? block->r[y] : c == 1 ? block->g[y] : block->b[y];
}

// True when document row y lies on the picture's rows.
bool Qz__OnPictureRows(const SecondaryPicture& picture, int32_t y) {
  const int32_t py = picture.pictureY(y);
  return picture.usable() && py >= 0 && py < picture.height();
}

}  // namespace

QzWord renderPaintTexture(const Qz_ModeRenderMessage* message, const ReliefSettings& s) {
  const Qz_ImageLock* block = Qz__Block(message);
  if (!block) return 1;
  copySourceToOutput(message);  // the rows off the picture, or a grey document
  if (block->image->depth != 24) return 1;
  const SecondaryPicture picture(block, SecondaryPicture::Fallback::DataBelow);
  if (!picture.usable()) return 1;
  const int32_t x0 = block->x0, x1 = block->x1;
  // Widened by the reach of the steps for this direction and length, so sums near the block's edge
  // read fetched pixels.
  const FetchRect rect = picture.fetchRect(x0, block->y0, x1, block->y1, stepReach(s.direction, s.length));
  // Rows of the picture whose columns the block misses show the flat colour: no fetch needed.
  SpareFetch fetch(picture, rect);
  if (!rect.empty() && !fetch.ok()) return 1;
  const uint8_t* paint = paintColour(block);
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    if (!Qz__OnPictureRows(picture, y)) continue;
    const ColumnSpan span = picture.overlap(y, x0, x1);
    for (int c = 0; c < 3; ++c) {
      uint8_t* d = Qz__Out(message, c, y - block->y0);
      // The whole block width is filled first, so columns beside the picture show the colour flat
      // and only the overlap is shaded.
      std::fill(d, d + (x1 - x0 + 1), paint[c]);
      if (span.empty()) continue;
      const PlaneSampler sample{fetch.view(), c};
      // Relief is read at the pixel's picture coordinates while the result goes to block column x
      // - x0.
      for (int32_t x = span.first; x <= span.last; ++x)
        d[x - x0] = reliefShade(paint[c], reliefSum(sample, picture.pictureX(x), picture.pictureY(y), s.direction,
                                                    s.length), s.factor);
    }
  }
  return 1;
}

QzWord renderThickPaint(const Qz_ModeRenderMessage* message, const ReliefSettings& s) {
  const Qz_ImageLock* block = Qz__Block(message);
  if (!block) return 1;
  copySourceToOutput(message);  // off the layer, or a grey document
  const Qz_Image* layer = block->layer;
  if (block->image->depth != 24 || !layer || layer->depth != 8 || !layer->grey) return 1;
  // The transparency plane in the layer's own coordinates, so a layer placed
  // away from the origin carries its relief along.
  const int32_t lx0 = layer->placement.layerX, ly0 = layer->placement.layerY;
  const int32_t lw = layer->width, lh = layer->height;
  const int32_t x0 = block->x0, x1 = block->x1;
  // Only block columns on the layer are written: a layer at x 100, 50 wide, and block columns
  // 0..119 give xa 100 and xb 119; the rest keep the copy.
  const int32_t xa = std::max(x0, lx0), xb = std::min(x1, lx0 + lw - 1);
  if (xa > xb || lh <= 0) return 1;
  // The plane over the block's part on the layer, as far as the steps reach.
  const Reach reach = stepReach(s.direction, s.length);
  // Each bound moves out by the reach and is then clamped into the layer, so the fetch asks for no
  // column or row the layer lacks.
  SpareFetch own(const_cast<Qz_Image*>(layer), {std::max(xa - lx0 - reach.x, 0), std::max(block->y0 - ly0 - reach.y, 0),
                                                std::min(xb - lx0 + reach.x, lw - 1),
                                                std::min(block->y1 - ly0 + reach.y, lh - 1)});
  if (!own.ok() || !own.view().grey) return 1;
  const SourceView& plane = own.view();
  auto sample = [&](int32_t x, int32_t y) {
    // Clamping into the layer makes steps past its edge read its border pixels.
    return plane.at(3, std::clamp(x, 0, lw - 1), std::clamp(y, 0, lh - 1));
  };
  const SecondaryPicture picture(block, SecondaryPicture::Fallback::None);
  const bool textured = picture.usable();
  SpareFetch fetch(picture, textured ? picture.fetchRect(x0, block->y0, x1, block->y1) : FetchRect{});
  const bool fetched = fetch.ok();
  // Only a failed fetch that was needed stops the render; a picture wholly beside the block has an
  // empty rectangle and needs none.
  if (textured && !fetched && !picture.fetchRect(x0, block->y0, x1, block->y1).empty()) return 1;
  const uint8_t* paint = paintColour(block);
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    if (textured && !Qz__OnPictureRows(picture, y)) continue;
    const ColumnSpan span = textured ? picture.overlap(y, xa, xb) : ColumnSpan{};
    const int32_t ly = y - ly0;
    for (int c = 0; c < 3; ++c) {
      uint8_t* d = Qz__Out(message, c, y - block->y0);
      const uint8_t* src = Qz__Source(block, c, y);
      const SourceRow t = fetched && !span.empty() ? fetch.view().row(c, picture.pictureY(y)) : SourceRow{};
      for (int32_t x = xa; x <= xb; ++x) {
        int32_t base = paint[c];
        // The base is the picture's pixel inside its overlap, the data below beside it, and the
        // paint colour when there is no picture.
        if (textured) base = x >= span.first && x <= span.last ? t[picture.pictureX(x)] : src[x];
        // Relief uses layer coordinates, so it moves with the layer, while the base uses document
        // and picture coordinates.
        d[x - x0] = reliefShade(base, reliefSum(sample, x - lx0, ly, s.direction, s.length), s.factor);
      }
    }
  }
  return 1;
}

QzWord renderBumpMap(const Qz_ModeRenderMessage* message, const ReliefSettings& s, bool addColour) {
  const Qz_ImageLock* block = Qz__Block(message);
  if (!block) return 1;
  copySourceToOutput(message);  // off the picture, or a grey document
  if (block->image->depth != 24) return 1;
  const SecondaryPicture picture(block, SecondaryPicture::Fallback::DataBelow);
  if (!picture.usable()) return 1;
  const int32_t x0 = block->x0, x1 = block->x1;
  const FetchRect rect = picture.fetchRect(x0, block->y0, x1, block->y1, stepReach(s.direction, s.length));
  // Unlike paint texture, a picture wholly beside the block leaves just the copy of the data
  // below.
  if (rect.empty()) return 1;
  SpareFetch fetch(picture, rect);
  if (!fetch.ok()) return 1;
  const uint8_t* paint = paintColour(block);
  const SourceView& view = fetch.view();
  // The steps from the farthest in, as reliefSum takes them, and how far
  // they reach across: the columns whose every step lies in what was fetched
  // read the rows straight through the row kernel; the few beside the
  // picture's edges clamp sample by sample.
  const int32_t length = std::max(s.length, 1);
  // Kept per thread and reused across calls, so a render does not allocate them anew; steps is
  // cleared each call.
  thread_local std::vector<std::pair<int32_t, int32_t>> steps;
  thread_local std::vector<const uint8_t*> lined;
  steps.clear();
  int32_t reachX = 0;
  // For a length of 3 the steps are k = 3, 2, 1, and reachX is the largest absolute x step among
  // them.
  for (int32_t k = length; k >= 1; --k) {
    steps.emplace_back(s.direction.stepX(k), s.direction.stepY(k));
    reachX = std::max(reachX, std::abs(steps.back().first));
  }
  lined.resize(2 * steps.size());
  const NeighbourKernels& kernels = neighbourKernels();
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    const ColumnSpan span = picture.overlap(y, x0, x1);
    if (span.empty()) continue;
    const int32_t py = picture.pictureY(y), pa = picture.pictureX(span.first), pb = picture.pictureX(span.last);
    // A view over columns 0..99, reachX 3 and a span over picture columns 0..99 give ma 3 and mb
    // 96: columns 0..2 and 97..99 go sample by sample, 94 through the kernel.
    const int32_t ma = std::max(pa, view.x0 + reachX), mb = std::min(pb, view.x1 - reachX);
    const int32_t shift = span.first - pa;  // document column of picture column 0
    for (int c = 0; c < 3; ++c) {
      // Offset by x0 so d is indexed by document column, like src.
      uint8_t* d = Qz__Out(message, c, y - block->y0) - x0;
      const uint8_t* src = Qz__Source(block, c, y);
      const int32_t colour = addColour ? paint[c] : 0;
      const PlaneSampler sample{view, c};
      auto shadeColumns = [&](int32_t from, int32_t to) {
        for (int32_t px = from; px <= to; ++px)
          d[px + shift] = reliefShade(src[px + shift] + colour, reliefSum(sample, px, py, s.direction, length),
                                      s.factor);
      };
      // A span too narrow for any column to keep every step inside the view is done wholly sample
      // by sample.
      if (ma > mb) {
        shadeColumns(pa, pb);
        continue;
      }
      shadeColumns(pa, ma - 1);
      const int32_t count = mb - ma + 1;
      const size_t n = steps.size();
      for (size_t j = 0; j < n; ++j) {
        const auto [ox, oy] = steps[j];
        // The first n pointers hold each step taken backwards (row py - oy from column ma - ox),
        // the last n the step taken forwards; rows are clamped into the view, so only columns need
        // edge handling.
        lined[j] = view.row(c, view.clampY(py - oy)).from(ma - ox, count);
        lined[n + j] = view.row(c, view.clampY(py + oy)).from(ma + ox, count);
      }
      // Shades count columns from ma using the source run, the added colour, both sets of step
      // rows and the factor, writing from document column ma + shift.
      kernels.reliefRow({src + ma + shift, colour, lined.data(), lined.data() + n, int32_t(n), s.factor}, count,
                        d + ma + shift);
      shadeColumns(mb + 1, pb);
    }
  }
  return 1;
}

}  // namespace qz::modes
