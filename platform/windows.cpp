// Window records, the one screen, stacking and the one way input messages are
// made. Opening and closing are synchronous: there is no thread per window,
// so a window is in the list, stacked and drawable when OpenWindowTagList
// returns, and gone (with everything queued on its port) when CloseWindow does.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/fonts/font.h"
#include "host/host_backend.h"
#include "host/host_input.h"
#include "platform/windows_internal.h"

namespace qz::win {

namespace {

// Reached through OpenLibrary("intuition.library"); nothing reads inside it.
struct IntuitionBlock {
  // windowList points at the desk's own list, which ensureStarted initialises before any window
  // can join it.
  List* windowList;
  Desk* desk;
} gIntuition;

// OpenScreenTagList holds it across host.start, and cleanup_graphics holds it across stop, so the
// back end is never started and stopped at the same time.
std::mutex gScreenOpenLock;  // serialises the first OpenScreenTagList

// The pointer message the calling thread handles, and where it was made.
thread_local Window* tHandledWindow = nullptr;
// Thread-local, so each thread reads back only the pointer it recorded itself.
thread_local int16_t tHandledX = 0, tHandledY = 0;
// Owns the text that Screen::Title points at; it has to outlive the tag string the caller passed
// in.
std::string gScreenTitle;
// Bits per pixel of the display, read from the host when the screen opens;
// 8 until then, so that nothing takes a display it has not seen for a deep one.
std::atomic<uint32_t> gDisplayBitsPerPixel{8};

// Pen 0 of the screen is set to this value, and every new window store is filled with pen 0.
constexpr uint32_t kFaceColour = 0x00C8D0D4;  // COLORREF of the 3D face
// Keeps outer sizes within the int16_t Width and Height fields.
constexpr int kMaxSide = 32767;

void ensureStarted() {
  static std::once_flag once;
  // call_once makes concurrent first callers wait until the list and the library base are both
  // set.
  std::call_once(once, [] {
    Desk& d = desk();
    NewList(&d.windowList);
    gIntuition.windowList = &d.windowList;
    gIntuition.desk = &d;
    Qz__SetIntuitionBase(reinterpret_cast<Library*>(&gIntuition));
    d.started = true;
  });
}

// Example: 0 becomes 1 and 40000 becomes 32767.
int clampSide(int v) { return std::clamp(v, 1, kMaxSide); }

// The band a window is stacked in: kind 64 above the main window's children,
// and every pop-up above both, whichever window it belongs to.
Band bandFor(uint32_t kind) {
  // The test for top level is exact, so it runs before the pop-up bit test. A kind of 0 (no owner
  // or no hook) lands in kBandChildren.
  if (kind == kWindowKindTopLevel) return kBandTopLevel;
  if (kind & kWindowKindPopUpChild) return kBandPopUps;
  return kBandChildren;
}

// The back of the stack is the top. A window goes above every window whose band is the same or
// lower, and below any of a higher band.
void insertInStack(Window* w) {
  Desk& d = desk();
  const Band band = hostOf(w)->band;
  auto it = d.stack.begin();
  while (it != d.stack.end() && hostOf(*it)->band <= band) ++it;
  d.stack.insert(it, w);
}

// Deletes the host part (its store and title) and the record. The message port is deleted
// separately by CloseWindow.
void freeWindow(Window* w) {
  delete hostOf(w);
  FreeVec(w);
}

}  // namespace

Desk& desk() {
  static Desk* d = new Desk;  // lives for the process: back-end threads may outlast main
  return *d;
}

WindowHost* hostOf(Window* w) { return w ? static_cast<WindowHost*>(w->HostContext) : nullptr; }

// Right and bottom are exclusive: left 10 and width 100 give x1 = 110.
IntRect boxOf(const Window* w) { return {w->LeftEdge, w->TopEdge, w->LeftEdge + w->Width, w->TopEdge + w->Height}; }

// The dirty area grows to the bounding box of both, so two far-apart rectangles dirty everything
// between them.
void markDirty(const IntRect& r) { desk().dirty = desk().dirty.unite(r); }

// Walks from the top, so the topmost window containing the point wins.
Window* windowAt(int x, int y) {
  Desk& d = desk();
  for (auto it = d.stack.rbegin(); it != d.stack.rend(); ++it)
    if (boxOf(*it).contains(x, y)) return *it;
  return nullptr;
}

// Goes to the top of its own band only, so a child never rises above a pop-up.
void bringToTop(Window* w) {
  Desk& d = desk();
  auto it = std::find(d.stack.begin(), d.stack.end(), w);
  if (it == d.stack.end()) return;
  d.stack.erase(it);
  insertInStack(w);
  markDirty(boxOf(w));
}

// Posts at once, with an empty refresh rectangle.
void postSimple(Window* w, uint32_t cls, uint16_t code, uint16_t qualifier) {
  Qz__PostInputMessage(w, cls, code, qualifier, 1, 0, 0, 0, 0);
}

uint16_t currentQualifier(bool withAlt) {
  Desk& d = desk();
  // Only the mouse-button bits survive from the stored value. The key bits are rebuilt from the
  // current modifiers and stored back, so a released key never lingers. Shift with the left button
  // down gives IEQUALIFIER_LEFTBUTTON | IEQUALIFIER_SHIFT.
  uint16_t q = d.qualifier & (IEQUALIFIER_LEFTBUTTON | IEQUALIFIER_RBUTTON);
  if (d.modifiers & host::kModShift) q |= IEQUALIFIER_SHIFT;
  if (d.modifiers & host::kModControl) q |= IEQUALIFIER_CONTROL;
  if (withAlt && (d.modifiers & host::kModAlt)) q |= IEQUALIFIER_ALT;
  d.qualifier = q;
  return q;
}

}  // namespace qz::win

using namespace qz::win;

QZ_EXTERN_C_BEGIN

void Qz_SetHandledPointer(Window* w, int16_t x, int16_t y) {
  // Only records the values; nothing here checks that w is still open.
  tHandledWindow = w;
  tHandledX = x;
  tHandledY = y;
}
Window* Qz_HandledPointerWindow(void) { return tHandledWindow; }
int16_t Qz_HandledPointerX(void) { return tHandledX; }
int16_t Qz_HandledPointerY(void) { return tHandledY; }

void Qz_SetWindowHooks(const QzWindowHooks* hooks) {
  ensureStarted();
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  // A null pointer resets every hook to its default.
  desk().hooks = hooks ? *hooks : QzWindowHooks{};
}

uint32_t init_graphics(void) {
  ensureStarted();
  // Creating the back end is the only effect; the result is always 1.
  qz::host::backend();
  return 1;
}

void cleanup_graphics(void) {
  Desk& d = desk();
  // Without ensureStarted there is nothing to stop.
  if (!d.started) return;
  std::lock_guard<std::mutex> open(gScreenOpenLock);
  bool hadScreen;
  {
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    // The desk lock is released before stop runs; the back end is stopped only if a screen was
    // opened.
    hadScreen = d.screen != nullptr;
  }
  if (hadScreen) qz::host::backend().stop();
}

Screen* OpenScreenTagList(NewScreen*, const TagItem* tags) {
  ensureStarted();
  Desk& d = desk();
  std::lock_guard<std::mutex> open(gScreenOpenLock);
  {
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    // There is one screen; later calls get it back and their tags are ignored.
    if (d.screen) return d.screen;
  }
  auto* s = static_cast<Screen*>(AllocVec(sizeof(Screen), MEMF_CLEAR));
  if (!s) return nullptr;
  qz::host::Backend& host = qz::host::backend();
  // The back end decides the face: the fixed one headless, so layouts are exact.
  qz::fonts::chooseDefaultFont(std::strcmp(host.name(), "headless") == 0 ? qz::fonts::FontChoice::Fixed
                                                                         : qz::fonts::FontChoice::Interface);
  int width = 0, height = 0;
  // On failure the screen block is freed and no screen is recorded, so a later call tries again.
  if (!host.start(&width, &height)) {
    FreeVec(s);
    return nullptr;
  }
  gDisplayBitsPerPixel.store(static_cast<uint32_t>(host.displayBitsPerPixel()));
  s->Starting = 1;
  s->LeftEdge = static_cast<int16_t>(GetTagData(SA_Left, 0, tags));
  s->TopEdge = static_cast<int16_t>(GetTagData(SA_Top, 0, tags));
  // The tags default to the host's size; either result is clamped to 1..kMaxSide.
  s->Width = static_cast<int16_t>(clampSide(static_cast<int32_t>(GetTagData(SA_Width, width, tags))));
  s->Height = static_cast<int16_t>(clampSide(static_cast<int32_t>(GetTagData(SA_Height, height, tags))));
  const char* title = reinterpret_cast<const char*>(GetTagData(SA_Title, 0, tags));
  gScreenTitle = title ? title : "Quillantrix";
  s->Title = gScreenTitle.c_str();
  // The first four pens are overwritten; pen 0 is the face colour that openWindowRecord fills new
  // windows with.
  s->Pens = Qz_GetScreenPens();
  s->Pens[0] = kFaceColour;
  s->Pens[1] = 0x000000;
  s->Pens[2] = 0xFFFFFF;
  s->Pens[3] = 0xFFB43C;
  host.setTitle(gScreenTitle);
  {
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    // The overlay and the dirty area use the host size, not the tagged Width and Height.
    d.overlay = std::make_unique<PixelBuffer>(width, height);
    Qz_AttachRastPort(&s->RastPort, d.overlay.get());
    // Starting is cleared and the screen published in the same locked step, so no other thread
    // sees a half-built screen.
    s->Starting = 0;
    d.screen = s;
    d.dirty = {0, 0, width, height};
  }
  host.presentLater();
  return s;
}

// The screen block is not freed: a closed screen stays listed once in closedScreens.
// openWindowRecord compares against d.screen, so a window aimed at it is refused. The result is
// always 1.
int32_t CloseScreen(Screen* screen) {
  if (!screen) return 1;
  Desk& d = desk();
  std::lock_guard<std::recursive_mutex> lock(d.lock);
  if (d.screen == screen) d.screen = nullptr;
  if (std::find(d.closedScreens.begin(), d.closedScreens.end(), screen) == d.closedScreens.end())
    d.closedScreens.push_back(screen);
  return 1;
}

// The name is ignored: this opens the one screen, or returns it if it is already open.
Screen* LockPubScreen(const char*) { return OpenScreenTagList(nullptr, nullptr); }

// A null screen gives 0 × 0; null outputs are skipped.
void Qz_GetScreenSize(const Screen* screen, int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  if (screen) {
    std::lock_guard<std::recursive_mutex> lock(desk().lock);
    w = screen->Width;
    h = screen->Height;
  }
  if (width) *width = w;
  if (height) *height = h;
}

QZ_EXTERN_C_END

namespace {

// The window made, stacked and drawable; whether it takes the keys is left to the caller.
Window* openWindowRecord(const TagItem* tags) {
  ensureStarted();
  Desk& d = desk();
  // The screen comes from WA_PubScreen first, then WA_CustomScreen, and otherwise the default
  // screen is opened.
  auto* screen = reinterpret_cast<Screen*>(GetTagData(WA_PubScreen, 0, tags));
  if (!screen) screen = reinterpret_cast<Screen*>(GetTagData(WA_CustomScreen, 0, tags));
  if (!screen) screen = OpenScreenTagList(nullptr, nullptr);
  if (!screen) return nullptr;

  void* owner = reinterpret_cast<void*>(GetTagData(WA_OwnerObject, 0, tags));
  QzWindowHooks hooks;
  {
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    // The hooks are copied under the lock and called without it, so windowKind may itself take the
    // lock.
    hooks = d.hooks;
  }
  const uint32_t kind = (owner && hooks.windowKind) ? hooks.windowKind(owner) : 0;

  // The record is built before the desk lock is taken; the screen is checked again once the lock
  // is held.
  auto* w = static_cast<Window*>(AllocVec(sizeof(Window), MEMF_CLEAR));
  if (!w) return nullptr;
  w->UserPort = CreateMsgPort();
  auto* host = new (std::nothrow) WindowHost;
  if (!w->UserPort || !host) {
    DeleteMsgPort(w->UserPort);
    delete host;
    FreeVec(w);
    return nullptr;
  }
  w->HostContext = host;
  w->Starting = 1;
  w->WScreen = screen;
  w->OwnerObject = owner;
  w->Flags = static_cast<uint32_t>(GetTagData(WA_Flags, 0, tags));
  w->IDCMPFlags = static_cast<uint32_t>(GetTagData(WA_IDCMP, 0, tags));
  const char* title = reinterpret_cast<const char*>(GetTagData(WA_Title, 0, tags));
  // The title is copied, so the caller's string need not outlive the call.
  host->title = title ? title : "";
  w->Title = host->title.c_str();
  host->kind = kind;
  host->handsKeysToFields = GetTagData(WA_HandsKeysToFields, 0, tags) != 0;

  const bool framed = !(w->Flags & WFLG_BORDERLESS);
  w->BorderLeft = w->BorderRight = w->BorderBottom = framed ? kFrameWidth : 0;
  w->BorderTop = framed ? kFrameWidth + kCaptionHeight : 0;
  // Both size tags give the size inside the frame; a stored inner size then
  // reopens at exactly the size it closed with.
  const int inner_w = static_cast<int32_t>(GetTagData(WA_InnerWidth, GetTagData(WA_Width, 0, tags), tags));
  const int inner_h = static_cast<int32_t>(GetTagData(WA_InnerHeight, GetTagData(WA_Height, 0, tags), tags));
  // The int16_t cast restores negative coordinates: -1, packed as 0x00000000FFFFFFFF, comes back
  // as -1.
  int left = static_cast<int16_t>(GetTagData(WA_Left, 0, tags));
  int top = static_cast<int16_t>(GetTagData(WA_Top, 0, tags));
  const int outerW = clampSide(inner_w + w->BorderLeft + w->BorderRight);
  const int outerH = clampSide(inner_h + w->BorderTop + w->BorderBottom);

  // Held until the function returns, through stacking and posting.
  std::lock_guard<std::recursive_mutex> lock(d.lock);
  if (d.screen != screen) {
    // The screen closed while this window was on its way: nothing to open on.
    DeleteMsgPort(w->UserPort);
    delete host;
    FreeVec(w);
    return nullptr;
  }
  host->band = bandFor(kind);
  if (kind == kWindowKindTopLevel) {
    // Example: screen width 800, outer width 300 and left 600 give left 500. A window wider than
    // the screen ends at left 0.
    if (left + outerW > screen->Width) left = screen->Width - outerW;
    if (top + outerH > screen->Height) top = screen->Height - outerH;
    left = std::max(left, 0);
    top = std::max(top, 0);
  }
  w->LeftEdge = static_cast<int16_t>(left);
  w->TopEdge = static_cast<int16_t>(top);
  w->Width = static_cast<int16_t>(outerW);
  w->Height = static_cast<int16_t>(outerH);
  // A window opening under the pointer (a pop-up) knows at once what it is over.
  Qz_SetWindowMouse(w, static_cast<int16_t>(d.pointerX - left), static_cast<int16_t>(d.pointerY - top));
  host->store = std::make_unique<PixelBuffer>(outerW, outerH);
  host->store->fill(qz::raster::rgbFromColorRef(screen->Pens[0]));
  Qz_AttachRastPort(&host->rastPort, host->store.get());
  host->layer.window = w;
  host->rastPort.Layer = &host->layer;
  host->rastPort.OwnerWindow = w;
  host->rastPort.HostWindow = w;
  w->RPort = &host->rastPort;
  // Records the borders of the latest framed window; borderless windows leave the record alone.
  if (framed) {
    d.lastBorders[0] = w->BorderLeft;
    d.lastBorders[1] = w->BorderTop;
    d.lastBorders[2] = w->BorderRight;
    d.lastBorders[3] = w->BorderBottom;
  }
  // The frame is drawn before the window is stacked, so the first compose shows it already framed.
  drawFrame(w);

  Forbid();
  insertInStack(w);
  markDirty(boxOf(w));
  // The first paint covers the client area.
  const int clientW = outerW - w->BorderLeft - w->BorderRight, clientH = outerH - w->BorderTop - w->BorderBottom;
  // Example: borders of 4 and a client width of 200 give RefreshLeft 4 and RefreshRight 205.
  Qz__PostInputMessage(w, IDCMP_REFRESHWINDOW, 0, currentQualifier(true), 1, w->BorderLeft, w->BorderTop,
                       static_cast<int16_t>(clientW + w->BorderLeft + 1),
                       static_cast<int16_t>(clientH + w->BorderTop + 1));
  // Joining the list and clearing Starting come last, under Forbid, after the first refresh is
  // queued.
  AddTail(&d.windowList, &w->Link);
  w->Starting = 0;
  Permit();
  return w;
}

}  // namespace

QZ_EXTERN_C_BEGIN

Window* OpenWindowTagList(NewWindow*, const TagItem* tags) {
  Window* w = openWindowRecord(tags);
  if (!w) return nullptr;
  // Keys are handed on after the record is complete and the desk lock has been released.
  passKeysOn(w, KeysTurn::Appeared);
  qz::host::backend().presentLater();
  return w;
}

void CloseWindow(Window* w) {
  if (!w) return;
  Desk& d = desk();
  bool releaseGrab = false, handOn = false;
  {
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    Forbid();
    // Starting is raised first; every reference from the desk (pointer, focus, capture, drag) is
    // cleared before the window leaves the stack and the list.
    w->Starting = 1;
    handOn = passKeysOn(w, KeysTurn::Closing);
    if (d.underMouse == w) d.underMouse = nullptr;
    if (d.focus == w) d.focus = nullptr;
    if (d.capture == w) {
      d.capture = nullptr;
      releaseGrab = true;
    }
    if (d.dragWindow == w) {
      d.drag = FrameDrag::None;
      d.dragWindow = nullptr;
      releaseGrab = true;
    }
    auto it = std::find(d.stack.begin(), d.stack.end(), w);
    if (it != d.stack.end()) d.stack.erase(it);
    markDirty(boxOf(w));
    if (w->Link.ln_Succ) Remove(&w->Link);
    destroyEdits(w);
    Permit();
  }
  // The host grab is released outside the desk lock.
  if (releaseGrab) qz::host::backend().grabPointer(false);
  DeleteMsgPort(w->UserPort);
  {
    // The compositor reads stores under the lock; this one is off the stack now.
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    freeWindow(w);
  }
  // Keys pass to another window only after the closed one is freed.
  if (handOn) passKeysOn(nullptr, KeysTurn::Closed);
  qz::host::backend().presentLater();
}

void ChangeWindowBox(Window* w, int16_t left, int16_t top, int16_t width, int16_t height) {
  if (!w) return;
  Desk& d = desk();
  {
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    const IntRect before = boxOf(w);
    // The window's own borders: a borderless pop-up must not grow by another window's frame.
    const int outerW = clampSide(width + w->BorderLeft + w->BorderRight);
    const int outerH = clampSide(height + w->BorderTop + w->BorderBottom);
    const bool sized = outerW != w->Width || outerH != w->Height;
    const bool moved = left != w->LeftEdge || top != w->TopEdge;
    // Nothing changed: no message is posted and nothing is presented.
    if (!sized && !moved) return;
    w->LeftEdge = left;
    w->TopEdge = top;
    if (sized) resizeStore(w, outerW, outerH);
    // Both the old box and the new one are dirtied: moving from (0,0,100,100) to (50,0,150,100)
    // dirties (0,0,150,100).
    markDirty(before.unite(boxOf(w)));
    Forbid();
    // IDCMP_NEWSIZE is posted for a move as well as for a resize.
    postSimple(w, IDCMP_NEWSIZE, 0, currentQualifier(true));
    Permit();
  }
  qz::host::backend().presentLater();
}

// The screen title argument is ignored.
void SetWindowTitles(Window* w, const char* windowTitle, const char*) {
  if (!w) return;
  {
    std::lock_guard<std::recursive_mutex> lock(desk().lock);
    WindowHost* host = hostOf(w);
    host->title = windowTitle ? windowTitle : "";
    w->Title = host->title.c_str();
    drawFrame(w);
    markDirty(boxOf(w));
  }
  qz::host::backend().presentLater();
}

int32_t WindowLimits(Window* w, int16_t minWidth, int16_t minHeight, int16_t maxWidth, int16_t maxHeight) {
  // The limits are only stored; a null window returns 0.
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  w->MinWidth = minWidth;
  w->MinHeight = minHeight;
  w->MaxWidth = maxWidth;
  w->MaxHeight = maxHeight;
  return 1;
}

// Every window is shown from the moment it opens; this brings one to the
// front, and it takes the keys if the one choice lets it.
void ActivateWindow(Window* w) {
  if (!w) return;
  passKeysOn(w, KeysTurn::BroughtForward);
  qz::host::backend().presentLater();
}

void WindowToFront(Window* w) {
  if (!w) return;
  {
    std::lock_guard<std::recursive_mutex> lock(desk().lock);
    // Raised only within its own band, and the window's box is redrawn.
    bringToTop(w);
  }
  qz::host::backend().presentLater();
}

Window* Qz_FindWindowUnderMouse(Window* w) {
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  // Turns the window-relative mouse into screen coordinates before searching the stack.
  return windowAt(w->LeftEdge + Qz_WindowMouseX(w), w->TopEdge + Qz_WindowMouseY(w));
}

void Qz_GrabMousePointer(Window* w) {
  if (!w) return;
  {
    std::lock_guard<std::recursive_mutex> lock(desk().lock);
    // capture is recorded before the host grabs, all outside the desk lock.
    desk().capture = w;
  }
  qz::host::backend().grabPointer(true);
}

void Qz_UngrabMousePointer(Window* w) {
  {
    std::lock_guard<std::recursive_mutex> lock(desk().lock);
    // Only the capturing window can release the grab. With w null and no capture, the host is
    // still told to release.
    if (desk().capture != w) return;
    desk().capture = nullptr;
  }
  qz::host::backend().grabPointer(false);
}

void Qz_FillHatchedRectangle(RastPort* rp, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (!rp || !rp->Target) return;
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  PixelBuffer& buf = *rp->Target;
  // The corners are inclusive and may come in either order: (5,5) and (2,3) give {2,3,6,6}.
  IntRect area{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
  area = area.intersect(buf.bounds());
  // The clip rectangle is used exactly as stored, with exclusive right and bottom.
  if (rp->ClipOn) area = area.intersect({rp->ClipX0, rp->ClipY0, rp->ClipX1, rp->ClipY1});
  if (area.empty()) return;
  const uint32_t fg = qz::raster::rgbFromColorRef(Qz_ResolvePen(rp->FgPen));
  const uint32_t bg = qz::raster::rgbFromColorRef(Qz_ResolvePen(rp->BgPen));
  // The brush is anchored at the buffer's origin, so neighbouring fills join up.
  for (int y = area.y0; y < area.y1; ++y) {
    uint32_t* row = buf.row(y);
    // Pixels where x + y is odd take the background pen; the rest take the foreground pen.
    for (int x = area.x0; x < area.x1; ++x) row[x] = ((x + y) & 1) ? bg : fg;
  }
  buf.addDirty(area);
}

void Qz_SetHostCursor(Window* w, int32_t shape) {
  if (!w) return;
  bool show;
  {
    std::lock_guard<std::recursive_mutex> lock(desk().lock);
    hostOf(w)->cursorShape = shape;
    w->Cursor = reinterpret_cast<void*>(static_cast<intptr_t>(shape));
    // The host cursor changes only if this window is under the pointer; otherwise the shape is
    // only stored.
    show = desk().underMouse == w;
  }
  if (show) qz::host::backend().setCursor(shape);
}

InputMessage* Qz__PostInputMessage(Window* w, uint32_t cls, uint16_t code, uint16_t qualifier, int32_t post,
                                   int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (!w || !w->UserPort) return nullptr;
  MsgPort* port = w->UserPort;
  // Each post removes the first queued message of its class, so at most one of each of these ever
  // waits on the port.
  if (cls == IDCMP_MOUSEMOVE || cls == IDCMP_CHANGEWINDOW || cls == IDCMP_NEWSIZE) {
    // Only the newest of these matters to the receiver.
    Forbid();
    for (Node* n = port->mp_MsgList.lh_Head; n->ln_Succ; n = n->ln_Succ) {
      auto* queued = reinterpret_cast<InputMessage*>(n);
      if (queued->Class == cls) {
        Remove(n);
        FreeVec(queued);
        break;
      }
    }
    Permit();
  }
  auto* msg = static_cast<InputMessage*>(AllocVec(sizeof(InputMessage), MEMF_CLEAR));
  if (!msg) return nullptr;
  msg->ExecMessage.mn_Length = sizeof(InputMessage);
  msg->Class = cls;
  msg->Code = code;
  msg->Qualifier = qualifier;
  msg->MouseX = Qz_WindowMouseX(w);
  msg->MouseY = Qz_WindowMouseY(w);
  if (cls == IDCMP_REFRESHWINDOW) {
    msg->RefreshLeft = left;
    msg->RefreshTop = top;
    msg->RefreshRight = right;
    msg->RefreshBottom = bottom;
    Forbid();
    // Every queued refresh is folded into the new one: (0,0,10,10) queued and (5,5,20,20) new give
    // (0,0,20,20).
    for (Node* n = port->mp_MsgList.lh_Head; n->ln_Succ;) {
      Node* next = n->ln_Succ;
      auto* queued = reinterpret_cast<InputMessage*>(n);
      if (queued->Class == IDCMP_REFRESHWINDOW) {
        msg->RefreshLeft = std::min(msg->RefreshLeft, queued->RefreshLeft);
        msg->RefreshTop = std::min(msg->RefreshTop, queued->RefreshTop);
        msg->RefreshRight = std::max(msg->RefreshRight, queued->RefreshRight);
        msg->RefreshBottom = std::max(msg->RefreshBottom, queued->RefreshBottom);
        Remove(n);
        FreeVec(queued);
      }
      n = next;
    }
    Permit();
  }
  // With post zero the message is returned unqueued and the caller owns it; nullptr means posted
  // or out of memory.
  if (!post) return msg;
  PutMsg(port, &msg->ExecMessage);
  return nullptr;
}

void Qz__PostMenuCommand(uint16_t id) {
  Desk& d = desk();
  Window* (*mainWindow)(void);
  {
    std::lock_guard<std::recursive_mutex> lock(d.lock);
    // The hook is read under the lock and called without it.
    mainWindow = d.hooks.mainWindow;
  }
  Window* target = mainWindow ? mainWindow() : nullptr;
  if (!target) return;
  std::lock_guard<std::recursive_mutex> lock(d.lock);
  Forbid();
  // Only a window still in the list may be posted to.
  if (std::find(d.stack.begin(), d.stack.end(), target) != d.stack.end())
    postSimple(target, IDCMP_MENUCOMMAND, id, currentQualifier(false));
  Permit();
}

void Qz_HostFlush(void) { qz::host::backend().presentLater(); }

// These expose the recursive desk lock; each lock needs an unlock on the same thread.
void Qz_LockHostCompose(void) { desk().lock.lock(); }
void Qz_UnlockHostCompose(void) { desk().lock.unlock(); }

Window* Qz_GetMouseWindow(void) {
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  return desk().underMouse;
}

uint16_t Qz_GetQualifier(void) {
  std::lock_guard<std::recursive_mutex> lock(desk().lock);
  return desk().qualifier;
}

// Stays 8 until a screen has opened.
uint32_t Qz_GetDisplayDepth(void) { return gDisplayBitsPerPixel.load(); }

QZ_EXTERN_C_END
