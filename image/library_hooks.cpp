// What the image-file library reads of the image model above it: the main
// window its boxes stand over, the thumbnail limits, the mask of a saved
// image, a document with all its layers as the native format stores it, and
// the compositor's worker threads for its own long passes. Installed as the
// library loads.
#include <cstring>

#include "image/qz_image.h"
#include "image/strip_pool.h"
#include "qzio/native_block.h"
#include "qzio/qzio_program.h"

namespace qz::image {
namespace {

using qzio::SourceDocument;
using qzio::SourcePicture;
using namespace qzio::native;

bool baseOpen(const Qz_ImageBase* base) { return base && base->useCount.load() > 0; }

Qz_Object* mainWindow() {
  const Qz_ImageBase* base = Qz_GetImageBase();
  return baseOpen(base) ? base->mainWindow : nullptr;
}

void thumbnailLimits(uint32_t* width, uint32_t* height) {
  const Qz_ImageBase* base = Qz_GetImageBase();
  if (!baseOpen(base)) return;
  if (base->thumbnailWidth > 0) *width = static_cast<uint32_t>(base->thumbnailWidth);
  if (base->thumbnailHeight > 0) *height = static_cast<uint32_t>(base->thumbnailHeight);
}

// The mask a buffer saved from the program's image carries is the first
// source image of the image's active layer, placed at the layer's offset
// plus the first source rectangle's corner.
int maskByteAt(const Qz_Image* image, uint32_t x, uint32_t y) {
  const Qz_Image* layer = image ? image->activeLayer : nullptr;
  const Qz_Image* mask = layer ? layer->firstSource : nullptr;
  // Without a mask image the picture's own alpha is the mask.
  if (!mask)
    return image && image->shownAlpha && x < uint32_t(image->width) && y < uint32_t(image->height)
               ? image->shownAlpha[y][x]
               : -1;
  const int64_t ox = int64_t(layer->placement.layerX) + layer->placement.firstX;
  const int64_t oy = int64_t(layer->placement.layerY) + layer->placement.firstY;
  const int64_t mx = int64_t(x) - ox, my = int64_t(y) - oy;
  if (mask->depth != 24 || !mask->g || mx < 0 || my < 0 || mx >= mask->width || my >= mask->height) return 0;
  return mask->g[my][mx];
}

// The planes of an image as a picture: the background planes for the
// document itself and for an image layer's own pixels, the current planes
// otherwise (and where an image has no background planes).
bool pictureOfImage(const Qz_Image* img, uint32_t kind, uint32_t index, bool background, SourcePicture* p) {
  if (!img || img->width <= 0 || img->height <= 0) return false;
  p->kind = kind, p->index = index;
  p->width = static_cast<uint32_t>(img->width), p->height = static_cast<uint32_t>(img->height);
  p->stride = static_cast<uint32_t>(Qz_PlaneRowBytes(img->width, 8));
  if (img->depth == 8) {
    Qz_Plane plane = background && img->undoGrey ? img->undoGrey : img->grey;
    if (!plane) return false;
    p->samples = 1;
    p->planes[0] = plane[0];
  } else if (img->depth == 24) {
    const bool undo = background && img->undoR && img->undoG && img->undoB;
    Qz_Plane r = undo ? img->undoR : img->r, g = undo ? img->undoG : img->g, b = undo ? img->undoB : img->b;
    if (!r || !g || !b) return false;
    p->samples = 3;
    p->planes[0] = r[0], p->planes[1] = g[0], p->planes[2] = b[0];
  } else {
    return false;
  }
  return true;
}

void layerSettingsOf(const Qz_Image* img, QZIO_LayerSettings* s) {
  s->red = img->committedColour[0], s->green = img->committedColour[1], s->blue = img->committedColour[2];
  const int16_t place[18] = {
      img->placement.layerX,        img->placement.layerY,         img->placement.layerWidth,
      img->placement.layerHeight,   img->placement.creationWidth,  img->placement.creationHeight,
      img->placement.secondX,       img->placement.secondY,        img->placement.secondWidth,
      img->placement.secondHeight,  img->placement.secondSourceWidth, img->placement.secondSourceHeight,
      img->placement.firstX,        img->placement.firstY,         img->placement.firstWidth,
      img->placement.firstHeight,   img->placement.firstSourceWidth, img->placement.firstSourceHeight};
  for (int i = 0; i < 18; ++i) s->placement[i] = static_cast<uint16_t>(place[i]);
  s->opacity = img->opacity;
  std::memcpy(s->blend, img->blend, sizeof s->blend);
  s->edgeMaskShape = static_cast<uint32_t>(img->edgeShape);
  s->edgeMaskSize = static_cast<uint32_t>(img->edgeSize);
  s->edgeMaskSoftness = static_cast<uint32_t>(img->edgeSoftness);
  s->edgeMaskInvert = static_cast<uint32_t>(img->edgeInvert);
  s->mode = img->mode;
}

// One directory's picture: documents (and source images that are documents)
// get a short block, layers a full one.
void addImagePicture(const Qz_Image* img, uint32_t kind, uint32_t index, SourceDocument* out) {
  SourcePicture p;
  if (!pictureOfImage(img, kind, index, kind == kKindDocument || kind == kKindImageLayer, &p)) return;
  p.fullBlock = !(img->type == kQzDocument && kind != kKindLayerPaint);
  if (p.fullBlock) layerSettingsOf(img, &p.settings);
  out->pictures.push_back(p);
}

bool describeDocument(Qz_Image* doc, SourceDocument* out) {
  const bool grey = doc->depth == 8;
  Qz_Plane shown[3] = {grey ? doc->grey : doc->r, grey ? doc->grey : doc->g, grey ? doc->grey : doc->b};
  if (!shown[0] || !shown[1] || !shown[2] || doc->width <= 0 || doc->height <= 0) return false;
  for (int c = 0; c < 3; ++c) out->shown[c] = shown[c][0];
  out->shownStride = static_cast<uint32_t>(Qz_PlaneRowBytes(doc->width, 8));
  out->shownWidth = static_cast<uint32_t>(doc->width);
  out->shownHeight = static_cast<uint32_t>(doc->height);
  SourcePicture main;
  if (!pictureOfImage(doc, kKindDocument, 0, true, &main)) return false;
  out->pictures.push_back(main);
  uint32_t index = 0;
  for (Qz_Image* layer = first_layer(doc); layer; layer = next_layer(layer), ++index) {
    if (layer->type == kQzPaintLayer) {
      addImagePicture(layer, kKindPaintLayer, 0, out);
    } else if (layer->type == kQzImageLayer) {
      addImagePicture(layer, kKindImageLayer, 0, out);
      if (layer->inner) addImagePicture(layer->inner, kKindLayerMask, index, out);
      if (layer->paintLayer) addImagePicture(layer->paintLayer, kKindLayerPaint, index, out);
    } else {
      continue;
    }
    if (layer->firstSource) addImagePicture(layer->firstSource, kKindFirstSource, index, out);
    if (layer->secondSource) addImagePicture(layer->secondSource, kKindSecondSource, index, out);
  }
  return true;
}

bool install() {
  qzio::ProgramHooks hooks;
  hooks.mainWindow = mainWindow;
  hooks.thumbnailLimits = thumbnailLimits;
  hooks.maskByteAt = maskByteAt;
  hooks.describeDocument = describeDocument;
  hooks.workers = [] { return StripPool::shared().workers(); };
  hooks.runStrips = [](int32_t count, const std::function<void(int32_t)>& job) {
    return StripPool::shared().run(count, job, nullptr);
  };
  qzio::SetProgramHooks(&hooks);
  return true;
}

[[maybe_unused]] const bool kInstalled = install();

}  // namespace

}  // namespace qz::image
