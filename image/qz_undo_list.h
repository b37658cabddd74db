// The undo list of a document: adding steps, undo and redo a whole step at
// a time, the replay that rebuilds a layer from the newest restore point and
// the layer's steps since, and the choice of a layer's mode, which waits
// until the layer is fixed and is taken back by the step that made it.
#pragma once

#include <cstdint>

#include "image/qz_image.h"
#include "objects/qz_object.h"

QZ_EXTERN_C_BEGIN

// The undo (or redo) list of the image's owning document: the image's list
// object, made as a LinkedList on first use when the image was created
// without one. Newest action first. None for a null image.
QZ_EXPORT Qz_Object* Qz_GetUndoList(Qz_Image* image);
QZ_EXPORT Qz_Object* Qz_GetRedoList(Qz_Image* image);

// Puts the action at the head of the document's undo list; 1 when added (the
// list owns it then), 0 when the image lock was refused (it stays the caller's).
QZ_EXPORT uint32_t Qz_AddImageAction(Qz_Image* image, Qz_Object* action, uint32_t flags);
// Fixes the layer's pending changes, then adds the action for the layer.
// Returns what Qz_AddImageAction returned (0 also for a null layer).
QZ_EXPORT uint32_t Qz_AddLayerAction(Qz_Image* layer, Qz_Object* action, uint32_t flags);
// Rebuilds x0..x1, y0..y1 (layer coordinates, inclusive) of the layer from
// its parent's undo planes and the layer's actions since the newest restore point.
QZ_EXPORT void Qz_RedoLayerActions(Qz_Image* layer, int32_t x0, int32_t y0, int32_t x1,
                                   int32_t y1);
QZ_EXPORT void Qz_RedoAllLayerActions(Qz_Image* layer);
QZ_EXPORT void Qz_RedoLayerAction(Qz_Object* action);

// Makes the newest count actions of the image's undo list no longer
// undoable (a new layer's set-up steps are not the user's to take back).
QZ_EXPORT void Qz_EndUndoAtNewestActions(Qz_Image* image, uint32_t count);

// Undo and redo of one step as the undo panel does them. Undo takes the
// newest step (with the actions chained to it) off the undo list, each
// deactivated and sent the undo notice, onto the redo list, and replays the
// layers the notices asked for; an action that cannot be undone, or whose
// notice fails, stays where it was and ends the step there. Redo
// re-applies the redo list's first step and puts it back on the undo list;
// one that fails stays. 1 when anything moved. Any new step empties the redo list.
QZ_EXPORT uint32_t Qz_UndoImageAction(Qz_Image* image);
QZ_EXPORT uint32_t Qz_RedoImageAction(Qz_Image* image);
// Undo (redo) whole steps until the step holding `action` has moved; 0 when
// the action is not on the image's undo (redo) list or nothing moved.
QZ_EXPORT uint32_t Qz_UndoImageActionsTo(Qz_Image* image, Qz_Object* action);
QZ_EXPORT uint32_t Qz_RedoImageActionsTo(Qz_Image* image, Qz_Object* action);
// Disposes every action of the image's undo list (redoList 0) or redo list;
// the undo list keeps a restore point of the layers as they are. 1 when
// anything went, 0 when the list was empty or the image refused its lock.
QZ_EXPORT uint32_t Qz_DiscardImageActions(Qz_Image* image, uint32_t redoList);

// Chooses the mode named `name` ("Paint", "GaussianBlur"...) for the layer: 1
// when chosen or already chosen, 0 when no "<name>Mode" object could be made.
QZ_EXPORT int32_t Qz__ApplyLayerMode(Qz_Image* layer, const char* name);
// A mode leaves its layer (replaced in force, or the layer's storage goes):
// the step whose choice replaced it keeps it, so that undoing that step
// brings this very mode back with its settings; else it is disposed.
QZ_EXPORT void Qz__RetireLayerMode(Qz_Image* layer, Qz_Object* mode);

QZ_EXTERN_C_END

namespace qz {

// Chooses the layer's mode in force again, as a new object of that mode
// waiting to be fixed, recorded as a step of its own: settings made on the
// new one then leave the work painted through the old one as it shows, and
// undoing the step brings the old one back. 0 (nothing done) while a choice
// already waits, or when the choice could not be made.
QzWord chooseModeInForceAnew(Qz_Image* layer);

}  // namespace qz

