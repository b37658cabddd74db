// RollBlurMode: its class id and settings (the angle and quality setters
// answer 0).
#pragma once

#include <cstdint>

inline constexpr uint32_t kQzRollBlurClassId = 2648;
// The arc each pixel is spread along, in degrees, 0 to 100 (10 at creation).
inline constexpr uint32_t kQzRollBlurSetAngle = 2698, kQzRollBlurGetAngle = 2708;
// How finely the arc is sampled, 1 to 100 (100).
inline constexpr uint32_t kQzRollBlurSetQuality = 2718, kQzRollBlurGetQuality = 2728;
// The centre in document pixels, -32768 to 32767 (the layer's middle until one is set).
inline constexpr uint32_t kQzRollBlurSetX = 2738, kQzRollBlurGetX = 2748;
inline constexpr uint32_t kQzRollBlurSetY = 2758, kQzRollBlurGetY = 2768;
// Puts the centre back in the layer's middle.
inline constexpr uint32_t kQzRollBlurCentre = 2778;
// 1: each pixel's circle is worked out directly rather than through the ring tables (0).
inline constexpr uint32_t kQzRollBlurSetDirect = 2808, kQzRollBlurGetDirect = 2818;
