// Filling a layer's planes with one colour, as the fill, clear and button
// actions do, and marking which of its rows changed.
#include <cstring>

#include "image/image_internal.h"
#include "image/picture_alpha.h"
#include "image/undo_list_internal.h"

namespace qz::undo {

void setChangedSpans(Qz_Image* layer, bool full) {
  if (!layer || !layer->spanLeast || !layer->spanGreatest) return;
  for (int32_t y = 0; y < layer->height; ++y) {
    layer->spanLeast[y] = full ? 0 : layer->width - 1;
    layer->spanGreatest[y] = full ? layer->width - 1 : kQzSpanUnchanged;
  }
}

void fillPlanes(Qz_Image* image, uint32_t colour) {
  if (!image) return;
  const size_t rowBytes = size_t(image->width);
  auto fill = [&](Qz_Plane plane, uint8_t value) {
    if (!plane) return;
    for (int32_t y = 0; y < image->height; ++y) std::memset(plane[y], value, rowBytes);
  };
  if (image->depth == 8) {
    fill(image->grey, uint8_t(colour));
  } else {
    fill(image->r, uint8_t(colour));
    fill(image->g, uint8_t(colour >> 8));
    fill(image->b, uint8_t(colour >> 16));
  }
}

void fillImage(Qz_Image* image, uint32_t colour) {
  if (!image) return;
  fillPlanes(image, colour);
  if (image->type == kQzPaintLayer) {
    if (!replayingOnThisThread()) Qz_RedoLayerChanges(image);
    return;
  }
  Qz_CopyImageToUndoData(image, 0, 0, image->width - 1, image->height - 1, 0, 0);
  // A filled picture is the colour all over, its clear parts too.
  if (image->type == kQzDocument) Qz__MakePictureOpaque(image);
  qz::fullProcessImage(qz::topDocument(image));
  Qz_ModifiedAllImageData(image);
}

}  // namespace qz::undo
