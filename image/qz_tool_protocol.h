// The tool protocol: what the floors below the tools (the picture view, the
// undo steps, the panels) send to the current tool. RootTool, the base of
// every tool, answers these ids.
#pragma once

#include <cstdint>

#include "objects/qz_object.h"

inline constexpr uint32_t kRootToolClassId = 0x17710000;

inline constexpr uint32_t kToolSetOptions = 0x17710028;
inline constexpr uint32_t kToolGetOptions = 0x17710029;
inline constexpr uint32_t kToolShowOptionsPanel = 0x17710032;
inline constexpr uint32_t kToolHideOptionsPanel = 0x1771003c;
inline constexpr uint32_t kToolSetBrushOutline = 0x17710014;
inline constexpr uint32_t kToolGetBrushOutline = 0x1771000a;
inline constexpr uint32_t kToolSetCursorKind = 0x17710046;
inline constexpr uint32_t kToolGetCursorKind = 0x17710050;
// {image, input event}: input over a view of the image.
inline constexpr uint32_t kToolInputMethod = 0x1771001e;
inline constexpr uint32_t kToolActivate = 0x100e6;
inline constexpr uint32_t kToolDeactivate = 0x100f0;
inline constexpr uint32_t kToolDrawsHandles = 0x138900d2;

// Result of the input method: the tool dealt with the event.
inline constexpr QzWord kToolInputDone = 2;
// Cursor kind of the painting tools.
inline constexpr uint32_t kToolCursorPaint = 3;
