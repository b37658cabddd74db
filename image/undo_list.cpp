// The undo list of a document: adding actions (with the undo-memory cap),
// and the undo and redo moves of the undo panel, a whole step at a time.
// The replay of a layer is in undo_replay.cpp, the fills' checkpoints it
// resumes from in layer_checkpoints.cpp.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "image/image_internal.h"
#include "image/undo_list_internal.h"
#include "image/unsaved_changes.h"

QZ_EXTERN_C_BEGIN
QZ_EXPORT void Qz_DoLayerDoesntNeedsFixing(Qz_Image* layer) __attribute__((weak));
QZ_EXTERN_C_END

namespace qz::undo {

// Actions are added from the window thread and the image thread alike, and
// the image lock is taken only shared while adding.
std::recursive_mutex& undoListMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

Qz_Image* listOwner(Qz_Image* image) {
  return image->document ? image->document : image;
}

bool isRestorePoint(Qz_Object* entry) {
  if (classIdOf(entry) == kImageActionClassId && Qz_DoMethod(entry, kActionGetQualifier) != 2)
    return true;
  // Nothing below a step that ends the undo panel's list is ever undone.
  return (Qz_DoMethod(entry, kActionGetFlags) & (kActionRestorePoint | kActionPanelStop)) != 0;
}

void commitLayerMode(Qz_Image* layer) {
  if (layer) Qz_DoLayerDoesntNeedsFixing(layer);
}

}  // namespace qz::undo

namespace {

using namespace qz::undo;

std::recursive_mutex& listMutex() { return undoListMutex(); }

Qz_Object* Qz__ListOf(Qz_Image* image, bool redo) {
  if (!image) return nullptr;
  Qz_Image* owner = listOwner(image);
  std::lock_guard<std::recursive_mutex> guard(listMutex());
  Qz_Object*& list = redo ? owner->redoList : owner->undoList;
  // The image disposes both lists with itself; a LinkedList disposes its members.
  if (!list) list = Qz_CreateObject("LinkedList");
  return list;
}

bool Qz__KeepsHandles(uint32_t classId) {
  return classId == kColourActionClassId || classId == kModeActionClassId ||
         classId == kMediaSettingsActionClassId;
}

uint64_t Qz__HeldBytes(Qz_Object* action) {
  const uint64_t total = Qz_DoMethod(action, kActionTotalSize);
  const uint64_t base = Qz_DoMethod(action, kActionBaseSize);
  return total > base ? total - base : 0;
}

// Keeps the newest actions' undo data within levels x the image's size;
// every action from the one that passes the limit on drops its data.
void Qz__CapUndoMemory(Qz_Image* image, Qz_Object* list, Qz_Object* added) {
  const bool holdsData = Qz__HeldBytes(added) > 0;
  if (!holdsData && !(Qz_DoMethod(added, kActionGetFlags) & kActionRestorePoint)) return;
  Qz_ImageBase* base = Qz_GetImageBase();
  const uint64_t levels = base ? base->undoLevels.load() : 0;
  const uint64_t limit = levels * uint32_t(image->depth) * uint32_t(image->height) *
                         uint32_t(image->width) / 8;
  image->undoMemoryLimit = uint32_t(std::min<uint64_t>(limit, UINT32_MAX));
  if (limit == 0) return;
  uint64_t sum = 0;
  bool passed = false;
  for (Qz_Object* entry = listFirst(list); entry; entry = listOlder(list, entry)) {
    sum += Qz__HeldBytes(entry);
    if (sum > limit) passed = true;
    if (passed) Qz_DoMethod(entry, kActionDropUndoData);
  }
}

// A fix lays down what was painted with the settings in force; the layer
// then takes the colour and mode chosen since, so that the next stroke is
// painted with them. A layer no stroke fixes has nothing waiting there
// (its choices render at once), and a re-render puts nothing in force.
void Qz__TakeChosenSettings(Qz_Image* layer) {
  if (Qz_DoLayerDoesntNeedsFixing) Qz_DoLayerDoesntNeedsFixing(layer);
}

void Qz__FixPendingChanges(Qz_Image* layer, Qz_Image* document) {
  const bool needs = qz::layerNeedsFixing(layer);
  // A picture without a background (an exact copy, as a step's undo copy is
  // while it is made) has nowhere to fix into: its layers keep what waits.
  if (!needs || !document || !qz::hasUndoPlanes(document)) return;
  Qz_Object* documentObject = qz::imageObject(document);
  if (document->compositingSuspended.load()) {
    Qz_DoMethod(documentObject, kQzImageFix, 0u);
    Qz__TakeChosenSettings(layer);
    return;
  }
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Image* active = document->activeLayer;
  if (!active) return;
  if (!(base && base->autoRedo.load()) &&
      (active->type == kQzImageLayer || (!next_layer(active) && !prev_layer(active)))) {
    Qz_DoMethod(documentObject, kQzImageFix, 0u);
    Qz__TakeChosenSettings(layer);
    return;
  }
  Qz__TakeChosenSettings(qz::paintLayerFor(layer));
  Qz_RedoLayerChanges(active);
}

// Undo and redo moves running on this thread: what they add is no new step.
thread_local int tMoving = 0;

// Takes every action off the redo list; the caller disposes them.
std::vector<Qz_Object*> Qz__TakeRedoList(Qz_Object* redo) {
  std::vector<Qz_Object*> taken;
  while (Qz_Object* action = listFirst(redo)) {
    Qz_DoMethod(redo, kLinkedListRemove, action);
    taken.push_back(action);
  }
  return taken;
}

// Puts the action at the head of the list, under the image lock the caller
// holds. A new step gets the active layer when it has none; a redone one
// keeps what it had.
bool Qz__AddLocked(Qz_Image* image, Qz_Object* list, Qz_Object* action, bool newStep) {
  if (Qz_Image* active = image->activeLayer) {
    if (newStep && !layerOf(action)) Qz_DoMethod(action, kActionSetLayer, active);
    if (!Qz__KeepsHandles(classIdOf(action)) && active->currentAction) {
      Qz_Object* current = active->currentAction;
      Qz_DoMethod(current, kRootDeselect);
      Qz_DoMethod(current, kActionHideHandles);
    }
  }
  Qz_DoMethod(action, kActionSetImage, image);
  Qz_DoMethod(action, kActionRecomputeBounds);
  std::vector<Qz_Object*> undone;
  bool added = false;
  {
    std::lock_guard<std::recursive_mutex> guard(listMutex());
    // What was undone cannot be redone on top of a new step.
    Qz_Object* redo = newStep && tMoving == 0 ? Qz_GetRedoList(image) : nullptr;
    if (redo) undone = Qz__TakeRedoList(redo);
    Qz_Object* below = listFirst(list);
    if (below && isRestorePoint(below)) keepReplayStart(list, below, image);
    added = Qz_DoMethod(list, kLinkedListAddHead, action) != 0;
    if (added) Qz__CapUndoMemory(image, list, action);
  }
  if (added && newStep && tMoving == 0 && changesPicture(action)) Qz_NoteImageEdit(image);
  for (Qz_Object* gone : undone) {
    Qz_DoMethod(gone, kRootDeselect);
    Qz_DisposeObject(gone);
  }
  return added;
}

Qz_Object* Qz__First(Qz_Object* list) {
  std::lock_guard<std::recursive_mutex> guard(listMutex());
  return listFirst(list);
}

bool Qz__CanBeUndone(Qz_Object* action) {
  return Qz_DoMethod(action, kActionGetUndoable) &&
         !(Qz_DoMethod(action, kActionGetFlags) & kActionPanelStop);
}

// Takes the newest action off the undo list, deactivated, and sends it the
// undo notice: done, it heads the redo list; refused, it goes back where it
// was. The layers whose replay the notice asked for are noted.
bool Qz__UndoOne(Qz_Image* document, Qz_Object* undo, Qz_Object* redo, Qz_Object* action,
                 std::vector<Qz_Image*>& rebuild) {
  if (!Qz__CanBeUndone(action)) return false;
  {
    // Off the list before the notice: what the notice replays must not include it.
    std::lock_guard<std::recursive_mutex> guard(listMutex());
    Qz_DoMethod(undo, kLinkedListRemove, action);
  }
  Qz_DoMethod(action, kRootDeselect);
  Qz_Image* layer = layerOf(action);
  Qz_Image* parent = layer && layer->parent ? layer->parent : document;
  parent->replayNeeded.store(0);
  const bool done = Qz_DoMethod(action, kActionUndo) != 0;
  {
    std::lock_guard<std::recursive_mutex> guard(listMutex());
    Qz_DoMethod(done ? redo : undo, kLinkedListAddHead, action);
    // A redo applies it again and takes a new one.
    if (done) Qz_DoMethod(action, kActionSetCheckpoint, 0u);
  }
  Qz_Image* replayed = layer ? layer : document->activeLayer;
  if (parent->replayNeeded.exchange(0) != 0 && done && replayed &&
      std::find(rebuild.begin(), rebuild.end(), replayed) == rebuild.end())
    rebuild.push_back(replayed);
  return done;
}

bool Qz__OnList(Qz_Object* list, Qz_Object* action) {
  std::lock_guard<std::recursive_mutex> guard(listMutex());
  for (Qz_Object* entry = listFirst(list); entry; entry = listOlder(list, entry))
    if (entry == action) return true;
  return false;
}

// What a move of steps did: how many actions it moved, whether the target
// was among them, and whether one of them changed the picture (a choice of
// brush, colour or mode alone does not).
struct MoveTally {
  uint32_t moved = 0;
  bool reached = false;
  bool changedPicture = false;
  void count(Qz_Object* action, Qz_Object* target) {
    ++moved;
    reached = reached || action == target;
    changedPicture = changedPicture || changesPicture(action);
  }
};

// Undoes one step: the newest action and the older ones chained to it (each
// belongs to the one before it), until one of them cannot be undone. Notes
// when `target` was among them; false when an action refused.
bool Qz__UndoStep(Qz_Image* document, Qz_Object* undo, Qz_Object* redo, Qz_Object* target,
                  std::vector<Qz_Image*>& rebuild, MoveTally& tally) {
  while (Qz_Object* action = Qz__First(undo)) {
    const bool chained = Qz_DoMethod(action, kActionGetFlags) & kActionWithStepBefore;
    if (!Qz__UndoOne(document, undo, redo, action, rebuild)) return false;
    tally.count(action, target);
    if (!chained) return true;
  }
  return false;
}

// Redoes one step: the redo list's first action and the newer ones chained
// to it. A redo that fails leaves its action where it is.
bool Qz__RedoStep(Qz_Image* document, Qz_Object* undo, Qz_Object* redo, Qz_Object* target, MoveTally& tally) {
  const uint32_t before = tally.moved;
  for (Qz_Object* action = Qz__First(redo); action;) {
    if (!Qz_DoMethod(action, kActionRedo)) return false;
    {
      std::lock_guard<std::recursive_mutex> guard(listMutex());
      Qz_DoMethod(redo, kLinkedListRemove, action);
    }
    // Counted before the list may free it.
    tally.count(action, target);
    // Under the lock already held the addition cannot be refused; a list
    // that fails to take the action still frees it.
    if (!Qz__AddLocked(document, undo, action, false)) Qz_DisposeObject(action);
    action = Qz__First(redo);
    if (action && !(Qz_DoMethod(action, kActionGetFlags) & kActionWithStepBefore)) return true;
  }
  return tally.moved > before;
}

// Undoes (or redoes) whole steps: one, or with a target every step down to
// the one holding it. The target must still be on this document's list: a
// history entry may name a step of an image closed or changed since. Both
// directions hold the exclusive lock, taken at once and never upgraded.
uint32_t Qz__MoveSteps(Qz_Image* image, Qz_Object* target, bool forward) {
  if (!image) return 0;
  Qz_Image* document = listOwner(image);
  Qz_Object* undo = Qz_GetUndoList(document);
  Qz_Object* redo = Qz_GetRedoList(document);
  if (!undo || !redo || !Qz_LockImageA(document, kQzLockExclusive, nullptr)) return 0;
  MoveTally tally;
  if (!target || Qz__OnList(forward ? redo : undo, target)) {
    ++tMoving;
    std::vector<Qz_Image*> rebuild;
    for (;;) {
      const bool whole = forward ? Qz__RedoStep(document, undo, redo, target, tally)
                                 : Qz__UndoStep(document, undo, redo, target, rebuild, tally);
      if (!whole || !target || tally.reached) break;
    }
    for (Qz_Image* layer : rebuild) Qz_RedoAllLayerActions(layer);
    --tMoving;
    // Whatever the steps put back, below which layer, counts as changed.
    Qz_NoteImageChange(document);
    if (tally.changedPicture) Qz_NoteImageEdit(document);
  }
  const uint32_t moved = tally.moved;
  Qz_UnlockImageA(document, kQzLockExclusive, nullptr);
  // Thumbnails of the document follow the step, as they follow a stroke.
  if (moved > 0)
    if (Qz_Image* app = Qz_GetImageBase()->applicationImage)
      Qz_DoNotify(&app->object, kQzAppPixelsSettled, document);
  return moved > 0 ? 1 : 0;
}

// A step that nothing undoes, holding the document's layers as they are now,
// under the list lock the caller holds.
void Qz__AddRestorePoint(Qz_Image* document, Qz_Object* list) {
  Qz_Object* point = Qz_CreateObject("RootAction", kActionSetFlags, kActionPanelStop, kActionSetUndoable, 0u);
  if (!point) return;
  Qz_DoMethod(point, kActionSetImage, document);
  giveReplayStart(point, document);
  if (!Qz_DoMethod(list, kLinkedListAddHead, point)) Qz_DisposeObject(point);
}

}  // namespace

QZ_EXTERN_C_BEGIN

QZ_EXPORT Qz_Object* Qz_GetUndoList(Qz_Image* image) { return Qz__ListOf(image, false); }
QZ_EXPORT Qz_Object* Qz_GetRedoList(Qz_Image* image) { return Qz__ListOf(image, true); }

QZ_EXPORT uint32_t Qz_AddImageAction(Qz_Image* image, Qz_Object* action, uint32_t /*flags*/) {
  if (!image || !action) return 0;
  if (!Qz_LockImageA(image, kQzLockRead, nullptr)) return 0;
  Qz_Object* list = Qz_GetUndoList(image);
  const bool added = list && Qz__AddLocked(image, list, action, true);
  Qz_UnlockImageA(image, kQzLockRead, nullptr);
  return added ? 1 : 0;
}

QZ_EXPORT uint32_t Qz_AddLayerAction(Qz_Image* layer, Qz_Object* action, uint32_t /*flags*/) {
  if (!layer || !action) return 0;
  Qz_Image* document = owningDocument(layer);
  Qz__FixPendingChanges(layer, document);
  Qz_DoMethod(action, kActionSetLayer, layer);
  Qz_DoMethod(action, kActionSetImage, layer->parent ? layer->parent : layer);
  // The real result: a refused action is still the caller's to dispose.
  return Qz_AddImageAction(document, action, 0);
}

QZ_EXPORT void Qz_EndUndoAtNewestActions(Qz_Image* image, uint32_t count) {
  Qz_Object* undo = Qz_GetUndoList(image);
  if (!undo) return;
  std::lock_guard<std::recursive_mutex> guard(listMutex());
  for (Qz_Object* action = listFirst(undo); action && count > 0; action = listOlder(undo, action), --count)
    Qz_DoMethod(action, kActionSetUndoable, 0);
}

QZ_EXPORT uint32_t Qz_UndoImageAction(Qz_Image* image) { return Qz__MoveSteps(image, nullptr, false); }
QZ_EXPORT uint32_t Qz_RedoImageAction(Qz_Image* image) { return Qz__MoveSteps(image, nullptr, true); }
QZ_EXPORT uint32_t Qz_UndoImageActionsTo(Qz_Image* image, Qz_Object* action) {
  return action ? Qz__MoveSteps(image, action, false) : 0;
}
QZ_EXPORT uint32_t Qz_RedoImageActionsTo(Qz_Image* image, Qz_Object* action) {
  return action ? Qz__MoveSteps(image, action, true) : 0;
}

QZ_EXPORT uint32_t Qz_DiscardImageActions(Qz_Image* image, uint32_t redoList) {
  if (!image) return 0;
  Qz_Image* document = listOwner(image);
  Qz_Object* list = redoList ? Qz_GetRedoList(document) : Qz_GetUndoList(document);
  if (!list || !Qz_LockImageA(document, kQzLockExclusive, nullptr)) return 0;
  std::vector<Qz_Object*> gone;
  {
    std::lock_guard<std::recursive_mutex> guard(listMutex());
    gone = Qz__TakeRedoList(list);
    // The replay of a layer starts at the newest restore point: one that
    // holds the layers as they are keeps the picture once the history is gone.
    if (!redoList && !gone.empty()) Qz__AddRestorePoint(document, list);
  }
  for (Qz_Object* action : gone) {
    Qz_DoMethod(action, kRootDeselect);
    Qz_DisposeObject(action);
  }
  Qz_UnlockImageA(document, kQzLockExclusive, nullptr);
  return gone.empty() ? 0 : 1;
}

QZ_EXTERN_C_END
