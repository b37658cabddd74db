#include "gadgets/window_below.h"

#include <algorithm>
#include <mutex>

#include "gadgets/qz_window.h"
#include "objects/async_methods.h"
#include "platform/windows.h"

namespace qz::gui::window {

namespace {

// One lock for every window's shown edges and waiting lists: the windows of
// a pair run on threads of their own, and either may go first.
std::mutex gBelowLock;

void stopWaiting(WindowObject* win) {
  if (WindowObject* above = win->awaitedAbove) {
    auto& waiting = above->waitingBelow;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), win), waiting.end());
  }
  win->awaitedAbove = nullptr;
}

}  // namespace

void announceEdges(WindowObject* win) {
  std::lock_guard<std::mutex> lock(gBelowLock);
  if (win->leaving) return;
  win->shownEdges = qz::gui::WindowBox{win->x, win->y, win->w, win->h};
  // Queued while the lock is held: a waiting window leaves the list before it is freed.
  for (WindowObject* below : win->waitingBelow) {
    below->awaitedAbove = nullptr;
    Qz_DoAsyncMethod(&below->header, kWindowMoveBelow, win->y + win->h);
  }
  win->waitingBelow.clear();
}

void withdrawEdges(WindowObject* win) {
  std::lock_guard<std::mutex> lock(gBelowLock);
  win->shownEdges.reset();
}

std::optional<qz::gui::WindowBox> edgesAbove(WindowObject* win, WindowObject* above) {
  std::lock_guard<std::mutex> lock(gBelowLock);
  if (above->shownEdges) return above->shownEdges;
  if (!above->leaving && win->awaitedAbove != above) {
    stopWaiting(win);
    above->waitingBelow.push_back(win);
    win->awaitedAbove = above;
  }
  return std::nullopt;
}

void forgetBelowLinks(WindowObject* win) {
  std::lock_guard<std::mutex> lock(gBelowLock);
  stopWaiting(win);
  win->leaving = true;
  for (WindowObject* below : win->waitingBelow) below->awaitedAbove = nullptr;
  win->waitingBelow.clear();
}

QzWord moveBelow(WindowObject* win, int32_t top) {
  Window* w = win->window;
  Qz_LayoutBox* content = contentBox(win);
  if (w == nullptr || content == nullptr || win->screen == nullptr || w->TopEdge == top) return 0;
  qz::gui::Surroundings around;
  Qz_GetScreenSize(win->screen, &around.screenWidth, &around.screenHeight);
  around.borderWidth = w->BorderLeft + w->BorderRight;
  around.borderHeight = w->BorderTop + w->BorderBottom;
  around.below = qz::gui::WindowBox{0, top, 0, 0};
  const qz::gui::SizeLimits limits{content->minWidth, content->minHeight, content->maxWidth, content->maxHeight};
  const qz::gui::WindowBox inner{w->LeftEdge, w->TopEdge, w->Width - around.borderWidth,
                                 w->Height - around.borderHeight};
  const qz::gui::WindowBox box = qz::gui::placeOnScreen(inner, qz::gui::OpeningRequest{}, limits, around);
  // The moved-or-sized message that follows takes the new edges and lays the tree out again.
  ChangeWindowBox(w, static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
                  static_cast<int16_t>(box.width), static_cast<int16_t>(box.height));
  return 1;
}

}  // namespace qz::gui::window
