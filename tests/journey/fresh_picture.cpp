#include "journey/fresh_picture.h"

#include <cstdio>
#include <cstring>

#include "image/qz_compositor.h"
#include "image/qz_mode_protocol.h"
#include "journey/mode_options.h"

namespace qztest::journey {
namespace {

void CopyRows(Qz_Plane to, Qz_Plane from, int32_t width, int32_t height) {
  if (!to || !from) return;
  for (int32_t y = 0; y < height; ++y) std::memcpy(to[y], from[y], size_t(width));
}

// Every plane the two hold, the background included.
void CopyPlanes(Qz_Image* to, const Qz_Image* from) {
  const int32_t w = from->width, h = from->height;
  CopyRows(to->r, from->r, w, h);
  CopyRows(to->g, from->g, w, h);
  CopyRows(to->b, from->b, w, h);
  CopyRows(to->grey, from->grey, w, h);
  CopyRows(to->undoR, from->undoR, w, h);
  CopyRows(to->undoG, from->undoG, w, h);
  CopyRows(to->undoB, from->undoB, w, h);
  CopyRows(to->undoGrey, from->undoGrey, w, h);
}

Qz_Image* NewImage(int32_t type, const Qz_Image* like, uint32_t flags) {
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, type));
  if (!image) return nullptr;
  if (!Qz_AllocImage(image, like->width, like->height, like->depth, flags, nullptr)) {
    Qz_DisposeObject(&image->object);
    return nullptr;
  }
  CopyPlanes(image, like);
  return image;
}

// What the compositor reads of a layer besides its planes and mode.
void CopyLook(Qz_Image* to, const Qz_Image* from) {
  to->placement = from->placement;
  to->opacity = from->opacity;
  to->visible = from->visible;
  std::memcpy(to->blend, from->blend, sizeof to->blend);
  to->toneTableFlag = 1;
  to->edgeShape = from->edgeShape;
  to->edgeSize = from->edgeSize;
  to->edgeSoftness = from->edgeSoftness;
  to->edgeInvert = from->edgeInvert;
  std::memcpy(to->committedColour, from->committedColour, sizeof to->committedColour);
  std::memcpy(to->chosenColour, from->committedColour, sizeof to->chosenColour);
  // Every row counted as changed: a layer's paint outside the rows and
  // columns it noted as changed would show here.
  Qz_ModifiedLayer(to, 0, 0, to->width - 1, to->height - 1);
}

// The mode in force, made anew and given the layer.
void GiveMode(Qz_Image* to, const Qz_Image* from) {
  std::snprintf(to->modeName, sizeof to->modeName, "%s", from->modeName);
  std::snprintf(to->chosenModeName, sizeof to->chosenModeName, "%s", from->modeName);
  Qz_Object* mode = Qz_CreateObject((std::string(from->modeName) + "Mode").c_str());
  if (!mode) return;
  Qz_DoMethod(mode, kQzModeSetImage, to);
  CopyOptions(from->modeName, from->mode, mode);
  to->mode = mode;
}

Qz_Image* FreshLayer(Qz_Image* from, Qz_Image* parent) {
  Qz_Image* layer = NewImage(from->type, from, 0);
  if (!layer) return nullptr;
  if (from->type == kQzImageLayer && from->inner) {
    layer->inner = NewImage(from->inner->type, from->inner, 0);
    if (layer->inner) layer->inner->parent = layer;
  }
  Qz_DoMethod(&parent->object, kQzImageAddLayer, layer);
  CopyLook(layer, from);
  if (from->type == kQzPaintLayer) {
    GiveMode(layer, from);
    // Read as they are, without the watches attaching sets up: the copy
    // lives for one composite.
    layer->firstSource = from->firstSource;
    layer->secondSource = from->secondSource;
    return layer;
  }
  Qz_Image* active = nullptr;
  for (Qz_Image* own = first_layer(from); own; own = next_layer(own)) {
    Qz_Image* made = FreshLayer(own, layer);
    if (own == from->activeLayer) active = made;
  }
  Qz_DoMethod(&layer->object, kQzImageMakeActive, active);
  // An image layer shows its background with its own layers over it.
  Qz_FullProcessImage(layer);
  return layer;
}

void LetGoOfSources(Qz_Image* image) {
  for (Qz_Image* layer = first_layer(image); layer; layer = next_layer(layer)) {
    layer->firstSource = layer->secondSource = nullptr;
    LetGoOfSources(layer);
  }
}

}  // namespace

Picture FreshComposite(Qz_Image* document) {
  Picture p;
  if (!document || !Qz_LockImageA(document, kQzLockRead, nullptr)) return p;
  Qz_Image* fresh = NewImage(kQzDocument, document, kQzAllocNoThread);
  if (fresh) {
    for (Qz_Image* layer = first_layer(document); layer; layer = next_layer(layer)) FreshLayer(layer, fresh);
  }
  Qz_UnlockImageA(document, kQzLockRead, nullptr);
  if (!fresh) return p;
  Qz_FullProcessImage(fresh);
  p = PictureOf(fresh);
  LetGoOfSources(fresh);
  Qz_DisposeObject(&fresh->object);
  return p;
}

}  // namespace qztest::journey
