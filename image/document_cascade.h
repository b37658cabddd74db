// New document windows step down and to the right from the corner beside
// the panels, each to the first step no open document window holds, so the
// windows opened before stay in sight; the steps stop where the window
// would leave the half of the screen the corner may take, and begin again
// at the corner (on the step the fewest windows hold) once all are held.
#pragma once

#include <cstdint>
#include <utility>

#include "host/qz_export.h"

namespace qz::view {

inline constexpr int32_t kCascadeStep = 24;

// The step a window opening now takes (held until released).
QZ_EXPORT int32_t takeCascadeStep(std::pair<int32_t, int32_t> corner, int32_t screenWidth, int32_t screenHeight);
// The window of that step went.
QZ_EXPORT void releaseCascadeStep(int32_t step);
// Where a window of that step goes.
QZ_EXPORT std::pair<int32_t, int32_t> cascadedCorner(std::pair<int32_t, int32_t> corner, int32_t step);

}  // namespace qz::view
