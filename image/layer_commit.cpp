// The commit of a layer's chosen mode and paint colour: the mode swapped in
// under the document's exclusive lock, which every compositing pass waits
// for, and the colour the compositor paints with.
#include <cstring>

#include "image/image_internal.h"
#include "image/qz_compositor.h"
#include "image/qz_undo_list.h"

QZ_EXTERN_C_BEGIN

QZ_EXPORT void Qz_DoLayerDoesntNeedsFixing(Qz_Image* layer) {
  if (!layer) return;
  // Counted only when something changes: every re-render commits its layer.
  bool changed = std::memcmp(layer->committedColour, layer->chosenColour, sizeof layer->committedColour) != 0;
  if (layer->chosenMode) {
    Qz_Image* document = qz::topDocument(layer);
    // The swap waits for every pass (they hold mode 2); a refused lock leaves
    // the chosen mode waiting for the next commit.
    if (!Qz_LockImageA(document, kQzLockExclusive, nullptr)) return;
    Qz_Object* old = nullptr;
    if (layer->chosenMode) {
      old = layer->mode;
      layer->mode = layer->chosenMode;
      std::memcpy(layer->modeName, layer->chosenModeName, sizeof layer->modeName);
      layer->modeName[sizeof layer->modeName - 1] = 0;
      layer->chosenMode = nullptr;
      layer->modeReachX.store(0, std::memory_order_relaxed);
      layer->modeReachY.store(0, std::memory_order_relaxed);
      changed = true;
    }
    std::memcpy(layer->committedColour, layer->chosenColour, sizeof layer->committedColour);
    if (changed) Qz_NoteImageChange(layer);
    Qz_UnlockImageA(document, kQzLockExclusive, nullptr);
    Qz__RetireLayerMode(layer, old);
  } else {
    std::memcpy(layer->committedColour, layer->chosenColour, sizeof layer->committedColour);
    if (changed) Qz_NoteImageChange(layer);
  }
  layer->needsFixing = 0;
  if (layer->parent && layer->parent->type == kQzImageLayer) layer->parent->needsFixing = 0;
}

QZ_EXTERN_C_END
