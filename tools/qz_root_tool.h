// The tool family: DrawTool's own ids and the stroke flags, beside RootTool's
// method ids (image/qz_tool_protocol.h), which every tool answers through its
// RootTool instance.
#pragma once

#include <cstdint>

#include "image/qz_tool_protocol.h"
#include "objects/qz_object.h"

inline constexpr uint32_t kDrawToolClassId = 0x17720000;

inline constexpr uint32_t kDrawToolSetActionTag = 0x1772000a;
inline constexpr uint32_t kDrawToolGetActionTag = 0x17720014;

// Stroke flags of a DrawTool stroke (the RootAction's flags).
enum : uint32_t { kDrawFreehand = 2, kDrawFilled = 64 };

// The options panel a relayout is asked of (RootPlugin).
inline constexpr uint32_t kPanelRelayout = 0x3e8008c;

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitRootToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupRootToolClass(void);
QZ_EXPORT QzWord Qz_InitDrawToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupDrawToolClass(void);
QZ_EXPORT QzWord Qz_InitLineToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupLineToolClass(void);
QZ_EXPORT QzWord Qz_InitRectangleToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupRectangleToolClass(void);
QZ_EXPORT QzWord Qz_InitEllipseToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupEllipseToolClass(void);
QZ_EXPORT QzWord Qz_InitFillToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupFillToolClass(void);
QZ_EXPORT QzWord Qz_InitCurveToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupCurveToolClass(void);
QZ_EXPORT QzWord Qz_InitPolygonToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupPolygonToolClass(void);
QZ_EXPORT QzWord Qz_InitSymmetryToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupSymmetryToolClass(void);
QZ_EXPORT QzWord Qz_InitColourPickerToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupColourPickerToolClass(void);
QZ_EXPORT QzWord Qz_InitPositionToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupPositionToolClass(void);
QZ_EXPORT QzWord Qz_InitCloneToolClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupCloneToolClass(void);
QZ_EXTERN_C_END
