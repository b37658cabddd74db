// The planes of an image in the middle of a resize: the new (zeroed) main
// planes, and the old pixels the resamplers read (a paint layer keeps them
// as its undo planes, other images aside until the resize ends). The
// picture alpha, where the image has one, is a plane like the others, so
// every resize moves it with the pixels and new canvas starts clear.
#pragma once

#include "image/image_internal.h"
#include "image/qz_compositor.h"
#include "image/qz_image.h"

namespace qz {

struct ResizePlanes {
  Qz_Plane r, g, b, grey;
  int32_t width, height, depth;
  Qz_Plane alpha;
};

inline ResizePlanes mainPlanes(const Qz_Image* image) {
  return {image->r, image->g, image->b, image->grey, image->width, image->height, image->depth,
          image->pictureAlpha};
}

inline ResizePlanes oldPlanes(const Qz_Image* image) {
  if (image->type == kQzPaintLayer)
    return {image->undoR, image->undoG, image->undoB, image->undoGrey, image->width,
            image->height, image->depth, image->resizeAlphaStash[0]};
  return {image->resizeStash[0], image->resizeStash[1], image->resizeStash[2],
          image->resizeStash[3], image->width, image->height, image->depth, image->resizeAlphaStash[0]};
}

// What a resize makes the new pixels from: the background of a document or
// image layer (its undo planes; the main ones hold the composite of its
// layers), else the old planes.
inline ResizePlanes sourcePlanes(const Qz_Image* image) {
  const bool background = image->type != kQzPaintLayer && hasUndoPlanes(image);
  if (!background) return oldPlanes(image);
  return {image->undoR, image->undoG, image->undoB, image->undoGrey, image->width, image->height, image->depth,
          image->resizeAlphaStash[0]};
}

// Once a resize has moved the pixels, a layer's record of its changed rows
// and columns no longer says where its paint lies.
inline void markPixelsMoved(Qz_Image* image) {
  if (image->type != kQzDocument) Qz_ModifiedLayer(image, 0, 0, image->width - 1, image->height - 1);
}

// An image layer's resize leaves its main planes holding its background:
// once its own layers have moved with it, they are laid over it again. (Its
// layers' change notices, which would do it, are held back while they move.)
inline void showLayersOfMovedImageLayer(Qz_Image* image) {
  if (image->type == kQzImageLayer) Qz_FullProcessImage(image);
}

// Calls fn(old, new) for every plane the image has, stopping at the first false.
template <typename Fn>
bool forEachPlane(const ResizePlanes& from, const ResizePlanes& to, Fn fn) {
  const Qz_Plane in[5] = {from.r, from.g, from.b, from.grey, from.alpha};
  const Qz_Plane out[5] = {to.r, to.g, to.b, to.grey, to.alpha};
  for (int i = 0; i < 5; ++i)
    if (in[i] && out[i] && !fn(in[i], out[i])) return false;
  return true;
}

}  // namespace qz
