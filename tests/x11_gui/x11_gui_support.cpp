/*
 * Reads and drives toolkit windows under an X display for the GUI tests. Screen pixels come either
 * from the host backend's grabScreen, polled after Qz_HostFlush, or from ImageMagick, where import
 * writes the whole screen and convert turns it into a PPM that Screenshot parses. Every wait gives
 * up after kPatience. Anything a window's thread lays out or frees, such as its frame, its object
 * boxes and its button tree, is read inside runOnWindowThread, and only copies come back. settle
 * queues two barriers on the window's thread and waits for each, and clicks are sent through
 * xdotool at the middle of a screen box.
 */
#include "x11_gui/x11_gui_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "gadgets/qz_group.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "host/host_backend.h"
#include "objects/async_methods.h"
#include "objects/object_services.h"
#include "platform/exec.h"
#include "platform/windows.h"
#include "support/ui_harness.h"

namespace qztest::x11 {

namespace {

using Clock = std::chrono::steady_clock;
// The single time limit that every wait in this file uses.
constexpr auto kPatience = std::chrono::seconds(5);

// Walks the super chain of instances, so an object counts as a group when any layer of it belongs
// to the Group class, not only its outermost one.
bool isGroup(Qz_Object* o) {
  for (Qz_Object* instance = o; instance != nullptr; instance = instance->super) {
    if (instance->objectClass->classId == kGroupClassId) return true;
  }
  return false;
}

// Depth first, so buttons come out in tree order. A Button's first member is taken as its face,
// and the label is read from that face. A button whose face or label is null is dropped, and a
// Button's members are never walked. The place is left empty here and filled in by buttonsOf.
void collectButtons(Qz_Object* o, std::vector<LabelledButton>& out) {
  if (Qz_GetObjectClassID(o) == kButtonClassId) {
    auto* face = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupFirst));
    const char* label = face != nullptr ? reinterpret_cast<const char*>(Qz_DoMethod(face, kRootGetLabel)) : nullptr;
    if (label != nullptr) out.push_back({label, o, {}});
    return;
  }
  // Leaves that are not groups end this branch; only groups have members to step through with
  // kGroupFirst and kGroupNext.
  if (!isGroup(o)) return;
  for (auto* m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupFirst)); m != nullptr;
       m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupNext, m))) {
    collectButtons(m, out);
  }
}

// Runs a call on the window's thread and waits for it. The call writes a
// new ticket into a word that only such calls ever write.
bool barrier(Qz_Object* windowObject) {
  // passed is plain memory written by the window's thread through kRootPoke32 and read here
  // through atomic_ref. issued is atomic, so barriers from different threads get different
  // tickets.
  static uint32_t passed = 0;
  static std::atomic<uint32_t> issued{0};
  const uint32_t ticket = ++issued;
  // A zero return means the call was not queued, so there is nothing to wait for.
  if (Qz_DoAsyncMethod(windowObject, kRootPoke32, &passed, ticket) == 0) return false;
  const auto deadline = Clock::now() + kPatience;
  // Polls every 2 ms until the window's thread has written this call's ticket, and gives up after
  // 5 seconds.
  while (std::atomic_ref<uint32_t>(passed).load() != ticket) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

// Flushes the host's drawing and grabs one pixel every 10 ms, stopping at the first match. On
// timeout it returns the last value grabbed, so a failing comparison shows what the screen had. It
// returns 0xFFFFFFFF only when no grab ever filled px.
uint32_t shownPixel(int x, int y, uint32_t expected) {
  std::vector<uint32_t> px;
  const auto deadline = Clock::now() + kPatience;
  do {
    Qz_HostFlush();
    // px[0] is read only after grabScreen reports success, so it is never read from an empty
    // vector.
    if (qz::host::backend().grabScreen(x, y, 1, 1, &px) && px[0] == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < deadline);
  return px.empty() ? 0xFFFFFFFF : px[0];
}

// The test is strict and per channel: 0x5F5F5F is ink, while 0x605050 is not because its red is
// 0x60.
bool isInk(uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }

// Uses the same flush, grab and 10 ms poll as shownPixel, but counts dark pixels across the
// rectangle. Returns false at the deadline.
bool waitForInk(int x, int y, int w, int h, int atLeast) {
  std::vector<uint32_t> px;
  const auto deadline = Clock::now() + kPatience;
  do {
    Qz_HostFlush();
    if (qz::host::backend().grabScreen(x, y, w, h, &px) &&
        std::count_if(px.begin(), px.end(), isInk) >= atLeast) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < deadline);
  return false;
}

// Each round flushes, waits 60 ms and grabs. Two equal grabs in a row end the wait. A failed grab
// is cleared to empty, and an empty grab never counts as a match.
std::vector<uint32_t> steadyPixels(int x, int y, int w, int h) {
  std::vector<uint32_t> last, now;
  const auto deadline = Clock::now() + kPatience;
  do {
    Qz_HostFlush();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    if (!qz::host::backend().grabScreen(x, y, w, h, &now)) now.clear();
    if (!now.empty() && now == last) break;
    // The swap keeps the newest grab in last for the next comparison; now is overwritten by the
    // next grab.
    last.swap(now);
  } while (Clock::now() < deadline);
  return now.empty() ? last : now;
}

// All output is discarded; the result is std::system's status, which is 0 when xdotool succeeded.
int xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

// Moves and clicks in one xdotool run, so the click lands where the pointer was just moved.
bool clickAt(int x, int y) {
  return xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1") == 0;
}

namespace {

// Read on the window's thread.
Frame frameHere(Qz_Object* windowObject) {
  // Stays all zero when the object has no platform window.
  Frame f;
  if (const Window* w = Qz__PlatformWindowOf(windowObject)) {
    f.outer = {w->LeftEdge, w->TopEdge, w->Width, w->Height};
    f.borderLeft = w->BorderLeft;
    f.borderTop = w->BorderTop;
    f.borderRight = w->BorderRight;
    f.borderBottom = w->BorderBottom;
  }
  return f;
}

ScreenBox screenBoxHere(const Frame& frame, Qz_Object* object) {
  const Qz_LayoutBox b = UiHarness::box(object);
  // The layout box is taken relative to the window's outer top-left corner and offset by it to
  // give X screen positions.
  return {frame.outer.left + b.left, frame.outer.top + b.top, b.width, b.height};
}

}  // namespace

// Each round asks holds on the window's thread. The loop ends when the answer is true, when
// runOnWindowThread fails, or at the deadline, and it returns the last answer.
bool waitOnWindowThread(Qz_Object* windowObject, const std::function<bool()>& holds) {
  const auto deadline = Clock::now() + kPatience;
  bool held = false;
  while (runOnWindowThread(windowObject, [&] { held = holds(); }) && !held && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return held;
}

Frame frameOf(Qz_Object* windowObject) {
  Frame f;
  runOnWindowThread(windowObject, [&] { f = frameHere(windowObject); });
  return f;
}

ScreenBox screenBoxOf(Qz_Object* windowObject, Qz_Object* object) {
  ScreenBox box;
  // The frame and the box are read in one call, so no move by the window's thread can come between
  // the two reads.
  runOnWindowThread(windowObject, [&] { box = screenBoxHere(frameHere(windowObject), object); });
  return box;
}

// Whether the window is open and where the object lies are read together on the window's thread.
// The click then happens on the test thread, at the box as it was at that moment.
bool clickObject(Qz_Object* windowObject, Qz_Object* object) {
  if (windowObject == nullptr || object == nullptr) return false;
  bool open = false;
  ScreenBox box;
  runOnWindowThread(windowObject, [&] {
    open = Qz__PlatformWindowOf(windowObject) != nullptr;
    box = screenBoxHere(frameHere(windowObject), object);
  });
  return open && clickAt(box.middleX(), box.middleY());
}

void closeBoxPosition(const Frame& frame, int* x, int* y) {
  // The close box is a 14-pixel square 2 pixels in from the frame at the
  // caption's right end.
  *x = frame.outer.left + frame.outer.width - kFrameWidth - 2 - 7;
  *y = frame.outer.top + kFrameWidth + kCaptionHeight / 2;
}

// Only the place and size are filled; the borders stay zero, since the Frame overload reads only
// outer.
void closeBoxPosition(const Window* window, int* x, int* y) {
  Frame frame;
  frame.outer = {window->LeftEdge, window->TopEdge, window->Width, window->Height};
  closeBoxPosition(frame, x, y);
}

bool Screenshot::take(const std::string& path) {
  // Written and read back under a name of this process's own, then moved
  // into place: programs run side by side leave their pictures in the same
  // folder, and one must never read back another's file.
  const std::string own = path + "." + std::to_string(getpid()) + ".png";
  // readBack runs only when import exited with status 0.
  const bool read = std::system(("import -window root '" + own + "' 2>/dev/null").c_str()) == 0 && readBack(own);
  if (read && std::rename(own.c_str(), path.c_str()) == 0) return true;
  // Any failure, whether from import, the read back or the rename, removes the file under this
  // process's own name.
  std::remove(own.c_str());
  return false;
}

bool Screenshot::readBack(const std::string& path) {
  // convert writes the picture to the pipe as an 8-bit binary PPM (P6), whose header is parsed
  // next.
  FILE* p = popen(("convert '" + path + "' -depth 8 ppm:- 2>/dev/null").c_str(), "r");
  if (p == nullptr) return false;
  int maxValue = 0;
  // fscanf reads the magic, width, height and maximum value, and fgetc consumes the single
  // whitespace byte that ends a P6 header before the raster. Only a maximum of 255 is accepted.
  const bool header = std::fscanf(p, "P6 %d %d %d", &width, &height, &maxValue) == 3 && maxValue == 255 &&
                      std::fgetc(p) != EOF && width > 0 && height > 0;
  // When the header is bad the buffer is empty, so nothing is allocated from bad dimensions.
  std::vector<uint8_t> bytes(header ? static_cast<std::size_t>(width) * height * 3 : 0);
  const bool read = header && std::fread(bytes.data(), 1, bytes.size(), p) == bytes.size();
  pclose(p);
  if (!read) return false;
  pixels.resize(bytes.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Three bytes per pixel become 0x00RRGGBB; for example, the bytes 12 34 56 give 0x123456.
    pixels[i] = (uint32_t(bytes[i * 3]) << 16) | (uint32_t(bytes[i * 3 + 1]) << 8) | bytes[i * 3 + 2];
  }
  return true;
}

int Screenshot::count(int x, int y, int w, int h, uint32_t rgb) const {
  int n = 0;
  // The rectangle is clipped to the screenshot, so negative origins are allowed and any part
  // outside the screen counts nothing.
  for (int row = std::max(y, 0); row < std::min(y + h, height); ++row) {
    for (int col = std::max(x, 0); col < std::min(x + w, width); ++col) n += at(col, row) == rgb;
  }
  return n;
}

int Screenshot::countInk(int x, int y, int w, int h) const {
  int n = 0;
  // Uses the same clipping as count, so an off-screen part adds nothing.
  for (int row = std::max(y, 0); row < std::min(y + h, height); ++row) {
    for (int col = std::max(x, 0); col < std::min(x + w, width); ++col) n += isInk(at(col, row));
  }
  return n;
}

// Joins the name under QZ_SCREENSHOT_DIR with a slash; the name itself is not checked.
std::string screenshotPath(const char* name) { return std::string(QZ_SCREENSHOT_DIR) + "/" + name; }

std::vector<LabelledButton> buttonsOf(Qz_Object* windowObject) {
  std::vector<LabelledButton> out;
  // The tree walk and the placing happen in one window-thread call, so every box belongs to the
  // tree that was collected.
  runOnWindowThread(windowObject, [&] {
    collectButtons(windowObject, out);
    const Frame frame = frameHere(windowObject);
    for (LabelledButton& b : out) b.place = screenBoxHere(frame, b.button);
  });
  return out;
}

bool clickButton(const LabelledButton& button) { return clickAt(button.place.middleX(), button.place.middleY()); }

// Does a fresh walk on each call and returns the first match in tree order; returns null when no
// button has that label.
Qz_Object* buttonLabelled(Qz_Object* windowObject, const std::string& label) {
  for (const LabelledButton& b : buttonsOf(windowObject)) {
    if (b.label == label) return b.button;
  }
  return nullptr;
}

bool waitForButtonLabels(const std::vector<LabelledButton>& buttons) {
  for (const LabelledButton& b : buttons) {
    const ScreenBox& r = b.place;
    // Insets 3 pixels on every side to keep the button's frame out of the count, so only label ink
    // is counted. Stops at the first button that fails, and an empty list passes.
    if (!waitForInk(r.left + 3, r.top + 3, r.width - 6, r.height - 6, 10)) return false;
  }
  return true;
}

Window* waitForPlatformWindow(Qz_Object* windowObject) {
  const auto deadline = Clock::now() + kPatience;
  Window* window = nullptr;
  // Polls Qz__PlatformWindowOf every 5 ms from the calling thread.
  while ((window = Qz__PlatformWindowOf(windowObject)) == nullptr && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return window;
}

Qz_Object* waitForActiveWindow(const char* title) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    Window* active = Qz_GetActiveWindow();
    auto* owner = active != nullptr ? static_cast<Qz_Object*>(active->OwnerObject) : nullptr;
    // All three must hold: the owner is a Window object, its title matches, and its own platform
    // window is the active one. An owner with the same title whose platform window is not the
    // active one does not count.
    if (owner != nullptr && Qz_GetObjectClassID(owner) == kWindowClassId &&
        std::string(reinterpret_cast<const char*>(Qz_DoMethod(owner, kWindowGetTitle))) == title &&
        Qz__PlatformWindowOf(owner) == active) {
      return owner;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

bool settle(Qz_Object* windowObject) {
  // Input messages are handled after the queued calls of the same pass, so
  // the second call runs only after what the window had received was handled.
  return barrier(windowObject) && barrier(windowObject);
}

}  // namespace qztest::x11
