// Windows placed below another (the panel column below the tool bar): each
// takes the other's bottom edge when it opens. The two open on threads of
// their own, in either order; one that opens first is moved under the
// other once that one has opened. Private to the Window modules.
#pragma once

#include <optional>

#include "gadgets/window_geometry.h"
#include "gadgets/window_object.h"

namespace qz::gui::window {

// The edges the window shows now that it is open (or has moved), for the
// windows placed below it; those that opened first are sent kWindowMoveBelow.
void announceEdges(WindowObject* win);
// The window closed: windows opening below it from now on wait for it again.
void withdrawEdges(WindowObject* win);
// The edges of `above` when it is open; otherwise nothing, and `win` is moved
// under it once it opens.
std::optional<qz::gui::WindowBox> edgesAbove(WindowObject* win, WindowObject* above);
// The window goes: it is no longer waited for, nor waits.
void forgetBelowLinks(WindowObject* win);
// On the window's own thread: an open window moves to that top edge, kept
// on the screen as at opening.
QzWord moveBelow(WindowObject* win, int32_t top);

}  // namespace qz::gui::window
