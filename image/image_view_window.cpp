// The document window of an ImageView: opening it round the picture's
// viewport with a status line under it (a text page and a progress page),
// its title, its place beside the panels, and taking it apart again.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "gadgets/qz_group.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "gadgets/window_geometry.h"
#include "gadgets/window_post.h"
#include "image/document_cascade.h"
#include "image/image_internal.h"
#include "image/image_shell.h"
#include "image/image_view_internal.h"
#include "objects/async_methods.h"
#include "objects/object_services.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "platform/windows.h"

namespace qz::view {
namespace {

// Room kept for the status line under the picture.
constexpr int32_t kStatusReserve = 24;
// What the status line says when it tells of nothing else.
constexpr const char* kIdleStatus = "Done.";

// A window object's outer box as it was last taken (all 0 for none).
qz::gui::WindowBox edgesOf(Qz_Object* window) {
  if (!window) return {};
  return {int32_t(Qz_DoMethod(window, kWindowGetX)), int32_t(Qz_DoMethod(window, kWindowGetY)),
          int32_t(Qz_DoMethod(window, kWindowGetW)), int32_t(Qz_DoMethod(window, kWindowGetH))};
}

// Progress notices of the document (a re-render) shown in the status line.
void onProgress(QzWord userData, Qz_Object*, uint32_t method, const QzWord* words) {
  Qz_Object* view = &reinterpret_cast<Qz_ImageView*>(userData)->object;
  // Only a step carries a second word (the total).
  if (method == kQzProgressStep)
    Qz_DoMethod(view, method, words[0], words[1]);
  else
    Qz_DoMethod(view, method, words[0], 0);
}

// The close gadget of the document window: the document is asked to close
// its view (it may ask the user first).
void onWindowClosed(QzWord userData, Qz_Object*, uint32_t, const QzWord*) {
  auto* view = reinterpret_cast<Qz_ImageView*>(userData);
  if (view->leavingWindow.load(std::memory_order_acquire)) return;
  if (view->image) Qz_DoMethod(qz::imageObject(view->image), kQzImageCloseView, &view->object);
}

// The window came to the front: its document becomes the active one.
void onWindowActivated(QzWord userData, Qz_Object*, uint32_t, const QzWord*) {
  windowTookKeys(reinterpret_cast<Qz_ImageView*>(userData));
}

}  // namespace

// Windows take the keys one after another, but each hears it on its own
// thread, when that thread gets to it: a picture whose thread ran the New
// Image requester hears it took the keys back when the requester closed
// only after it has made the new picture, whose window has taken them
// since. The rule for the current picture (current_picture.h) takes a
// window's picture only if that window took the keys after the one whose
// picture is current, so the picture of the last picture window to take the
// keys is current, whichever thread gets there last.
void windowTookKeys(Qz_ImageView* view) {
  if (view->leavingWindow.load(std::memory_order_acquire)) return;
  Qz_Image* image = view->image;
  Window* shown = view->window ? Qz__PlatformWindowOf(view->window) : nullptr;
  if (!image || !shown) return;
  Qz_SetCurrentView(image, &view->object);
  Qz_DoMethod(qz::imageObject(image), kQzAppMakeActiveImage, image, shown);
}

// Where the first document window goes, beside the panel and main windows.
std::pair<int32_t, int32_t> baseCorner() {
  Qz_ImageBase* base = Qz_GetImageBase();
  return qz::gui::documentWindowCorner(edgesOf(base->panelWindow), edgesOf(base->mainWindow));
}

// Where this view's window goes: a step down and right of the first for
// each step the windows opened before it hold.
std::pair<int32_t, int32_t> documentCorner(const Qz_ImageView* view) {
  if (view && view->placeTaken) return {view->placeLeft, view->placeTop};
  return cascadedCorner(baseCorner(), view ? std::max<int32_t>(0, view->cascadeStep) : 0);
}

void takeWindowPlace(Qz_ImageView* view, Qz_ImageView* from) {
  if (!from || !from->window || view->window) return;
  const qz::gui::WindowBox box = edgesOf(from->window);
  view->placeTaken = true;
  view->placeLeft = box.left;
  view->placeTop = box.top;
  // As the user left it: a zoom chosen, and a size dragged smaller than the
  // picture; a window showing the whole picture is fitted to it again.
  const Window* shown = showsWholePicture(from) ? nullptr : Qz__PlatformWindowOf(from->window);
  if (shown) {
    view->placeWidth = shown->Width - shown->BorderLeft - shown->BorderRight;
    view->placeHeight = shown->Height - shown->BorderTop - shown->BorderBottom;
  }
  if (from->image) {
    view->takenZoomWidth = loadShared(from->zoomWidth);
    view->takenZoomHeight = loadShared(from->zoomHeight);
    view->takenImageWidth = loadShared(from->image->width);
    view->takenImageHeight = loadShared(from->image->height);
  }
  // Handed on, not released: no picture opened later is put in its place.
  view->cascadeStep = std::exchange(from->cascadeStep, -1);
}

namespace {

void takeStep(Qz_ImageView* view) {
  if (view->cascadeStep >= 0) return;
  int32_t width = 0, height = 0;
  if (Screen* screen = LockPubScreen(nullptr)) Qz_GetScreenSize(screen, &width, &height);
  view->cascadeStep = takeCascadeStep(baseCorner(), width, height);
}

void releaseStep(Qz_ImageView* view) {
  releaseCascadeStep(view->cascadeStep);
  view->cascadeStep = -1;
}

}  // namespace

void setWindowTitle(Qz_ImageView* view) {
  Qz_Image* image = view->image;
  if (!view->window || !image) return;
  char title[300];
  std::snprintf(title, sizeof title, "%s - %ldx%ldx%ldbit", image->name ? image->name : "",
                long(image->width), long(image->height), long(image->depth));
  Qz_DoMethod(view->window, kWindowSetTitle, title);
}

// Before the window first opens the status line has no height yet: room is
// kept for one. The zoom that fits and the part shown take the same room.
int32_t reservedStatusHeight(Qz_ImageView* view) { return std::max(statusHeight(view), kStatusReserve); }

// The height the status line takes under the picture.
// Measured here only until the window has laid it out: measuring resets its
// text's box to the text's own width, and done off the window's thread (a
// flip's new format) a redraw before the next layout showed a second
// "Done." at the line's left.
int32_t statusHeight(Qz_ImageView* view) {
  if (!view->status) return 0;
  const auto* box = reinterpret_cast<const Qz_LayoutBox*>(Qz_DoMethod(view->status, kRootGetLayoutBox));
  if (box && box->minHeight <= 0) Qz_DoMethod(view->status, kRootMeasure);
  return box ? std::max<int32_t>(0, box->minHeight) : 0;
}

// Runs a method of a status gadget on the window's thread, where gadgets draw.
void postToStatus(Qz_ImageView* view, Qz_Object* target, uint32_t method, QzWord value) {
  if (view->window) Qz_PostToWindow(view->window, target, method, value);
}

// Puts the line in the status line's text page (on the window's thread).
void showStatusLine(Qz_ImageView* view, std::string line) {
  if (!view->window || !view->statusText) return;
  if (Qz_Image* document = qz::topDocument(view->image)) view->jobLineEdits.store(document->editSteps.load());
  view->statusLines.push_back(std::make_unique<std::string>(std::move(line)));
  const char* label = view->statusLines.back()->c_str();
  postToStatus(view, view->statusText, kRootSetLabel, reinterpret_cast<QzWord>(label));
  postToStatus(view, view->statusText, kRootDraw, 0);
}

void retireJobLine(Qz_ImageView* view) {
  uint64_t told = view->jobLineEdits.load();
  Qz_Image* document = told == kNoJobLine ? nullptr : qz::topDocument(view->image);
  if (!document || document->editSteps.load() == told) return;
  // Only one change puts it back, whichever thread's notice comes first.
  if (!view->jobLineEdits.compare_exchange_strong(told, kNoJobLine)) return;
  if (!view->window || !view->statusText) return;
  postToStatus(view, view->statusText, kRootSetLabel, reinterpret_cast<QzWord>(kIdleStatus));
  postToStatus(view, view->statusText, kRootDraw, 0);
}

QzWord openViewWindow(Qz_ImageView* view) {
  if (view->window) {
    view->windowClosed = 0;
    // An open window comes to the front, and takes the keys unless a
    // question waiting for its answer holds them.
    if (Window* shown = Qz__PlatformWindowOf(view->window))
      ActivateWindow(shown);
    else
      Qz_DoMethod(view->window, kWindowOpen);
    return 1;
  }
  Qz_Image* image = view->image;
  if (!image) return 0;
  takeStep(view);
  const auto [left, top] = documentCorner(view);
  Qz_Object* window =
      Qz_CreateObject("Window", kWindowSetKind, kWindowKindFramed, kWindowSetX, left, kWindowSetY, top);
  if (!window) {
    releaseStep(view);
    return 0;
  }
  view->window = window;
  view->leavingWindow.store(false, std::memory_order_relaxed);  // its window's thread starts after this
  // The status line keeps its height; the picture's viewport takes the window's room.
  view->status = Qz_CreateObject("Group", kGroupSetMode, uint32_t(4), kGroupSetFixedHeight, 1);
  if (view->status) {
    Qz_Object* done = view->statusText = Qz_CreateObject("Text", kRootSetLabel, kIdleStatus);
    view->progressBar = Qz_CreateObject("ProgressBar", kProgressBarSetMax, 100);
    if (done) Qz_DoMethod(view->status, kGroupAddTail, done);
    if (view->progressBar) Qz_DoMethod(view->status, kGroupAddTail, view->progressBar);
    Qz_DoMethod(view->status, kGroupShowPage, 0);
    const uint32_t notices[3] = {kQzProgressStart, kQzProgressStep, kQzProgressDone};
    for (int i = 0; i < 3; ++i)
      view->progressNotifies[i] = Qz_AddCallBackNotify(qz::imageObject(image), notices[i], kNotifyAnyValue,
                                                       onProgress, reinterpret_cast<QzWord>(view));
  }
  view->viewport = Qz_CreateObject("VirtualGroup");
  if (view->viewport) {
    Qz_DoMethod(view->viewport, kGroupAddTail, &view->object);
    Qz_DoMethod(window, kGroupAddTail, view->viewport);
  } else {
    Qz_DoMethod(window, kGroupAddTail, &view->object);
  }
  if (!takeWindowLook(view)) fitToScreen(view, true);
  if (view->status) Qz_DoMethod(window, kGroupAddTail, view->status);
  setWindowTitle(view);
  view->closeNotify = Qz_AddCallBackNotify(window, kWindowClose, kNotifyAnyValue, onWindowClosed,
                                           reinterpret_cast<QzWord>(view));
  Qz_AddCallBackNotify(window, kWindowActivated, kNotifyAnyValue, onWindowActivated,
                       reinterpret_cast<QzWord>(view));
  Qz_SetCurrentView(image, &view->object);
  view->windowClosed = 0;
  Qz_DoMethod(window, kRootOpen);
  return 1;
}

// Takes the view out of its window on the window's own thread (where its
// gadgets are drawn and handed input), then disposes the window.
void disposeViewWindow(Qz_ImageView* view) {
  Qz_Object* window = view->window;
  if (!window) return;
  releaseStep(view);
  for (QzWord& notify : view->progressNotifies) {
    if (notify && qz::imageIsLive(view->image)) Qz_RemoveNotify(qz::imageObject(view->image), notify);
    notify = 0;
  }
  // Posted after this, so the window's thread sees it once it gets to the
  // removal; what it heard before, it handled before the barrier below.
  view->leavingWindow.store(true, std::memory_order_release);
  Qz_RootObject* root = Qz_RootInstance(window);
  bool removed = false;
  // The view leaves whatever holds it; the viewport goes with the window.
  Qz_Object* holder = view->viewport ? view->viewport : window;
  // Queued through the window, which hands the holder its port: a viewport
  // has none of its own.
  if (root && root->asyncPort && Qz_PostToWindow(window, holder, kGroupRemove, &view->object))
    removed = Qz_WaitForWindowThread(window, 250) != 0;
  // A window's thread that has not got to it (one busy opening on a loaded
  // machine, or held in a requester) is ended first, dropping the removal
  // queued to it: only then does nothing else measure or draw the view.
  // (Run on that thread itself, the tree is this thread's already.)
  if (!removed) {
    Qz_DoMethod(window, kWindowEndThread);
    Qz_DoMethod(holder, kGroupRemove, &view->object);
  }
  view->window = nullptr;
  view->viewport = nullptr;
  view->status = view->statusText = view->progressBar = nullptr;  // they go with the window
  Qz_DisposeObject(window);
}

}  // namespace qz::view
