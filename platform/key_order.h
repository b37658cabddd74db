// The order in which windows took the keys, for a layer above that hears of
// it late, on each window's own thread.
#pragma once

#include <cstdint>

#include "platform/windows.h"

QZ_EXTERN_C_BEGIN

// When the window last took the keys, as a count of the times any window has
// taken them (0: never): of two windows, the one that took them later has the
// higher count. Read without a lock; ask only while the window is open (on
// its own thread, say).
QZ_EXPORT uint64_t Qz_WhenWindowTookKeys(Window* window);

// How many times any window has taken the keys so far: a window that takes
// them from now on gets a higher count. Read without a lock.
QZ_EXPORT uint64_t Qz_TimesKeysTaken(void);

QZ_EXTERN_C_END
