// The ImageView instance record and what its modules share: the class
// (methods, zoom, change notices), its redraw, its document window, the
// scrolling and fitting of the picture in that window, and its input
// (pointer, keys and the brush outline under the pointer).
#pragma once

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "image/dirty_rows.h"
#include "image/qz_image.h"
#include "platform/graphics.h"

struct Qz_InputEvent;

namespace qz::view {

struct ViewNode {
  Node node;
  Qz_Object* view;
};

// What was drawn of the brush outline, in window (outer-frame) pixels, so
// that drawing it once more takes it away again.
struct BrushOutline {
  bool shown = false;
  int32_t centreX = 0, centreY = 0, radiusX = 0, radiusY = 0;
  bool cross = false;  // the clone mode's source point
  int32_t crossX = 0, crossY = 0, crossArmX = 0, crossArmY = 0;
  int32_t clipX0 = 0, clipY0 = 0, clipX1 = -1, clipY1 = -1;  // the view's box, inclusive
};

// The status line tells of no job done.
inline constexpr uint64_t kNoJobLine = UINT64_MAX;

struct Qz_ImageView {
  Qz_Object object;
  ViewNode node;  // in the image's view list while inViewList
  bool inViewList;
  Qz_Image* image;
  int32_t visibleX, visibleY, visibleWidth, visibleHeight;
  int32_t zoomWidth, zoomHeight;
  int32_t left, top;  // the view's position in its window
  Qz_Object* window;
  Qz_Object* viewport;  // the scrolled group the view sits in inside its window
  int32_t fitTries;     // rounds left to fit the window to its viewport after a zoom
  int32_t fitWidth, fitHeight;  // the outer size last asked for in fitting
  int32_t roomWidth, roomHeight;      // the screen's room for the picture, taken at the last zoom
  int32_t screenWidth, screenHeight;  // and the screen's size
  Qz_Object* thread;
  std::atomic<MsgPort*> port{nullptr};
  qz::DirtyRows dirty;
  RastPort rastPort;
  QzWord changeNotify;
  int32_t progressValue, progressTotal, progressShown;
  // The view was the last one of its document when its window was closed:
  // disposing the view disposes the document.
  int32_t ownsImage;
  // A thumbnail inside another gadget's window: not one of the document's
  // views, drawn through that window's drawing info.
  bool thumbnail = false;
  std::atomic<int32_t> dirtyFlag;
  int32_t windowClosed;
  // The cascade step its document window holds while it has one, else -1.
  int32_t cascadeStep = -1;
  // Where its document window goes when it took the place of another's
  // (takeWindowPlace), instead of the cascade step's place; that window's
  // inner size when it showed only part of its picture (else 0), and its
  // zoom, as its zoomed size of its picture's size.
  bool placeTaken = false;
  int32_t placeLeft = 0, placeTop = 0;
  int32_t placeWidth = 0, placeHeight = 0;
  int32_t takenZoomWidth = 0, takenZoomHeight = 0, takenImageWidth = 0, takenImageHeight = 0;
  QzWord closeNotify;
  // Set before the view is taken out of its window: the window's thread may
  // still hear the window take the keys or close after that, and leaves the
  // view alone then, as the view is being cleared on another thread.
  std::atomic<bool> leavingWindow{false};
  // The status line under the picture: a "Done." text page and a progress page.
  Qz_Object* status;
  Qz_Object* statusText;  // the text page's line
  Qz_Object* progressBar;
  // Lines the status line has shown: a label is read, not copied, so each
  // stays until the view goes.
  std::vector<std::unique_ptr<std::string>> statusLines;
  // The document's edit count when the status line last told of a job done
  // (a save); kNoJobLine when it tells of none.
  std::atomic<uint64_t> jobLineEdits{kNoJobLine};
  QzWord progressNotifies[3];
  // The redraw thread's progress, for callers that wait for it.
  std::mutex idleMutex;
  std::condition_variable idle;
  bool drawing;

  // Pointer state, kept by the input handler (the window's thread). The
  // outline is drawn and read only under the window's draw lock.
  BrushOutline outline;
  int32_t pointerX, pointerY;  // image coordinates of the last move
  int32_t mediaWidth, mediaHeight;
  char mediaName[kQzNameLength];
  bool pointerOverPicture;  // the window shows the tool's pointer
  QzWord pointerSent;       // the pointer last given to the window
};

inline Qz_ImageView* asView(Qz_Object* object) { return reinterpret_cast<Qz_ImageView*>(object); }

// The view's zoomed size and its place in its window: panels that follow
// its zoom read them from their own threads, without its window's lock.
inline void storeShared(int32_t& field, int32_t value) {
  std::atomic_ref<int32_t>(field).store(value, std::memory_order_relaxed);
}
inline int32_t loadShared(int32_t& field) { return std::atomic_ref<int32_t>(field).load(std::memory_order_relaxed); }

// Whether the object is an ImageView itself (not a subclass instance part).
bool isImageView(Qz_Object* object);

// Sets the zoomed size of the picture (each side at most eight times the
// image's); a document's own view tells the panels that show its zoom.
int32_t setZoomedSize(Qz_ImageView* view, int32_t width, int32_t height);

// ---- the redraw (image_view_redraw.cpp)

// Where a rectangle of the image goes: the rast port, the view's top left
// corner in it and the size of the part shown (the view's box in a window).
struct DrawTarget {
  RastPort* rp;
  int32_t left, top, width, height;
  // The part of the window the view shows through (inclusive), smaller than
  // its box while it scrolls inside a viewport.
  int32_t clipX0 = INT32_MIN, clipY0 = INT32_MIN, clipX1 = INT32_MAX, clipY1 = INT32_MAX;
};

// The box narrowed by every enclosing box: what of the view its window shows.
DrawTarget shownPart(RastPort* rp, const Qz_LayoutBox* box);
// Draws image rectangle x0..x1, y0..y1 (inclusive) of the view now.
void redrawView(Qz_Object* object, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The view's redraw thread: draws what change notices marked, when woken.
void redrawThreadEntry(QzWord argument);
void wakeRedrawThread(Qz_ImageView* view);
// Draws every marked rectangle on this thread.
void drawMarked(Qz_ImageView* view);
// Marks image rectangle x0..x1, y0..y1 for redrawing and has it drawn: by the
// redraw thread, or here when the view has none.
void redrawSoon(Qz_ImageView* view, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void requestFullRedraw(Qz_ImageView* view);

// ---- the document window (image_view_window.cpp)

// Opens the view's window, or brings it to the front when open; 0 on failure.
QzWord openViewWindow(Qz_ImageView* view);
// Takes the view out of its window and disposes the window.
void disposeViewWindow(Qz_ImageView* view);
// The view's window took the keys (its thread got to the activation): its
// picture becomes the current one, unless the current picture's window took
// them later.
void windowTookKeys(Qz_ImageView* view);
void setWindowTitle(Qz_ImageView* view);
// Where the document window goes, beside the panel and main windows.
std::pair<int32_t, int32_t> documentCorner(const Qz_ImageView* view);
// Before its window opens, the view takes the place of another view's
// window, which is to go (a picture read again from its file): its window
// opens where that one stands, at its size and zoom, and holds its cascade
// step.
void takeWindowPlace(Qz_ImageView* view, Qz_ImageView* from);
// The height the status line takes under the picture.
int32_t statusHeight(Qz_ImageView* view);
// That height, or the room kept for the status line before it has one.
int32_t reservedStatusHeight(Qz_ImageView* view);
// Runs a method of a status gadget on the window's thread, where gadgets draw.
void postToStatus(Qz_ImageView* view, Qz_Object* target, uint32_t method, QzWord value);
// Puts the line telling of a job done (a save, a print) in the status
// line's text page (on the window's thread), until the picture changes.
void showStatusLine(Qz_ImageView* view, std::string line);
// After a change of the picture: once it is edited past what the status
// line told of, the line goes back to "Done.".
void retireJobLine(Qz_ImageView* view);

// ---- fitting and scrolling the picture in its window (image_view_scrolling.cpp)

// The layout box is the zoomed size; the minimum is the part shown.
void measureView(Qz_ImageView* view);
// Brings the window to the shown part of the picture.
void resizeWindow(Qz_ImageView* view);
// Grows or shrinks the window, after a zoom, by what its viewport lacks or has.
void fitWindowToViewport(Qz_ImageView* view);
// The zoom at which the picture fits the screen, applied when `apply`.
QzWord fitToScreen(Qz_ImageView* view, bool apply);
// A view that took another's window place takes its zoom and window size
// too, before its window opens; false when it took none.
bool takeWindowLook(Qz_ImageView* view);
// Whether the view's window shows the whole of its zoomed picture (true
// outside a viewport).
bool showsWholePicture(Qz_ImageView* view);
// After a scroll only the strip uncovered is drawn; false when the view is
// not scrolled in a viewport.
bool requestStripRedraw(Qz_ImageView* view);
// A press on the view's box outside the part shown (under the scroll bars).
bool pressOutsideShownPart(Qz_ImageView* view, const Qz_InputEvent* e);
// Scrolls the picture in its viewport by a step of the arrow keys.
bool scrollByKey(Qz_ImageView* view, const Qz_InputEvent* e);

// Pointer and key messages over the view (Root 0x10050): 1 when consumed,
// 0 when not, 2 without an image or when its lock is refused.
QzWord handleInput(Qz_ImageView* view, QzWord message);
// Draws the outline as it was drawn (complement mode, so a second call
// takes it away); the caller holds the window's draw lock.
void drawOutline(RastPort* rp, const BrushOutline& outline);

}  // namespace qz::view
