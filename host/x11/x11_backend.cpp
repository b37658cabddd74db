// The X11 host: the display thread, which owns the connection and the host
// window that holds the desktop, runs the requests of other threads, turns
// X events into window-layer input and shows the composed desktop (at most
// every 16 ms, and at every 100 ms window tick).
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/x11/x11_backend.h"
#include "host/x11/visual_choice.h"

namespace qz::host {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTickPeriod = std::chrono::milliseconds(100);
constexpr auto kPresentPeriod = std::chrono::milliseconds(16);
// Drawing threads note what they change without a lock of ours, so a note
// can be lost to a race; the whole desktop is shown again this often.
constexpr int kTicksPerFullPresent = 10;
constexpr long kDndVersion = 5;
constexpr long kHostWindowEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                   PointerMotionMask | StructureNotifyMask | ExposureMask | FocusChangeMask |
                                   LeaveWindowMask | PropertyChangeMask;

unsigned int cursorGlyph(int shape) {
  switch (shape) {
    case 1: return XC_fleur;
    case 2: return XC_watch;
    case 3: return XC_crosshair;
    case 4: return XC_xterm;
    case 5: case 6: return XC_sb_h_double_arrow;
    case 7: case 8: return XC_sb_v_double_arrow;
    case 9: case 12: return XC_bottom_right_corner;
    case 10: case 11: return XC_bottom_left_corner;
    default: return XC_left_ptr;
  }
}

}  // namespace

bool X11Backend::start(int* width, int* height) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    startDone_ = false;
    thread_ = std::thread([this] { run(); });
    cv_.wait(lock, [this] { return startDone_; });
    if (!startOk_) {
      lock.unlock();
      thread_.join();
      return false;
    }
    running_ = true;
  }
  *width = width_;
  *height = desktopHeight();
  return true;
}

void X11Backend::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    stopping_ = true;
  }
  wake();
  thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}

void X11Backend::presentLater() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    presentWanted_ = true;
  }
  wake();
}

void X11Backend::setTitle(const std::string& title) {
  post([this, title] { nameWindow(title); });
}

// The title is UTF-8: WM_NAME carries it in the encodings every window
// manager reads, _NET_WM_NAME as it is.
void X11Backend::nameWindow(const std::string& title) {
  char* list[] = {const_cast<char*>(title.c_str())};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(dpy_, list, 1, XStdICCTextStyle, &name) >= Success) {
    XSetWMName(dpy_, win_, &name);
    XFree(name.value);
  }
  XChangeProperty(dpy_, win_, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

void X11Backend::grabPointer(bool on) {
  post([this, on] {
    if (on)
      XGrabPointer(dpy_, win_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                   GrabModeAsync, None, None, CurrentTime);
    else
      XUngrabPointer(dpy_, CurrentTime);
  });
}

void X11Backend::raise() {
  post([this] {
    XRaiseWindow(dpy_, win_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win_;
    e.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  });
}

void X11Backend::setCursor(int shape) {
  post([this, shape] {
    auto it = cursors_.find(shape);
    if (it == cursors_.end()) it = cursors_.emplace(shape, XCreateFontCursor(dpy_, cursorGlyph(shape))).first;
    XDefineCursor(dpy_, win_, it->second);
  });
}

bool X11Backend::tabletPresent() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tabletDevice_ >= 0;
}

int X11Backend::displayBitsPerPixel() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bitsPerPixel_;
}

void X11Backend::wake() {
  const char c = 1;
  (void)!::write(wake_[1], &c, 1);
}

// Runs on the display thread at its next turn.
void X11Backend::post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    jobs_.push_back(std::move(job));
  }
  wake();
}

void X11Backend::runAndWait(std::function<void()> job) {
  if (onDisplayThread()) {
    job();
    return;
  }
  // Shared with the posted call, which outlives this frame when the wait
  // gives up before the display thread took it.
  struct Call {
    bool started = false, done = false, abandoned = false;
  };
  const auto call = std::make_shared<Call>();
  post([this, call, &job] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (call->abandoned) return;
      call->started = true;
    }
    job();
    std::lock_guard<std::mutex> lock(mutex_);
    call->done = true;
    cv_.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait_for(lock, kX11RequestTimeout, [&] { return call->done || !running_; });
  // A job not begun by now never runs: it reads and writes this frame and
  // the caller's, which go. One begun (a slow server's grab, say) is X
  // requests only and is waited for to its end: given up on, it went on
  // writing into what the caller had already freed.
  if (!call->started) call->abandoned = true;
  else cv_.wait(lock, [&] { return call->done; });
}

// Up to `count` 32-bit values of a window property; empty when it is absent.
std::vector<long> X11Backend::cardinals(Window w, const char* name, Atom type, long count) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(dpy_, w, atom(name), 0, count, False, type, &actual, &format, &n, &after, &data) ==
          Success &&
      data && format == 32 && actual == type) {
    const long* v = reinterpret_cast<const long*>(data);
    values.assign(v, v + n);
  }
  if (data) XFree(data);
  return values;
}

// Xlib cannot go on after the connection is lost (this handler must not
// return to it) and its default handler exits through the static
// destructors while our threads still run, which aborts. Say what happened,
// let what must not be cut off finish (the other threads' requests to the
// display no longer wait for it), and leave without the destructors.
int X11Backend::displayLost(Display*) {
  static const char kMessage[] = "Quillantrix: lost the connection to the X display.\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  if (X11Backend* self = instance_) {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->running_ = false;
    self->cv_.notify_all();
  }
  if (const DisplayLostHandler finish = displayLostHandler()) finish();
  _exit(1);
}

bool X11Backend::openDisplay() {
  instance_ = this;
  XSetIOErrorHandler(displayLost);
  dpy_ = XOpenDisplay(nullptr);
  if (!dpy_) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "Quillantrix: cannot open the X display \"%s\". Start it on a desktop, or set DISPLAY "
                 "(QZ_HOST=headless runs without one).\n",
                 name ? name : "");
    return false;
  }
  if (!chooseWindowVisual()) {
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    return false;
  }
  const int screen = DefaultScreen(dpy_);
  width_ = DisplayWidth(dpy_, screen);
  height_ = DisplayHeight(dpy_, screen);
  workArea();
  XSetWindowAttributes attrs{};
  // Black in every true-colour visual; the border and colour map must be
  // given for a visual that is not the root window's.
  attrs.background_pixel = 0;
  attrs.border_pixel = 0;
  attrs.colormap = colormap_;
  attrs.event_mask = kHostWindowEvents;
  win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, static_cast<unsigned>(width_),
                       static_cast<unsigned>(height_), 0, depth_, InputOutput, visual_,
                       CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attrs);
  XClassHint hint{const_cast<char*>("quillantrix"), const_cast<char*>("Quillantrix")};
  XSetClassHint(dpy_, win_, &hint);
  deleteAtom_ = atom("WM_DELETE_WINDOW");
  XSetWMProtocols(dpy_, win_, &deleteAtom_, 1);
  // Files dropped from file managers arrive by the XDND protocol.
  const Atom dndVersion = kDndVersion;
  XChangeProperty(dpy_, win_, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dndVersion), 1);
  nameWindow("Quillantrix");
  gc_ = XCreateGC(dpy_, win_, 0, nullptr);
  if (!makeImage()) {
    std::fprintf(stderr,
                 "Quillantrix: cannot draw on this X display: its %s pixels are stored in a way "
                 "Quillantrix does not know.\n",
                 x11::describeVisual(depth_, TrueColor).c_str());
    closeDisplay();
    return false;
  }
  selectTablet();
  textInput_.open(dpy_, win_);
  XSelectInput(dpy_, win_, kHostWindowEvents | textInput_.eventMask());
  XMapWindow(dpy_, win_);
  // Wait until the window is up, so the first picture is not lost.
  XEvent e;
  do XWindowEvent(dpy_, win_, StructureNotifyMask, &e);
  while (e.type != MapNotify);
  XSetInputFocus(dpy_, win_, RevertToPointerRoot, CurrentTime);
  XFlush(dpy_);
  return true;
}

// Our pictures are composed in true colour; a display whose default visual
// is colour-mapped may still offer a true-colour one, which the host window
// then uses with a colour map of its own. A display without any cannot show
// our pictures: say so, rather than draw garbage or crash.
bool X11Backend::chooseWindowVisual() {
  const int screen = DefaultScreen(dpy_);
  Visual* defaultVisual = DefaultVisual(dpy_, screen);
  XVisualInfo wanted{};
  wanted.screen = screen;
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(dpy_, VisualScreenMask, &wanted, &count);
  const XVisualInfo* chosen = x11::chooseVisual(visuals, count, XVisualIDFromVisual(defaultVisual));
  if (!chosen) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "Quillantrix: cannot draw on the X display \"%s\": it shows %s colour only, and Quillantrix "
                 "needs a true-colour display (15, 16, 24 or 32 bits per pixel). Start it on such a display, "
                 "or set the server to a true-colour depth.\n",
                 name ? name : "", x11::describeVisual(DefaultDepth(dpy_, screen), defaultVisual->c_class).c_str());
    if (visuals) XFree(visuals);
    return false;
  }
  visual_ = chosen->visual;
  depth_ = chosen->depth;
  if (visual_ == defaultVisual) {
    colormap_ = DefaultColormap(dpy_, screen);
  } else {
    colormap_ = XCreateColormap(dpy_, DefaultRootWindow(dpy_), visual_, AllocNone);
    ownColormap_ = true;
  }
  XFree(visuals);
  return true;
}

// Desktops with a panel report the area left for windows.
void X11Backend::workArea() {
  const std::vector<long> v = cardinals(DefaultRootWindow(dpy_), "_NET_WORKAREA", XA_CARDINAL, 4);
  if (v.size() == 4 && v[2] > 0 && v[3] > 0) {
    width_ = static_cast<int>(v[2]);
    height_ = static_cast<int>(v[3]);
  }
}

void X11Backend::run() {
  const bool ok = openDisplay();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    startOk_ = ok;
    startDone_ = true;
    if (ok) running_ = true;
    cv_.notify_all();
  }
  if (!ok) return;
  auto nextTick = Clock::now() + kTickPeriod;
  auto lastPresent = Clock::now() - kPresentPeriod;
  int ticks = 0;
  present();
  for (;;) {
    while (XPending(dpy_)) {
      XEvent e;
      XNextEvent(dpy_, &e);
      if (!textInput_.filter(e)) handle(e);
    }
    std::vector<std::function<void()>> jobs;
    bool wantPresent, stopping;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs.swap(jobs_);
      wantPresent = presentWanted_;
      stopping = stopping_;
    }
    for (auto& job : jobs) job();
    if (stopping) break;
    const auto now = Clock::now();
    if (now >= nextTick) {
      tick();
      nextTick = now + kTickPeriod;
      wantPresent = true;
      if (++ticks % kTicksPerFullPresent == 0) invalidateDesktop();
    }
    if (wantPresent && now - lastPresent >= kPresentPeriod) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        presentWanted_ = false;
      }
      present();
      lastPresent = now;
      wantPresent = false;
    }
    XFlush(dpy_);
    auto until = nextTick;
    if (wantPresent) until = std::min(until, lastPresent + kPresentPeriod);
    const int timeoutMs = static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (!XPending(dpy_)) ::poll(fds, 2, timeoutMs);
    char drainBuf[64];
    while (::read(wake_[0], drainBuf, sizeof(drainBuf)) > 0) {}
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    cv_.notify_all();
  }
  for (auto& c : cursors_) XFreeCursor(dpy_, c.second);
  closeDisplay();
}

void X11Backend::closeDisplay() {
  textInput_.close();
  freeImage();
  XFreeGC(dpy_, gc_);
  XDestroyWindow(dpy_, win_);
  if (ownColormap_) XFreeColormap(dpy_, colormap_);
  XCloseDisplay(dpy_);
  dpy_ = nullptr;
}

Backend* makeX11Backend() { return new X11Backend; }

}  // namespace qz::host
