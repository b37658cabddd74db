// What the undo list's modules and the steps share: walking the lists and
// the lock over their links, a step's class and layer, the restore points
// with the replay start they hold, the fill checkpoints a layer's replay
// resumes from, the plane fills, and a layer's mode put in force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "image/qz_action_protocol.h"
#include "image/qz_image.h"
#include "image/qz_undo_list.h"
#include "objects/qz_linked_list.h"

namespace qz::undo {

// The class id of an action as the undo list sees it (its outermost object).
inline uint32_t classIdOf(Qz_Object* action) {
  return action && action->objectClass ? action->objectClass->classId : 0;
}

inline Qz_Image* layerOf(Qz_Object* action) {
  return reinterpret_cast<Qz_Image*>(Qz_DoMethod(action, kActionGetLayer));
}

// Newest first: head, then older entries.
inline Qz_Object* listFirst(Qz_Object* list) {
  return reinterpret_cast<Qz_Object*>(Qz_DoMethod(list, kLinkedListFirst));
}
inline Qz_Object* listLast(Qz_Object* list) {
  return reinterpret_cast<Qz_Object*>(Qz_DoMethod(list, kLinkedListLast));
}
inline Qz_Object* listOlder(Qz_Object* list, Qz_Object* entry) {
  return reinterpret_cast<Qz_Object*>(Qz_DoMethod(list, kLinkedListNext, entry));
}
inline Qz_Object* listNewer(Qz_Object* list, Qz_Object* entry) {
  return reinterpret_cast<Qz_Object*>(Qz_DoMethod(list, kLinkedListPrevious, entry));
}

// Guards the links of every undo and redo list.
std::recursive_mutex& undoListMutex();

// The document whose undo list and media a layer uses.
inline Qz_Image* owningDocument(Qz_Image* layer) {
  if (!layer) return nullptr;
  if (layer->document) return layer->document;
  Qz_Image* image = layer;
  for (int guard = 0; image->parent && guard < 64; ++guard) image = image->parent;
  return image;
}

// The layers of a document as a restore point left them, taken when the
// next step is put on top of it; the replay of a layer starts from it.
struct ReplayStart;
ReplayStart* takeReplayStart(Qz_Image* document);
void freeReplayStart(ReplayStart* start);
uint64_t replayStartBytes(const ReplayStart* start);
// Puts back the layer's pixels the start holds; false when it holds none for
// the layer at its present size.
bool restoreReplayStart(const ReplayStart* start, Qz_Image* layer);
// RootAction keeps one (and frees it with itself): set {start}, get.
inline constexpr uint32_t kActionSetReplayStart = 0x138901d6;
inline constexpr uint32_t kActionGetReplayStart = 0x138901e0;

// A paint layer's transparency as a flood fill left it, with what the fill
// read to make it (the layer's size and place, the document's background):
// a replay whose earlier steps of the layer are all strokes and fills starts
// there instead of at the restore point. The newest few fills of a document
// keep one.
struct LayerCheckpoint;
void freeLayerCheckpoint(LayerCheckpoint* checkpoint);
// Takes or refreshes the fill's checkpoint of its layer, just applied.
void keepLayerCheckpoint(Qz_Object* action, Qz_Image* layer, Qz_Image* document);
// RootAction keeps one (and frees it with itself): set {checkpoint}, get.
inline constexpr uint32_t kActionSetCheckpoint = 0x138901ea;
inline constexpr uint32_t kActionGetCheckpoint = 0x138901f4;

// Fills every pixel of the image's planes: the grey plane with the low byte
// (depth 8), else R, G, B with the low, middle and high byte.
void fillPlanes(Qz_Image* image, uint32_t colour);

// Marks every row of a paint layer changed over its full width, or none.
void setChangedSpans(Qz_Image* layer, bool full);

// The fill of an image as the Image class does it (planes, then a paint
// layer asks for a re-render, any other image takes the result as its undo
// planes, is composited and marked modified). Within a replay a paint layer
// only takes the planes: the replay composites what it rebuilt, and a
// re-render would commit a mode still waiting to be fixed.
void fillImage(Qz_Image* image, uint32_t colour);

// Whether this thread is replaying a layer's steps.
bool replayingOnThisThread();

// The commit of a layer's chosen mode, when the compositor is linked in.
void commitLayerMode(Qz_Image* layer);

// The layer's current mode: the one waiting to be fixed, else the one in force.
inline Qz_Object* currentMode(Qz_Image* layer) { return layer->chosenMode ? layer->chosenMode : layer->mode; }

// A mode object with its name, for one of a layer's two slots.
struct ModeSlot {
  Qz_Object* mode;
  const char* name;
};

// Fills the layer's slots: the mode in force and the chosen one waiting to
// be fixed (none: nothing waits), under the document's exclusive lock; the
// modes that left both slots are added to `left`, for the caller to keep or
// retire. False when the lock is refused.
bool putModeSlots(Qz_Image* layer, const ModeSlot& inForce, const ModeSlot& chosen, std::vector<Qz_Object*>& left);
// Makes `mode`, named `name`, the layer's mode in force with nothing waiting.
bool putModeInForce(Qz_Image* layer, Qz_Object* mode, const char* name, std::vector<Qz_Object*>& left);

// Puts the layer's chosen mode in force as a fix does, but hands the mode
// that was in force (named in `name`) to the caller instead of retiring it:
// the fix keeps it to put back when it is undone. None when nothing waits.
Qz_Object* commitKeepingModeInForce(Qz_Image* layer, char (&name)[kQzNameLength]);
// Takes that back: `mode` in force again and the one in force now chosen,
// waiting for the next fix.
void putChoiceBack(Qz_Image* layer, Qz_Object* mode, const char* name);

// Makes a new "<name>Mode" object the layer's chosen mode, waiting to be
// fixed (a choice still waiting is replaced), whatever mode the layer has:
// the work of Qz__ApplyLayerMode once it found a choice to make. 1 when
// chosen, 0 when no object could be made.
int32_t chooseNewLayerMode(Qz_Image* layer, const char* name);

// Tells the layer, the application and the mode selector which mode the
// layer's next stroke paints with.
void announceLayerMode(Qz_Image* layer);


// The document whose undo and redo lists an image uses.
Qz_Image* listOwner(Qz_Image* image);

// Nothing older than a restore point is replayed or undone.
bool isRestorePoint(Qz_Object* entry);

// Hands the action the layers as they are now; what it does not take is freed.
void giveReplayStart(Qz_Object* action, Qz_Image* document);
// The layers as they are now, when the restore point has nothing newer:
// where a replay over it will start.
void keepReplayStart(Qz_Object* list, Qz_Object* restorePoint, Qz_Image* image);

// How many fills of a document keep a checkpoint, newest first: each holds
// a copy of its layer.
inline constexpr int kKeptCheckpoints = 3;

// The replay running on a thread: the background it found, its steps from
// the first that a checkpoint cannot follow, and the newest fills of its
// steps, which alone keep their bytes as they are applied.
struct ReplayCheckpoints {
  Qz_Image* layer;
  uint64_t background;
  Qz_Object* firstBlocking;
  std::vector<Qz_Object*> keepers;
  std::vector<Qz_Object*> steps;
};

// Makes `replay` the one running on this thread (null for none) and returns
// the one it replaces, to be put back when it ends.
ReplayCheckpoints* swapThreadReplay(ReplayCheckpoints* replay);

// Puts back the newest checkpoint of the replay's fills that still holds and
// returns the index of the first step after it (0: none holds, replay them
// all). Notes the background, and which fills keep checkpoints as the
// replay applies them.
size_t resumeFromCheckpoint(const std::vector<Qz_Object*>& replay, Qz_Image* layer, Qz_Image* target,
                            Qz_Image* document, ReplayCheckpoints& checkpoints);

// Settings that a checkpoint stands after but which still count: applied
// again, in order, before the steps after it.
bool appliedBeforeCheckpoint(Qz_Object* entry);

// Only the newest `keep` fills of the list (but `except`) keep their bytes;
// the rest keep what they were made on, which the fills after them are
// checked against. Under the list lock.
void dropOlderCheckpoints(Qz_Object* list, int keep = kKeptCheckpoints, Qz_Object* except = nullptr);

}  // namespace qz::undo
