// What the undo list's modules share: the list a document keeps, its
// restore points with the replay start they hold, and the fill checkpoints
// a layer's replay resumes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "actions/action_internal.h"

namespace qz::actions {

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

}  // namespace qz::actions
