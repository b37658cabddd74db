// The dotted ring that shows which control of a box Tab has reached.
#pragma once

#include <cstdint>

#include "objects/qz_object.h"
#include "objects/qz_root.h"

namespace qz::gadgets {

// Draws the ring: every other pixel of a rectangle `inset` pixels inside
// the box, in o's window.
void drawFocusRing(Qz_Object* o, const Qz_LayoutBox& box, int32_t inset);

// How far inside a framed face (a button's) its ring goes: clear of the
// frame, round a text; just inside the frame of a face too small for that
// (a pop-up's arrow, a check box's row), whose picture it would cross.
int32_t faceRingInset(const Qz_LayoutBox& box);

// Draws o afresh over its erased background: a control without a frame of
// its own leaves what was drawn over it (a ring that went) otherwise.
void redrawOverBackground(Qz_Object* o);

}  // namespace qz::gadgets
