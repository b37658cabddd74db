// Undoable edits: the RootAction class and its points, the action classes
// built on it, and the undo list kept as object text. The step protocol and
// the document's undo list they go on stand in the image model below.
#pragma once

#include <cstdint>

#include "image/qz_action_protocol.h"
#include "image/qz_image.h"
#include "image/qz_mode_protocol.h"
#include "image/qz_undo_list.h"
#include "objects/qz_object.h"

// ---- action-class attributes -------------------------------------------------------
inline constexpr uint32_t kTextActionSetFontSize = 0x138c0032;
inline constexpr uint32_t kTextActionGetFontSize = 0x138c003c;
inline constexpr uint32_t kTextActionSetFontName = 0x138c0046;
inline constexpr uint32_t kTextActionGetFontName = 0x138c0050;
inline constexpr uint32_t kTextActionSetString = 0x138c005a;  // UTF-8
inline constexpr uint32_t kTextActionGetString = 0x138c0064;
inline constexpr uint32_t kTextActionSetTrans = 0x138c006e;  // glyph strength, 255 full
inline constexpr uint32_t kTextActionGetTrans = 0x138c0078;
inline constexpr uint32_t kTextActionSetAntiAlias = 0x138c0082;  // drawn at n times the size
inline constexpr uint32_t kTextActionGetAntiAlias = 0x138c008c;
inline constexpr uint32_t kTextActionDrawCursor = 0x138c0096;
inline constexpr uint32_t kTextActionEraseCursor = 0x138c00a0;
inline constexpr uint32_t kTextActionSetStyle = 0x138c00aa;  // 1 bold, 2 italic, 4 underline
inline constexpr uint32_t kTextActionGetStyle = 0x138c00b4;
inline constexpr uint32_t kTextActionSetKeyValue = 0x138c00be;
inline constexpr uint32_t kTextActionGetKeyValue = 0x138c00c8;
inline constexpr uint32_t kTextActionGetCursor = 0x138c00d2;
inline constexpr uint32_t kTextActionGetLeftOut = 0x138c00dc;  // 1 while some of the text lies outside its box
inline constexpr uint32_t kTextActionSetLive = 0x138c00e6;  // 1: every change draws the text at once
inline constexpr uint32_t kTextActionGetLive = 0x138c00f0;
// 1: the box grows with the text (wider up to the layer's right edge, then
// down), until its size is changed by hand. Not stored: a stored box is
// already the size its text was drawn in.
inline constexpr uint32_t kTextActionSetGrows = 0x138c00fa;
inline constexpr uint32_t kTextActionGetGrows = 0x138c0104;
// Notified on the application image, with the box, as a text box is undone
// or disposed.
inline constexpr uint32_t kTextActionUndone = 0x138c010e;
inline constexpr uint32_t kFloodFillSetTolerance = 0x1391000a;
inline constexpr uint32_t kFloodFillGetTolerance = 0x13910014;
inline constexpr uint32_t kFloodFillSetSoftness = 0x1391001e;  // percent
inline constexpr uint32_t kFloodFillGetSoftness = 0x13910028;
// 1 when applying the fill to its layer as that layer stands would change it:
// a reached pixel not yet opaque (not yet clear, for the other button).
inline constexpr uint32_t kFloodFillChangesLayer = 0x13910032;
inline constexpr uint32_t kButtonActionSetColour = 0x139a001e;  // 0x00BBGGRR
inline constexpr uint32_t kButtonActionGetColour = 0x139a0028;
inline constexpr uint32_t kButtonActionSetAmount = 0x139a0032;  // the bump's strength
inline constexpr uint32_t kButtonActionGetAmount = 0x139a003c;
inline constexpr uint32_t kButtonActionSetDepth = 0x139a0046;
inline constexpr uint32_t kButtonActionGetDepth = 0x139a0050;
inline constexpr uint32_t kButtonActionSetSoftness = 0x139a005a;  // inset and blur radius, pixels
inline constexpr uint32_t kButtonActionGetSoftness = 0x139a0064;
inline constexpr uint32_t kCollapseActionSetValue = 0x139b000a;
inline constexpr uint32_t kCollapseActionGetValue = 0x139b0014;
inline constexpr uint32_t kCropActionSetFill = 0x1399001e;  // 0x00BBGGRR for new area
inline constexpr uint32_t kCropActionGetFill = 0x13990028;
inline constexpr uint32_t kPositionActionSetKind = 0x13a1001e;
inline constexpr uint32_t kPositionActionGetKind = 0x13a10028;

// Image methods the actions send (answered by the Image class).
inline constexpr uint32_t kQzImageFill = 0x1001fe;
inline constexpr uint32_t kQzImageClear = 0x1001f4;
inline constexpr uint32_t kQzImageChooseMedia = 0x100065;
inline constexpr uint32_t kQzImagePlaceLayer = 0x10024e;
inline constexpr uint32_t kQzImagePlaceSecond = 0x10023a;
inline constexpr uint32_t kQzImagePlaceFirst = 0x100244;
inline constexpr uint32_t kQzImageShowLayer = 0x1002bc;
inline constexpr uint32_t kQzImageHideLayer = 0x1002c6;
inline constexpr uint32_t kQzImageMoveAfter = 0x10028a;

// Media settings not recorded.
inline constexpr uint32_t kMediaSettingUnset = 0xFFFF;

QZ_EXTERN_C_BEGIN

// Stores the document's undo list as object text at path; 0 for a null image
// or path, or when the file cannot be written.
QZ_EXPORT uint32_t Qz_SaveImageActions(Qz_Image* image, const char* path);
// Replaces the undo list (and empties the redo list) with the stored one and
// applies each action once, oldest first; 1, or 0 when nothing was replaced.
QZ_EXPORT uint32_t Qz_LoadImageActions(Qz_Image* image, const char* path);

// Catalogue number of the name RootAction gives itself for a flags value and
// qualifier; 0 when that flags value leaves the name alone.
QZ_EXPORT uint32_t Qz__ActionNameNumber(uint32_t flags, uint32_t qualifier);
// Display text of a catalogue number (empty until the catalogue is there).
QZ_EXPORT const char* Qz__ActionText(uint32_t number);

// ---- classes ----------------------------------------------------------------------------
QZ_EXPORT QzWord Qz_InitRootActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupRootActionClass(void);
QZ_EXPORT QzWord Qz_InitPointActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupPointActionClass(void);
QZ_EXPORT QzWord Qz_InitFloodFillActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupFloodFillActionClass(void);
QZ_EXPORT QzWord Qz_InitFillImageActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupFillImageActionClass(void);
QZ_EXPORT QzWord Qz_InitImageActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupImageActionClass(void);
QZ_EXPORT QzWord Qz_InitInvertImageActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupInvertImageActionClass(void);
QZ_EXPORT QzWord Qz_InitColourActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupColourActionClass(void);
QZ_EXPORT QzWord Qz_InitModeActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupModeActionClass(void);
QZ_EXPORT QzWord Qz_InitMediaSettingsActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupMediaSettingsActionClass(void);
QZ_EXPORT QzWord Qz_InitPositionActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupPositionActionClass(void);
QZ_EXPORT QzWord Qz_InitDisposeImageActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupDisposeImageActionClass(void);
QZ_EXPORT QzWord Qz_InitButtonActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupButtonActionClass(void);
QZ_EXPORT QzWord Qz_InitCollapseActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupCollapseActionClass(void);
QZ_EXPORT QzWord Qz_InitCropActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupCropActionClass(void);
QZ_EXPORT QzWord Qz_InitTransformActionClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupTransformActionClass(void);

QZ_EXTERN_C_END
