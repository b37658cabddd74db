// ModeAction: the choice of a layer's mode by name ("Paint", "GaussianBlur").
// It keeps the mode objects themselves: the one it chose and the one that
// was the layer's before it, each in its keeping while out of the layer, so
// that undo and redo bring back the very modes with every setting made on
// them. A saved list records the names; a step without its objects (one
// loaded from a file) chooses again by name.
#include <cstring>

#include "actions/action_internal.h"
#include "image/image_text.h"
#include "image/unsaved_changes.h"

namespace {

using namespace qz::actions;

struct ModeActionData {
  Qz_Object header;
  Qz_Image* layer;
  char previousName[kQzNameLength];
  char name[kQzNameLength];
  bool previousKnown;
  Qz_Object* mine;    // the mode this choice made
  Qz_Object* before;  // the layer's current mode when it was made
  char beforeName[kQzNameLength];
  bool ownsMine, ownsBefore;  // out of the layer, in this step's keeping
  bool anew;                  // chooses a new object even of the mode in force
};

const Qz_Method kMethods[] = {
    {kModeActionSetName, "Qz_SetLayerMode", kQzMethodSetter, kModeActionGetName, "%s", 0, nullptr,
     0, 0},
    {kModeActionGetName, "Qz_GetLayerMode", kQzMethodStoredGetter, kModeActionSetName, nullptr, 0,
     "%s", 0, 0},
    {0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};

void Qz__RecordPrevious(ModeActionData* m) {
  if (m->previousKnown || !m->layer) return;
  qz::copyName(m->previousName, sizeof m->previousName, m->layer->modeName);
  m->previousKnown = true;
}

const char* Qz__CurrentName(Qz_Image* layer) { return layer->chosenMode ? layer->chosenModeName : layer->modeName; }

// The step's objects change hands on whichever thread a mode leaves its
// layer (a fix on the image thread), so they are read and written under the
// undo list's lock, which is never held while an image lock is taken.
std::unique_lock<std::recursive_mutex> Qz__Guard() { return std::unique_lock<std::recursive_mutex>(undoListMutex()); }

QzWord Qz__Apply(ModeActionData* m) {
  Qz_Image* layer = m->layer;
  if (!layer) return 1;
  bool first = false;
  {
    auto guard = Qz__Guard();
    if (m->mine && !m->ownsMine && currentMode(layer) == m->mine && std::strcmp(Qz__CurrentName(layer), m->name) == 0)
      return 1;
    // The first time, the layer's current mode is what an undo brings back;
    // a choice made again in this step keeps that.
    first = !m->mine && !m->before;
    if (first && (m->before = currentMode(layer)))
      qz::copyName(m->beforeName, sizeof m->beforeName, Qz__CurrentName(layer));
  }
  const int32_t chosen =
      m->anew && first ? chooseNewLayerMode(layer, m->name) : Qz__ApplyLayerMode(layer, m->name);
  auto guard = Qz__Guard();
  if (chosen && std::strcmp(Qz__CurrentName(layer), m->name) == 0) m->mine = currentMode(layer);
  return QzWord(uint32_t(chosen));
}

// Puts one of the step's modes (its own, or the one before it) in force at
// once and takes the other into its keeping; the layer is re-rendered with it.
void Qz__Swap(ModeActionData* m, bool own) {
  Qz_Image* layer = m->layer;
  Qz_Object* mode = nullptr;
  char name[kQzNameLength];
  {
    auto guard = Qz__Guard();
    mode = own ? m->mine : m->before;
    qz::copyName(name, sizeof name, own ? m->name : m->beforeName);
  }
  std::vector<Qz_Object*> left;
  if (!putModeInForce(layer, mode, name, left)) return;
  std::vector<Qz_Object*> others;
  {
    auto guard = Qz__Guard();
    (own ? m->ownsMine : m->ownsBefore) = false;
    for (Qz_Object* gone : left) {
      if (gone == m->mine) m->ownsMine = true;
      else if (gone == m->before) m->ownsBefore = true;
      else others.push_back(gone);
    }
  }
  for (Qz_Object* gone : others) Qz__RetireLayerMode(layer, gone);
  Qz_DoMethod(mode, kQzModeBecomeCurrent);
  commitLayerMode(layer);
  announceLayerMode(layer);
  Qz_RedoLayerChanges(layer);
}

// Redone, the choice is made again as it was first made: its mode chosen,
// waiting beside the one in force until the layer is next fixed (at once
// where the layer is re-rendered at once). A fix made then, by the stroke
// after the choice, is a step of its own and is redone as one.
void Qz__Choose(ModeActionData* m) {
  Qz_Image* layer = m->layer;
  char inForceName[kQzNameLength], name[kQzNameLength];
  Qz_Object* mode = nullptr;
  {
    auto guard = Qz__Guard();
    mode = m->mine;
    qz::copyName(name, sizeof name, m->name);
  }
  qz::copyName(inForceName, sizeof inForceName, layer->modeName);
  std::vector<Qz_Object*> left;
  if (!putModeSlots(layer, {layer->mode, inForceName}, {mode, name}, left)) return;
  std::vector<Qz_Object*> others;
  {
    auto guard = Qz__Guard();
    m->ownsMine = false;
    for (Qz_Object* gone : left) {
      if (gone == m->before) m->ownsBefore = true;
      else others.push_back(gone);
    }
  }
  for (Qz_Object* gone : others) Qz__RetireLayerMode(layer, gone);
  Qz_DoMethod(mode, kQzModeBecomeCurrent);
  announceLayerMode(layer);
  Qz_LayerNeedsFixing(layer);
}

bool Qz__Holds(ModeActionData* m, bool own) {
  auto guard = Qz__Guard();
  if (own) return m->mine && m->ownsMine;
  return m->mine && !m->ownsMine && m->before && currentMode(m->layer) == m->mine;
}

QzWord Qz__Redo(ModeActionData* m) {
  if (!m->layer) return 1;
  if (Qz__Holds(m, true)) {
    Qz__Choose(m);
    return 1;
  }
  Qz__ApplyLayerMode(m->layer, m->name);
  return 1;
}

// The mode the layer had before the choice comes back, as it was. A step
// without it (loaded, or the layer's first choice) makes the nearest older
// choice for the layer again, else the mode that was in force before it.
QzWord Qz__Undo(Qz_Object* self, ModeActionData* m) {
  Qz_Image* layer = m->layer;
  if (!layer) return 1;
  if (Qz__Holds(m, false)) {
    Qz__Swap(m, false);
    return 1;
  }
  Qz_Object* list = Qz_GetUndoList(layer);
  Qz_Object* outer = Qz_GetTopMostObject(self);
  for (Qz_Object* e = listFirst(list); e; e = listOlder(list, e)) {
    if (e == outer || classIdOf(e) != kModeActionClassId || layerOf(e) != layer) continue;
    Qz_DoMethod(e, kActionRedo);
    commitLayerMode(layer);
    Qz_RedoLayerChanges(layer);
    return 1;
  }
  if (m->previousName[0] && Qz__ApplyLayerMode(layer, m->previousName)) {
    commitLayerMode(layer);
    Qz_RedoLayerChanges(layer);
  }
  return 1;
}

// The mode leaves the layer: the one this step replaced stays in its keeping.
QzWord Qz__LetGo(ModeActionData* m, Qz_Object* mode, bool mayKeep) {
  if (mode == m->mine && !m->ownsMine) m->mine = nullptr;
  if (mode != m->before || m->ownsBefore || !mayKeep) return 0;
  m->ownsBefore = true;
  return 1;
}

QzWord Qz__Dispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  auto* m = reinterpret_cast<ModeActionData*>(object);
  switch (id) {
    case kModeActionSetName:
      qz::copyName(m->name, sizeof m->name, reinterpret_cast<const char*>(args[0]));
      Qz__RecordPrevious(m);
      return 0;
    case kModeActionGetName: case kActionGetName: return qz::toWord(m->name);
    case kActionSetLayer:
      m->layer = reinterpret_cast<Qz_Image*>(args[0]);
      if (m->name[0]) Qz__RecordPrevious(m);
      break;
    case kActionApply: case kActionApplyQuiet: return Qz__Apply(m);
    case kActionRedo: return Qz__Redo(m);
    case kActionUndo: return Qz__Undo(object, m);
    case kModeActionLetGo: return Qz__LetGo(m, reinterpret_cast<Qz_Object*>(args[0]), args[1] != 0);
    case kModeActionChooseAnew: m->anew = true; return 0;
    case kActionChangesPicture: return qz::choiceShows(m->layer) ? 1 : 0;
    default: break;
  }
  return qz::kit::inherited(object, id, args);
}

void Qz__TearDown(Qz_Object* object) {
  auto* m = reinterpret_cast<ModeActionData*>(object);
  Qz_Object* kept[2] = {};
  {
    auto guard = Qz__Guard();
    if (m->ownsMine) kept[0] = m->mine;
    if (m->ownsBefore) kept[1] = m->before;
    m->mine = m->before = nullptr;
  }
  for (Qz_Object* mode : kept) Qz_DisposeObject(mode);
}

const ActionTraits kTraits = {"Data/Images/ToolBar/Mode", 0x1};

const qz::kit::ClassDecl kModeAction = actionClass(
    {.name = "ModeAction", .classId = kModeActionClassId,
     .instance = qz::kit::instanceOf<ModeActionData>(), .handler = Qz__Dispatch,
     .methods = kMethods, .tearDown = Qz__TearDown}, kTraits);

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitModeActionClass(Qz_GlobalData*) { return qz::kit::addClass(kModeAction); }
QZ_EXPORT void Qz_CleanupModeActionClass(void) { qz::kit::removeClass(kModeAction); }
QZ_EXTERN_C_END
