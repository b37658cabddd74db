/*
 * Reads what a real X11 display shows on its root window. The constructor connects only when
 * DISPLAY is set, and the destructor closes only a connection it made. The query methods use
 * display_ without checking it, so they must only be called after a connection was opened.
 */
#include "root_reader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace qztest {
namespace {
Display* dpyOf(void* d) { return static_cast<Display*>(d); }
}  // namespace

RootReader::RootReader() {
  if (std::getenv("DISPLAY")) display_ = XOpenDisplay(nullptr);
}

RootReader::~RootReader() {
  if (display_) XCloseDisplay(dpyOf(display_));
}

int RootReader::defaultDepth() const {
  Display* dpy = dpyOf(display_);
  return DefaultDepth(dpy, DefaultScreen(dpy));
}

bool RootReader::trueColourRoot(uint32_t* red, uint32_t* green, uint32_t* blue) const {
  Display* dpy = dpyOf(display_);
  const Visual* v = DefaultVisual(dpy, DefaultScreen(dpy));
  // Masks are written only for a TrueColor default visual; for any other class the outputs are
  // left untouched and false comes back.
  if (v->c_class != TrueColor) return false;
  *red = static_cast<uint32_t>(v->red_mask);
  *green = static_cast<uint32_t>(v->green_mask);
  *blue = static_cast<uint32_t>(v->blue_mask);
  return true;
}

uint32_t RootReader::pixel(int x, int y) const {
  Display* dpy = dpyOf(display_);
  // A 1x1 image at x,y across all planes gives the one pixel. 0xFFFFFFFF is returned when no image
  // comes back, and the image is destroyed once its value is taken.
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xFFFFFFFFu;
  const auto value = static_cast<uint32_t>(XGetPixel(img, 0, 0));
  XDestroyImage(img);
  return value;
}

}  // namespace qztest
