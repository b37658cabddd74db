// The one place mode objects are made: a layer's chosen mode, which waits in
// its slot until the layer is fixed and then replaces the mode in force; and
// where a mode that leaves its layer goes: into the keeping of the step
// whose choice replaced it, or away.
#include <cstdio>
#include <cstring>

#include "image/image_text.h"
#include "image/qz_mode_protocol.h"
#include "image/undo_list_internal.h"
#include "objects/qz_root.h"

namespace {

using namespace qz::undo;

// Every choice of the layer on the list is told the mode leaves: the one
// that replaced it may keep it (one step at most), the one that made it
// forgets it. True when it was kept.
bool Qz__TellSteps(Qz_Object* list, Qz_Image* layer, Qz_Object* mode, bool kept) {
  for (Qz_Object* e = listFirst(list); e; e = listOlder(list, e))
    if (classIdOf(e) == kModeActionClassId && layerOf(e) == layer)
      kept = Qz_DoMethod(e, kModeActionLetGo, mode, kept ? 0u : 1u) != 0 || kept;
  return kept;
}

}  // namespace

namespace qz::undo {

bool putModeSlots(Qz_Image* layer, const ModeSlot& inForce, const ModeSlot& chosen, std::vector<Qz_Object*>& left) {
  Qz_Image* document = owningDocument(layer);
  if (!document || !Qz_LockImageA(document, kQzLockExclusive, nullptr)) return false;
  for (Qz_Object* slot : {layer->chosenMode, layer->mode})
    if (slot && slot != inForce.mode && slot != chosen.mode) left.push_back(slot);
  layer->mode = inForce.mode;
  layer->chosenMode = chosen.mode;
  qz::copyName(layer->modeName, sizeof layer->modeName, inForce.name);
  qz::copyName(layer->chosenModeName, sizeof layer->chosenModeName, chosen.mode ? chosen.name : inForce.name);
  layer->modeReachX.store(0, std::memory_order_relaxed);
  layer->modeReachY.store(0, std::memory_order_relaxed);
  Qz_NoteImageChange(layer);
  Qz_UnlockImageA(document, kQzLockExclusive, nullptr);
  return true;
}

bool putModeInForce(Qz_Image* layer, Qz_Object* mode, const char* name, std::vector<Qz_Object*>& left) {
  return putModeSlots(layer, {mode, name}, {nullptr, name}, left);
}

Qz_Object* commitKeepingModeInForce(Qz_Image* layer, char (&name)[kQzNameLength]) {
  if (!layer->chosenMode) return nullptr;
  Qz_Object* old = layer->mode;
  qz::copyName(name, sizeof name, layer->modeName);
  char chosenName[kQzNameLength];
  qz::copyName(chosenName, sizeof chosenName, layer->chosenModeName);
  std::vector<Qz_Object*> left;
  if (!putModeSlots(layer, {layer->chosenMode, chosenName}, {nullptr, chosenName}, left)) return nullptr;
  return old;
}

void putChoiceBack(Qz_Image* layer, Qz_Object* mode, const char* name) {
  char committedName[kQzNameLength];
  qz::copyName(committedName, sizeof committedName, layer->modeName);
  std::vector<Qz_Object*> left;
  if (!putModeSlots(layer, {mode, name}, {layer->mode, committedName}, left)) return;
  for (Qz_Object* gone : left) Qz__RetireLayerMode(layer, gone);
  layer->needsFixing.fetch_add(1);
  if (Qz_Object* current = currentMode(layer)) Qz_DoMethod(current, kQzModeBecomeCurrent);
  announceLayerMode(layer);
}

void announceLayerMode(Qz_Image* layer) {
  const char* name = layer->chosenMode ? layer->chosenModeName : layer->modeName;
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_DoNotify(&layer->object, kQzImageSetLayerMode, name);
  // The application's listeners follow the mode the next stroke paints
  // with: not that of a layer strokes do not go to, which an undo or a redo
  // of one of its steps changed.
  Qz_Image* document = owningDocument(layer);
  if (document && document != layer && qz::paintLayerFor(document->activeLayer) != layer) return;
  if (base && base->application) Qz_DoNotify(base->application, kQzImageSetLayerMode, name);
  // Application-wide listeners (the mode selector) watch the application image;
  // the layer's own notice also makes its mode the one new layers take,
  // when it is a layer of the active picture.
  if (base && base->applicationImage) {
    Qz_DoNotify(&base->applicationImage->object, kQzImageSetLayerMode, name);
    Qz_DoNotify(&base->applicationImage->object, kQzImageActiveLayerNotice, layer);
  }
}

int32_t chooseNewLayerMode(Qz_Image* layer, const char* name) {
  if (!layer || !name) return 0;
  char className[kQzNameLength + 8];
  std::snprintf(className, sizeof className, "%sMode", name);
  Qz_Object* mode = Qz_CreateObject(className);
  if (!mode) return 0;
  // A choice still waiting is replaced, never moved into force: the layer
  // was not fixed since, so what it holds was painted in the mode in force
  // and is shown in it; in force, the abandoned choice would render that
  // paint anew at the next re-render (or replay) in a mode it never had.
  Qz_Object* replaced = layer->chosenMode;
  layer->chosenMode = mode;
  qz::copyName(layer->chosenModeName, sizeof layer->chosenModeName, name);
  // Handed the layer, the new mode shows its panel in place of the one shown
  // and draws the page, under the panel lock: a draw here would race another
  // thread's choice taking panels off the page.
  Qz_DoMethod(mode, kQzModeSetImage, layer);
  Qz__RetireLayerMode(layer, replaced);
  announceLayerMode(layer);
  Qz_LayerNeedsFixing(layer);
  return 1;
}

}  // namespace qz::undo

QZ_EXTERN_C_BEGIN

QZ_EXPORT int32_t Qz__ApplyLayerMode(Qz_Image* layer, const char* name) {
  if (!layer || !name) return 0;
  if (std::strcmp(name, layer->chosenModeName) == 0) return 1;
  return qz::undo::chooseNewLayerMode(layer, name);
}

QZ_EXPORT void Qz__RetireLayerMode(Qz_Image* layer, Qz_Object* mode) {
  if (!mode) return;
  Qz_Image* document = layer ? owningDocument(layer) : nullptr;
  bool kept = false;
  if (document) {
    std::lock_guard<std::recursive_mutex> guard(undoListMutex());
    for (Qz_Object* list : {Qz_GetUndoList(document), Qz_GetRedoList(document)})
      if (list) kept = Qz__TellSteps(list, layer, mode, kept);
  }
  if (!kept) Qz_DisposeObject(mode);
}

QZ_EXTERN_C_END
