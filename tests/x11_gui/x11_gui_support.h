// Helpers for toolkit windows on the X11 host under a virtual display: read
// what the X screen shows, drive it with xdotool, take screenshots with
// ImageMagick and find a window's buttons through its objects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objects/qz_object.h"
#include "support/external_tools.h"
#include "support/ui_harness.h"

struct Window;

namespace qztest::x11 {

// The X screen's pixel (0x00RRGGBB) once it shows the expected value, or
// whatever it shows after 5 seconds.
uint32_t shownPixel(int x, int y, uint32_t expected);

// Whether a pixel is dark enough to be ink: every channel below 0x60.
bool isInk(uint32_t rgb);
// Waits (up to 5 seconds) until the X screen shows at least `atLeast` ink
// pixels inside the rectangle.
bool waitForInk(int x, int y, int w, int h, int atLeast);

// What the X screen shows in the rectangle once two grabs a little apart
// agree (drawing has reached it), or the last grab after 5 seconds.
std::vector<uint32_t> steadyPixels(int x, int y, int w, int h);

// Runs xdotool with the arguments; its exit status.
int xdotool(const std::string& args);

// Clicks the left button at an X screen position (the host window covers
// the screen from its top-left corner, so desktop and X positions agree).
bool clickAt(int x, int y);

// A window's thread lays out, moves, closes and frees what the calls below
// read; so they read it on that thread and wait for the answer, which is
// then the caller's own copy. (A read from the test thread races that
// thread's next change, such as the teardown after a click the X server
// passed on.)
// runOnWindowThread (support/ui_harness.h) runs any such read.
using qztest::runOnWindowThread;
// Waits (up to 5 seconds) until `holds`, asked on the window's thread, is
// true: what a click has done there. A settle does not wait for a click,
// which the host may not have read from the X server yet.
bool waitOnWindowThread(Qz_Object* windowObject, const std::function<bool()>& holds);

// A rectangle in X screen positions.
struct ScreenBox {
  int left = 0, top = 0, width = 0, height = 0;
  int middleX() const { return left + width / 2; }
  int middleY() const { return top + height / 2; }
};
// The platform window's place and borders; all zero while it has none.
struct Frame {
  ScreenBox outer;
  int borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
};
Frame frameOf(Qz_Object* windowObject);
// Where an object of the window's tree was placed on the X screen.
ScreenBox screenBoxOf(Qz_Object* windowObject, Qz_Object* object);
// Clicks the middle of an object of an open window.
bool clickObject(Qz_Object* windowObject, Qz_Object* object);
// Where a framed window's close box is, in X screen positions.
void closeBoxPosition(const Frame& frame, int* x, int* y);
void closeBoxPosition(const Window* window, int* x, int* y);

// A picture of the whole X screen, written by ImageMagick's import and read
// back through convert.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
  // Takes it into the file (PNG); false when either tool failed.
  bool take(const std::string& path);
  // Reads the picture file into `pixels`.
  bool readBack(const std::string& path);
  uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Pixels of exactly that colour inside the rectangle.
  int count(int x, int y, int w, int h, uint32_t rgb) const;
  // Pixels dark enough to be ink (text is smoothed, so few are pure black).
  int countInk(int x, int y, int w, int h) const;
};

// Where this test program leaves its screenshots for people to look at.
std::string screenshotPath(const char* name);

// An open Window object's buttons, in tree order, with the label of each
// face and its place on the X screen (a button without a face is left out).
struct LabelledButton {
  std::string label;
  Qz_Object* button;
  ScreenBox place;
};
std::vector<LabelledButton> buttonsOf(Qz_Object* windowObject);
Qz_Object* buttonLabelled(Qz_Object* windowObject, const std::string& label);
// Clicks the middle of the button.
bool clickButton(const LabelledButton& button);
// Waits (as waitForInk) until every button shows ink inside its frame: its
// label has reached the X screen.
bool waitForButtonLabels(const std::vector<LabelledButton>& buttons);

// Waits (up to 5 seconds) for the active window to be an open Window object
// with that title; NULL when none came.
Qz_Object* waitForActiveWindow(const char* title);
// Waits (up to 5 seconds) for a Window object just told to open to have its
// platform window; NULL when none came.
Window* waitForPlatformWindow(Qz_Object* windowObject);
// Waits until the window's event thread has handled everything queued so
// far, its drawing included.
bool settle(Qz_Object* windowObject);

}  // namespace qztest::x11
