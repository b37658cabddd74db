// ImageView: shows a document at a zoom, turns the document's change
// notices into redraws on its own redraw thread, keeps the progress state
// of a re-render, and hands pointer and key input to the current tool.
// Its redraw, its document window, the fitting and scrolling of the
// picture there and its input each have a module of their own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "gadgets/qz_group.h"
#include "gadgets/qz_thread.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "gadgets/window_post.h"
#include "image/image_internal.h"
#include "image/image_shell.h"
#include "image/image_view_internal.h"
#include "objects/object_services.h"
#include "objects/qz_class_kit.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"

namespace {

constexpr uint32_t kImageViewClassId = 0x440000;
constexpr uint32_t kReopenWindow = 0x1002db;
constexpr int32_t kMaxZoomFactor = 8;

extern const qz::kit::ClassDecl kImageViewClass;

using namespace qz::view;

bool isView(Qz_Object* object) {
  return object && object->self == reinterpret_cast<QzWord>(object) && qz::kit::declOf(object) == &kImageViewClass;
}

int viewGeometry(Qz_Object* object, Qz_Image** image, int32_t* width, int32_t* height,
                 int32_t* offsetX, int32_t* offsetY) {
  if (!isView(object)) return 0;
  Qz_ImageView* view = asView(object);
  *image = view->image;
  *width = loadShared(view->zoomWidth);
  *height = loadShared(view->zoomHeight);
  *offsetX = loadShared(view->left);
  *offsetY = loadShared(view->top);
  return 1;
}

// A change notice of the shown image.
void onImageChanged(QzWord userData, Qz_Object*, uint32_t, const QzWord* words) {
  auto* view = reinterpret_cast<Qz_ImageView*>(userData);
  const uint32_t kind = uint32_t(words[0]);
  Qz_Image* image = view->image;
  if (!image) return;
  if (kind == kQzChangeRect || kind == kQzChangeAll) {
    retireJobLine(view);
    redrawSoon(view, int32_t(words[2]), int32_t(words[3]), int32_t(words[4]), int32_t(words[5]));
  } else if (kind == kQzChangeTitle) {
    // The document was saved, maybe under a new name: the title follows and
    // the status line says where the file went.
    setWindowTitle(view);
    showStatusLine(view, std::string("Saved to ") + (image->name ? image->name : ""));
  } else if (kind == kQzChangeFormat) {
    retireJobLine(view);
    view->dirty.reset(image->width, image->height);
    if (view->window) {
      setWindowTitle(view);
      // The notice comes on the thread that changed the picture (a menu's,
      // a tool's): the view's sizes and layout box are its window's, which
      // may be laying the window out meanwhile, so the fit is done there.
      Qz_PostToWindow(view->window, &view->object, kQzViewFit);
    } else {
      Qz_DoMethod(&view->object, kQzViewZoom, 100, 1);
    }
    view->dirty.markAll();
    wakeRedrawThread(view);
  }
}

// ---- zoom -------------------------------------------------------------------------------------

// Asked for by the zoom panels from their own threads; the picture's size
// is read without its lock (a resize stores it so, and tells the view after).
int32_t zoomPercent(Qz_ImageView* view) {
  const int32_t zoomWidth = loadShared(view->zoomWidth);
  const int32_t imageWidth = view->image ? loadShared(view->image->width) : 0;
  if (zoomWidth == 0 || imageWidth == 0) return 100;
  return int32_t(int64_t(zoomWidth) * 100 / imageWidth);
}

int32_t setSize(Qz_ImageView* view, int32_t width, int32_t height) {
  Qz_Image* image = view->image;
  if (!image || image->state.load() != kQzImageAllocated) return 0;
  width = std::clamp(width, 1, kMaxZoomFactor * loadShared(image->width));
  height = std::clamp(height, 1, kMaxZoomFactor * loadShared(image->height));
  // The redraw thread reads these under the window's draw lock.
  Qz_DrawInfo* locked = Qz_LockDrawInfo(&view->object);
  storeShared(view->zoomWidth, width);
  storeShared(view->zoomHeight, height);
  view->visibleWidth = width;
  view->visibleHeight = height;
  view->visibleX = std::clamp(view->visibleX, 0, std::max(0, width - view->visibleWidth));
  view->visibleY = std::clamp(view->visibleY, 0, std::max(0, height - view->visibleHeight));
  if (locked) Qz_UnlockDrawInfo(&view->object);
  // A document's own view tells the panels that show its zoom (a fit too).
  if (view->window)
    if (Qz_Image* app = Qz_GetImageBase()->applicationImage)
      Qz_DoNotify(qz::imageObject(app), kQzViewZoom, uint32_t(zoomPercent(view)));
  return 0;
}

QzWord zoom(Qz_ImageView* view, int32_t percent, uint32_t flag) {
  Qz_Image* image = view->image;
  if (!image) return 0;
  percent = std::clamp(percent, 1, kMaxZoomFactor * 100);
  setSize(view, int32_t((int64_t(loadShared(image->width)) * percent + 99) / 100),
          int32_t(int64_t(loadShared(image->height)) * percent / 100));
  if (view->window) {
    resizeWindow(view);
    if (flag != 1) requestFullRedraw(view);
  } else if (flag != 1) {
    Qz_FullRedrawImage(image);
  }
  return 0;
}

int32_t zoomInStep(int32_t z) {
  if (z >= 100) return (z / 50 + 1) * 50;
  if (z >= 31) return (z / 10 + 1) * 10;
  return (z / 5 + 1) * 5;
}

int32_t zoomOutStep(int32_t z) {
  if (z > 100) return (z / 50) * 50 - 50;
  if (z >= 31) return (z / 10) * 10 - 10;
  return std::max(5, (z / 5) * 5 - 5);
}

// Takes the view out of its image's view list; the image shows the next
// view of the list, if any.
void leaveViewList(Qz_ImageView* view) {
  Qz_Image* image = view->image;
  if (!view->inViewList || !image) return;
  Remove(&view->node.node);
  view->inViewList = false;
  if (Qz_CurrentViewOf(image) == &view->object) {
    Node* next = image->views.lh_Head;
    Qz_SetCurrentView(image, next && next->ln_Succ ? reinterpret_cast<ViewNode*>(next)->view : nullptr);
  }
}

QzWord setImage(Qz_ImageView* view, Qz_Image* image) {
  // An image that went away first (the view outlived it) is not touched.
  if (view->image && qz::imageIsLive(view->image)) {
    if (view->changeNotify) Qz_RemoveNotify(qz::imageObject(view->image), view->changeNotify);
    leaveViewList(view);
  }
  view->inViewList = false;
  view->changeNotify = 0;
  view->image = image;
  if (!image) return 1;
  if (view->thumbnail) {
    storeShared(view->zoomWidth, view->visibleWidth = image->width);
    storeShared(view->zoomHeight, view->visibleHeight = image->height);
    view->visibleX = view->visibleY = 0;
    return 1;
  }
  view->changeNotify = Qz_AddCallBackNotify(qz::imageObject(image), kQzImageChanged,
                                            kNotifyAnyValue, onImageChanged,
                                            reinterpret_cast<QzWord>(view));
  view->node.view = &view->object;
  AddHead(&image->views, &view->node.node);
  view->inViewList = true;
  Qz_SetCurrentView(image, &view->object);
  view->dirty.reset(image->width, image->height);
  storeShared(view->zoomWidth, view->visibleWidth = image->width);
  storeShared(view->zoomHeight, view->visibleHeight = image->height);
  view->visibleX = view->visibleY = 0;
  return 1;
}

QzWord dispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  Qz_ImageView* view = asView(object);
  switch (id) {
    case kQzViewSetImage: return setImage(view, reinterpret_cast<Qz_Image*>(args[0]));
    case kQzViewZoom: return zoom(view, int32_t(args[0]), uint32_t(args[1]));
    case kQzViewGetZoom: return QzWord(uint32_t(zoomPercent(view)));
    case kQzViewScale:
      if (uint32_t(args[1]) != 1 && view->image) Qz_FullRedrawImage(view->image);
      return 0;
    case kQzViewFit: return fitToScreen(view, true);
    case kQzViewFitQuery: return fitToScreen(view, false);
    case kQzViewZoomIn: {
      const int32_t z = std::min(zoomInStep(zoomPercent(view)), kMaxZoomFactor * 100);
      zoom(view, z, 0);
      return QzWord(uint32_t(z));
    }
    case kQzViewZoomOut: {
      const int32_t z = zoomOutStep(zoomPercent(view));
      zoom(view, z, 0);
      return QzWord(uint32_t(z));
    }
    case kRootDraw:
      // In a window this runs on the window's thread: the picture is left
      // to the redraw thread, so the window never waits on the image's lock.
      if (view->window) {
        fitWindowToViewport(view);
        if (!requestStripRedraw(view)) requestFullRedraw(view);
      } else if (view->thumbnail && view->image)
        redrawView(object, 0, 0, view->image->width - 1, view->image->height - 1);
      else if (view->image)
        Qz_FullRedrawImage(view->image);
      return 0;
    case kQzViewSetThumbnail: view->thumbnail = true; return 0;
    case kRootMeasure: measureView(view); return 1;
    case kRootDrawRect:
      Qz_RedrawImageView(object, int32_t(args[0]), int32_t(args[1]), int32_t(args[2]),
                         int32_t(args[3]));
      return 0;
    case kRootPlace: {
      storeShared(view->left, int32_t(args[0]));
      storeShared(view->top, int32_t(args[1]));
      return Qz_DoMethodA(object->super, id, args);
    }
    case kRootHandleIDCMP: {
      // The view's box runs on under the scroll bars: a press there is theirs.
      if (pressOutsideShownPart(view, reinterpret_cast<const Qz_InputEvent*>(args[0]))) return 2;
      const QzWord result = qz::view::handleInput(view, args[0]);
      if (result != 1 && scrollByKey(view, reinterpret_cast<const Qz_InputEvent*>(args[0]))) return 1;
      return result;
    }
    case kQzImageOpenViewWindow: return openViewWindow(view);
    case kQzViewShowStatus:
      if (args[0]) showStatusLine(view, reinterpret_cast<const char*>(args[0]));
      return 0;
    case kQzViewWindowShown: return view->window && !view->windowClosed ? 1 : 0;
    case kReopenWindow:
      view->windowClosed = 1;
      if (!view->image) return 1;
      // The fit redraws nothing itself: one full redraw follows.
      view->image->displayCount.fetch_sub(1);
      fitToScreen(view, true);
      view->image->displayCount.fetch_add(1);
      if (view->window)
        requestFullRedraw(view);
      else
        Qz_FullRedrawImage(view->image);
      return 1;
    case kQzImageCloseViewWindow:
      view->windowClosed = 1;
      if (view->window) Qz_DoMethod(view->window, kWindowClose);
      return 0;
    case kRootClose: return 1;
    case kQzProgressStart:
      view->progressShown = 1;
      view->progressValue = 0;
      postToStatus(view, view->status, kGroupShowPage, 1);
      postToStatus(view, view->progressBar, kProgressBarSetValue, 0);
      return 0;
    case kQzProgressStep:
      view->progressValue = int32_t(args[0]);
      view->progressTotal = int32_t(args[1]);
      postToStatus(view, view->progressBar, kProgressBarSetMax, args[1]);
      postToStatus(view, view->progressBar, kProgressBarSetValue, args[0]);
      return 0;
    case kQzProgressDone:
      view->progressValue = view->progressTotal = 100;
      view->progressShown = 0;
      postToStatus(view, view->progressBar, kProgressBarSetMax, 100);
      postToStatus(view, view->progressBar, kProgressBarSetValue, 100);
      postToStatus(view, view->status, kGroupShowPage, 0);
      return 0;
    case kQzAppMakeActiveImage: return 0;
    default: return qz::kit::inherited(object, id, args);
  }
}

// The redraw thread runs from creation to disposal.
bool setUpView(Qz_Object* object) {
  Qz_ImageView* view = asView(object);
  InitRastPort(&view->rastPort);
  view->thread = Qz_CreateObject("Thread", kThreadSetEntry, reinterpret_cast<Qz_ThreadFunction>(&redrawThreadEntry),
                                 kThreadSetName, "Image View Redraw Thread", kRootSetUserData, view);
  if (view->thread) Qz_DoMethod(view->thread, kRootOpen);
  return true;
}

void tearDownView(Qz_Object* object) {
  Qz_ImageView* view = asView(object);
  // The thread goes first, so nothing draws while the rest is taken apart.
  Qz_DisposeObject(view->thread);
  view->thread = nullptr;
  disposeViewWindow(view);
  Qz_Image* image = view->image;
  const bool takeImage = view->ownsImage && qz::imageIsLive(image) &&
                         image->state.load() != kQzImageDying;
  setImage(view, nullptr);
  // The last view of a document, closed by the user, takes the document with it.
  if (takeImage) Qz_DisposeObject(qz::imageObject(image));
}

const qz::kit::ClassDecl kImageViewClass = {
    .name = "ImageView", .superName = "Root", .classId = kImageViewClassId,
    .instance = qz::kit::instanceOf<Qz_ImageView>(), .handler = dispatch, .setUp = setUpView,
    .tearDown = tearDownView, .notice = "A document in its window"};

}  // namespace

QZ_EXTERN_C_BEGIN

QZ_EXPORT QzWord Qz_InitImageViewClass(Qz_GlobalData* /*globalData*/) {
  Qz_ImageHooks* hooks = Qz_GetImageHooks();
  hooks->startImageThread = &qz::startImageThread;
  hooks->viewGeometry = &viewGeometry;
  hooks->redrawImageView = &redrawView;
  return qz::kit::addClass(kImageViewClass);
}

QZ_EXPORT void Qz_CleanupImageViewClass(void) {
  Qz_ImageHooks* hooks = Qz_GetImageHooks();
  if (hooks->startImageThread == &qz::startImageThread) hooks->startImageThread = nullptr;
  if (hooks->viewGeometry == &viewGeometry) hooks->viewGeometry = nullptr;
  if (hooks->redrawImageView == &redrawView) hooks->redrawImageView = nullptr;
  qz::kit::removeClass(kImageViewClass);
}

QZ_EXPORT RastPort* Qz__ImageViewRastPort(Qz_Object* view) {
  return isView(view) ? &asView(view)->rastPort : nullptr;
}

QZ_EXPORT int32_t Qz__SetImageViewWidthHeight(Qz_Object* view, int32_t width, int32_t height) {
  return isView(view) ? setSize(asView(view), width, height) : 0;
}

QZ_EXPORT void Qz__SettleImageView(Qz_Object* object) {
  if (!isView(object)) return;
  Qz_ImageView* view = asView(object);
  if (!view->port.load(std::memory_order_acquire)) {
    drawMarked(view);
    return;
  }
  std::unique_lock<std::mutex> hold(view->idleMutex);
  while (view->drawing || !view->dirty.empty()) {
    hold.unlock();
    wakeRedrawThread(view);
    hold.lock();
    view->idle.wait_for(hold, std::chrono::milliseconds(5));
  }
}

QZ_EXTERN_C_END

namespace qz::view {
bool isImageView(Qz_Object* object) { return isView(object); }

int32_t setZoomedSize(Qz_ImageView* view, int32_t width, int32_t height) { return setSize(view, width, height); }
}  // namespace qz::view

namespace qz {
bool isOnlyImageView(Qz_Image* image, Qz_Object* view) {
  if (!image || !isView(view) || asView(view)->image != image || !asView(view)->inViewList)
    return false;
  Node* head = image->views.lh_Head;
  return head && head->ln_Succ && !head->ln_Succ->ln_Succ;
}

bool otherViewShown(Qz_Image* image, Qz_Object* view) {
  // Held, the image keeps its view list while it is read.
  if (!Qz_LockImageA(image, kQzLockRead, nullptr)) return false;
  bool shown = false;
  for (Node* n = image->views.lh_Head; n && n->ln_Succ && !shown; n = n->ln_Succ) {
    const Qz_ImageView* other = asView(reinterpret_cast<ViewNode*>(n)->view);
    shown = &other->object != view && other->window && !other->windowClosed;
  }
  Qz_UnlockImageA(image, kQzLockRead, nullptr);
  return shown;
}

void detachClosingView(Qz_Object* object) {
  if (!isView(object)) return;
  Qz_ImageView* view = asView(object);
  const bool last = isOnlyImageView(view->image, object);
  leaveViewList(view);
  if (last) view->ownsImage = 1;
}

// Disposes every view of a document (its disposal).
void disposeImageViews(Qz_Image* image) {
  while (Node* node = image->views.lh_Head) {
    if (!node->ln_Succ) break;
    Qz_DisposeObject(reinterpret_cast<ViewNode*>(node)->view);
  }
  Qz_SetCurrentView(image, nullptr);
}
}  // namespace qz
