// The step protocol: the class ids of the undo steps, the methods every
// step answers (RootAction, their base), the action flags, and the settings
// of the steps the image model makes by class name (colour, fill, mode,
// media settings, transform). The document's undo list and the floors above
// it speak it to steps they were handed.
#pragma once

#include <cstdint>

#include "image/qz_image.h"
#include "objects/qz_object.h"

// ---- class ids ----------------------------------------------------------------
inline constexpr uint32_t kRootActionClassId = 0x13890000;
inline constexpr uint32_t kPointActionClassId = 0x138f0000;
inline constexpr uint32_t kTextActionClassId = 0x138c0000;
inline constexpr uint32_t kFloodFillActionClassId = 0x13910000;
inline constexpr uint32_t kMediaSettingsActionClassId = 0x13940000;
inline constexpr uint32_t kColourActionClassId = 0x13960000;
inline constexpr uint32_t kModeActionClassId = 0x13980000;
inline constexpr uint32_t kCropActionClassId = 0x13990000;
inline constexpr uint32_t kFillImageActionClassId = 0x139a0000;  // also ButtonAction
inline constexpr uint32_t kImageActionClassId = 0x139b0000;      // also CollapseAction
inline constexpr uint32_t kDisposeImageActionClassId = 0x139c0000;
inline constexpr uint32_t kTransformActionClassId = 0x139d0000;
inline constexpr uint32_t kPositionActionClassId = 0x13a10000;
inline constexpr uint32_t kInvertImageActionClassId = 0x13a60000;

// ---- RootAction methods ---------------------------------------------------------
inline constexpr uint32_t kActionSetName = 0x1389000c;
inline constexpr uint32_t kActionGetName = 0x1389000d;
inline constexpr uint32_t kActionApply = 0x13890014;
inline constexpr uint32_t kActionApplyQuiet = 0x13890015;  // apply without marking modified
inline constexpr uint32_t kActionSetLayer = 0x1389001e;
inline constexpr uint32_t kActionGetLayer = 0x13890028;
inline constexpr uint32_t kActionSetImage = 0x13890029;
inline constexpr uint32_t kActionGetImage = 0x1389002a;
inline constexpr uint32_t kActionShowHandles = 0x13890032;
inline constexpr uint32_t kActionHideHandles = 0x1389003c;
inline constexpr uint32_t kActionSetX = 0x13890046;  // also bounds left
inline constexpr uint32_t kActionGetX = 0x13890050;
inline constexpr uint32_t kActionSetY = 0x1389005a;  // also bounds top
inline constexpr uint32_t kActionGetY = 0x13890064;
inline constexpr uint32_t kActionSetWidth = 0x1389006e;
inline constexpr uint32_t kActionGetWidth = 0x13890078;
inline constexpr uint32_t kActionSetHeight = 0x13890082;
inline constexpr uint32_t kActionGetHeight = 0x1389008c;
inline constexpr uint32_t kActionSetBoundFields = 0x13890096;
inline constexpr uint32_t kActionRecomputeBounds = 0x1389009b;
inline constexpr uint32_t kActionGetBounds = 0x138900a0;
inline constexpr uint32_t kActionMove = 0x138900ab;
inline constexpr uint32_t kActionSetAngle = 0x138900b4;
inline constexpr uint32_t kActionToolbarImage = 0x138900c8;
inline constexpr uint32_t kActionActivated = 0x138900d2;    // notified on the application
inline constexpr uint32_t kActionDeactivated = 0x138900dc;  // notified on the application
inline constexpr uint32_t kActionSetUserValue = 0x138900e6;
inline constexpr uint32_t kActionGetUserValue = 0x138900f0;
inline constexpr uint32_t kActionSetTool = 0x138900fa;
inline constexpr uint32_t kActionGetTool = 0x13890104;
inline constexpr uint32_t kActionSetFlags = 0x1389010e;
inline constexpr uint32_t kActionGetFlags = 0x13890118;
inline constexpr uint32_t kActionSetQualifier = 0x13890122;
inline constexpr uint32_t kActionGetQualifier = 0x1389012c;
inline constexpr uint32_t kActionStartPoints = 0x13890136;
inline constexpr uint32_t kActionGetPoints = 0x13890137;
inline constexpr uint32_t kActionAddPoint = 0x13890138;
inline constexpr uint32_t kActionSetStrokeFlags = 0x13890140;
inline constexpr uint32_t kActionGetStrokeFlags = 0x1389014a;
inline constexpr uint32_t kActionDrawHandles = 0x13890154;
inline constexpr uint32_t kActionInputEvent = 0x1389019a;  // tool object, event
inline constexpr uint32_t kActionUndo = 0x13890186;  // the action is being undone
inline constexpr uint32_t kActionRedo = 0x13890190;
inline constexpr uint32_t kActionBaseSize = 0x138901a4;
inline constexpr uint32_t kActionTotalSize = 0x138901ae;
inline constexpr uint32_t kActionTakeUndoCopy = 0x138901b8;
inline constexpr uint32_t kActionDisposeUndoCopy = 0x138901c2;
inline constexpr uint32_t kActionRestoreUndoCopy = 0x138901cc;
inline constexpr uint32_t kActionSetUndoable = 0x138901cd;
inline constexpr uint32_t kActionGetUndoable = 0x138901ce;
inline constexpr uint32_t kActionSetSymmetry = 0x13890212;
inline constexpr uint32_t kActionGetSymmetry = 0x1389021c;
inline constexpr uint32_t kActionDropUndoData = 0x10280;

inline constexpr uint32_t kPointSetPressure = 0x138f012d;
inline constexpr uint32_t kPointGetPressure = 0x138f012e;

// Action flags.
enum : uint32_t {
  kActionFreehand = 0x2,
  kActionLines = 0x4,
  kActionCurve = 0x10,
  kActionOutline = 0x20,
  kActionPolygon = 0x40,
  kActionBoxHandles = 0x80,
  kActionWithStepBefore = 0x200,  // undone and redone with the step before it
  kActionRestorePoint = 0x400,  // points in image coordinates; the replay starts after it
  kActionPanelStop = 0x800,     // the undo panel lists nothing from here on
};

// ---- the media boundary ---------------------------------------------------------
inline constexpr uint32_t kMediaStroke = 0x110050;
inline constexpr uint32_t kMediaStrokeLine = 0x110064;
inline constexpr uint32_t kMediaStrokeCurve = 0x11006e;
inline constexpr uint32_t kMediaSetSize = 0x110014;
inline constexpr uint32_t kMediaGetSize = 0x11001e;
inline constexpr uint32_t kMediaSetPressure = 0x110028;
inline constexpr uint32_t kMediaGetPressure = 0x110032;
// Stroke flags: bit 1 do not mark modified; bit 2 continue the current stroke.
enum : uint32_t { kStrokeQuiet = 1, kStrokeContinue = 2 };

// ---- what the image model sets on the steps it makes -----------------------------
inline constexpr uint32_t kColourActionSetRGB = 0x1396000a;
inline constexpr uint32_t kColourActionGetRGB = 0x13960014;
inline constexpr uint32_t kColourActionSetNewRGB = 0x1396001e;
inline constexpr uint32_t kColourActionGetNewRGB = 0x13960028;
inline constexpr uint32_t kColourActionRecord = kQzImageSetColour;  // the new colour, recorded
inline constexpr uint32_t kFillImageActionSetValue = 0x139a000a;
inline constexpr uint32_t kFillImageActionGetValue = 0x139a0014;
inline constexpr uint32_t kModeActionSetName = 0x10005a;
inline constexpr uint32_t kModeActionGetName = 0x10005b;
// {mode, may keep}: the mode leaves its layer; 1 when the step takes it into its keeping.
inline constexpr uint32_t kModeActionLetGo = 0x1398000a;
// The step chooses a new object of its mode even when the layer has that
// mode in force, so that settings made on the new one leave the work painted
// through the old one as it shows (its first apply only; not stored).
inline constexpr uint32_t kModeActionChooseAnew = 0x13980014;
inline constexpr uint32_t kMediaSettingsSetName = 0x100068;
inline constexpr uint32_t kMediaSettingsGetName = 0x100069;
inline constexpr uint32_t kTransformActionSetFlags = 0x139d0032;
inline constexpr uint32_t kTransformActionGetFlags = 0x139d003c;
inline constexpr uint32_t kTransformActionSetWidth = 0x139d0046;
inline constexpr uint32_t kTransformActionGetWidth = 0x139d0050;
inline constexpr uint32_t kTransformActionSetHeight = 0x139d005a;
inline constexpr uint32_t kTransformActionGetHeight = 0x139d0064;
// The rectangle a corner transform moves (image coordinates): the one its
// first four corners gave, the corners then being where it goes.
inline constexpr uint32_t kTransformActionSetSourceX = 0x139d006e;
inline constexpr uint32_t kTransformActionGetSourceX = 0x139d0078;
inline constexpr uint32_t kTransformActionSetSourceY = 0x139d0082;
inline constexpr uint32_t kTransformActionGetSourceY = 0x139d008c;
inline constexpr uint32_t kTransformActionSetSourceWidth = 0x139d0096;
inline constexpr uint32_t kTransformActionGetSourceWidth = 0x139d00a0;
inline constexpr uint32_t kTransformActionSetSourceHeight = 0x139d00aa;
inline constexpr uint32_t kTransformActionGetSourceHeight = 0x139d00b4;
