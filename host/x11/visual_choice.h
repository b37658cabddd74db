// Which of a screen's visuals the host window draws with. We compose true
// colour and turn it into the visual's pixel layout as it is shown, so any
// true-colour visual will do; colour-mapped ones (PseudoColor, StaticGray...)
// would need a palette of their own, and a display that offers only those
// is one the program cannot draw on.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "host/qz_export.h"

namespace qz::x11 {

// The screen's default visual when it is true colour, else the deepest
// true-colour visual whose depth is all colour (an alpha visual's extra
// bits would make the window see-through under a compositor), else the
// deepest true-colour visual; null when the screen has none.
QZ_EXPORT const XVisualInfo* chooseVisual(const XVisualInfo* visuals, int count, VisualID defaultVisual);

// "8-bit PseudoColor" and the like: a visual's depth and class as X names them.
QZ_EXPORT std::string describeVisual(int depth, int visualClass);

}  // namespace qz::x11
