// The mode protocol: what the floors below the modes (the compositor, the
// undo steps, the panels) send to a layer's mode. RootMode, the base of every
// mode, answers its class ids, method ids and flag bits; modes answer the
// render method (kQzModeRender, the compositor's) and hand every other id to
// their RootMode instance. Two modes' own settings are set or read from
// below as well, and are named here too: the clone offset and the bump map's.
#pragma once

#include <cstdint>

#include "image/qz_compositor.h"

inline constexpr uint32_t kQzRootModeClassId = 0x800;
// Shared by the modes that blend what lies below with the paint colour.
inline constexpr uint32_t kQzBlendModeClassId = 0x801;

inline constexpr uint32_t kQzModeGetFlags = 0x120014;
inline constexpr uint32_t kQzModeSetFlags = 0x120015;
inline constexpr uint32_t kQzModeSetImage = 0x12001E;
inline constexpr uint32_t kQzModeGetImage = 0x120028;
inline constexpr uint32_t kQzModeSetPanel = 0x120032;
inline constexpr uint32_t kQzModeGetPanel = 0x12003C;
inline constexpr uint32_t kQzModeChanged = 0x120046;
inline constexpr uint32_t kQzModeActiveImageChanged = 0x1000B4;
inline constexpr uint32_t kQzModeSourceRegionChanged = 0x1002B2;
inline constexpr uint32_t kQzModeSourceAttached = 0x100226;
inline constexpr uint32_t kQzModeSourcePassDone = 0x1300AA;
inline constexpr uint32_t kQzModeSetAmount = 0x12006E, kQzModeGetAmount = 0x120078;
inline constexpr uint32_t kQzModeSetRadius = 0x120082, kQzModeGetRadius = 0x12008C;
inline constexpr uint32_t kQzModeSetAngle = 0x120096, kQzModeGetAngle = 0x1200A0;
inline constexpr uint32_t kQzModeSetColourMode = 0x1200AA, kQzModeGetColourMode = 0x1200B4;
inline constexpr uint32_t kQzModeSetQuality = 0x1200BE, kQzModeGetQuality = 0x1200C8;
inline constexpr uint32_t kQzModeSetXPosition = 0x1200FA, kQzModeGetXPosition = 0x120104;
inline constexpr uint32_t kQzModeSetYPosition = 0x12010E, kQzModeGetYPosition = 0x120118;
inline constexpr uint32_t kQzModeSetXRadius = 0x120122, kQzModeGetXRadius = 0x12012C;
inline constexpr uint32_t kQzModeSetYRadius = 0x120136, kQzModeGetYRadius = 0x120140;
inline constexpr uint32_t kQzModeSetThreshold = 0x12014A, kQzModeGetThreshold = 0x120154;
// The mode is its layer's newest again (an undo or a redo put it back): its
// panel is the one the layer shows. Its layer and settings stay as they are.
inline constexpr uint32_t kQzModeBecomeCurrent = 0x12015E;

// Mode flag bits.
inline constexpr uint32_t kQzModeCombinesSource = 1;
inline constexpr uint32_t kQzModeFullWidthNotices = 4;

// ---- CloneMode (and RollMode, built on it) ----------------------------------------
// The picture view marks the point the clone mode copies from; the clone
// tool sets the offset.
//   Qz_DoMethod(mode, kQzCloneSetX, uint32_t(dx));   // answers the X offset
//   int32_t dy = int32_t(Qz_DoMethod(mode, kQzCloneGetY));
inline constexpr uint32_t kQzCloneModeClassId = 0x1b5a0000;
inline constexpr uint32_t kQzRollModeClassId = 0x816;
// The offset in pixels from the point copied from to the point painted
// (signed 32-bit); a changed offset asks for a re-render unless quiet.
inline constexpr uint32_t kQzCloneSetX = 0x1b5a000a, kQzCloneGetX = 0x1b5a0014;
inline constexpr uint32_t kQzCloneSetY = 0x1b5a001e, kQzCloneGetY = 0x1b5a0028;
// Wrap-around flag: the picture rolls round the image's edges (no re-render of its own).
inline constexpr uint32_t kQzCloneSetWrap = 0x1b5a0032, kQzCloneGetWrap = 0x1b5a003c;
// Quiet flag: 1 around a pair of offset changes that should not re-render.
inline constexpr uint32_t kQzCloneSetQuiet = 0x1b5a0046, kQzCloneGetQuiet = 0x1b5a0050;

// ---- BumpMapMode --------------------------------------------------------------------
// The button action lights a button's colour with it.
//   Qz_DoMethod(bump, kQzBumpMapSetAmount, uint32_t(amount));  // percent, -200..200
//   Qz_DoMethod(bump, kQzBumpMapSetRadius, uint32_t(depth));   // the button's bump depth
inline constexpr uint32_t kQzBumpMapModeClassId = 0x808;
// One 32-bit value each; the panel's sliders and dial send the first three.
inline constexpr uint32_t kQzBumpMapSetAmount = 0x812;
inline constexpr uint32_t kQzBumpMapSetRadius = 0x826;
inline constexpr uint32_t kQzBumpMapSetAngle = 0x83a;
inline constexpr uint32_t kQzBumpMapSetColour = 0x84e;
