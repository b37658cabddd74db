// The X11 host reading the screen back: the whole display or the active
// window of another program, its pixels turned into 0x00RRGGBB whatever the
// display's depth.
#include <X11/Xatom.h>

#include "host/x11/x11_backend.h"

namespace qz::host {

bool X11Backend::grabScreenArea(GrabArea* screen, int* deskLeft, int* deskTop) {
  bool ok = false;
  runAndWait([&] {
    const Window root = DefaultRootWindow(dpy_);
    Window child = 0;
    ok = XTranslateCoordinates(dpy_, win_, root, 0, 0, deskLeft, deskTop, &child) != 0;
    *screen = {0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)), DisplayHeight(dpy_, DefaultScreen(dpy_))};
  });
  return ok;
}

// The window manager names the active window on the root; its frame
// widths come from the window itself.
bool X11Backend::foreignActiveWindow(bool clientOnly, GrabArea* area) {
  bool ok = false;
  runAndWait([&] {
    const Window root = DefaultRootWindow(dpy_);
    std::vector<long> active = cardinals(root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    if (active.empty() || active[0] == 0 || static_cast<Window>(active[0]) == win_) return;
    const Window target = static_cast<Window>(active[0]);
    XErrorHandler old = XSetErrorHandler(ignoreGoneWindow);  // it may close meanwhile
    XWindowAttributes attrs{};
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(dpy_, target, &attrs) && XTranslateCoordinates(dpy_, target, root, 0, 0, &x, &y, &child)) {
      *area = {x, y, attrs.width, attrs.height};
      const std::vector<long> frame = clientOnly ? std::vector<long>{} : cardinals(target, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
      if (frame.size() == 4) {  // left, right, top, bottom
        *area = {x - static_cast<int>(frame[0]), y - static_cast<int>(frame[2]),
                 attrs.width + static_cast<int>(frame[0] + frame[1]),
                 attrs.height + static_cast<int>(frame[2] + frame[3])};
      }
      ok = true;
    }
    XSync(dpy_, False);
    XSetErrorHandler(old);
  });
  return ok;
}

bool X11Backend::grabScreen(int x, int y, int width, int height, std::vector<uint32_t>* pixels) {
  bool ok = false;
  runAndWait([&] {
    XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) return;
    readRootPixels(img, width, height, pixels);
    XDestroyImage(img);
    // The root shows our window in the root's visual; where ours is another
    // (a colour-mapped display), its pixels are read from the window itself.
    if (visual_ != DefaultVisual(dpy_, DefaultScreen(dpy_))) readOwnWindowPixels(x, y, width, height, pixels);
    ok = true;
  });
  return ok;
}

// Pixels of the root's visual as 0x00RRGGBB: through the visual's masks
// where it is true colour, else through its colour map.
void X11Backend::readRootPixels(XImage* img, int width, int height, std::vector<uint32_t>* pixels) {
  const int screen = DefaultScreen(dpy_);
  pixels->assign(static_cast<std::size_t>(width) * height, 0u);
  if (DefaultVisual(dpy_, screen)->c_class == TrueColor) {
    const x11::VisualFormat root(static_cast<uint32_t>(img->red_mask), static_cast<uint32_t>(img->green_mask),
                                 static_cast<uint32_t>(img->blue_mask), img->bits_per_pixel,
                                 img->byte_order == MSBFirst);
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col)
        (*pixels)[static_cast<std::size_t>(row) * width + col] =
            root.unpack(static_cast<uint32_t>(XGetPixel(img, col, row)));
    return;
  }
  std::map<unsigned long, uint32_t> colours;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) colours.emplace(XGetPixel(img, col, row), 0u);
  std::vector<XColor> query;
  for (const auto& entry : colours) query.push_back(XColor{entry.first, 0, 0, 0, DoRed | DoGreen | DoBlue, 0});
  XQueryColors(dpy_, DefaultColormap(dpy_, screen), query.data(), static_cast<int>(query.size()));
  for (const XColor& c : query)
    colours[c.pixel] = static_cast<uint32_t>(c.red >> 8) << 16 | static_cast<uint32_t>(c.green >> 8) << 8 |
                       static_cast<uint32_t>(c.blue >> 8);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      (*pixels)[static_cast<std::size_t>(row) * width + col] = colours[XGetPixel(img, col, row)];
}

// The part of the grab that our window covers, read from the window in its
// own visual. Another window over ours is not seen there.
void X11Backend::readOwnWindowPixels(int x, int y, int width, int height, std::vector<uint32_t>* pixels) {
  int left = 0, top = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &left, &top, &child)) return;
  const raster::IntRect grab{x, y, x + width, y + height};
  const raster::IntRect ours = grab.intersect({left, top, left + width_, top + height_});
  if (ours.empty()) return;
  XImage* img = XGetImage(dpy_, win_, ours.x0 - left, ours.y0 - top, static_cast<unsigned>(ours.width()),
                          static_cast<unsigned>(ours.height()), AllPlanes, ZPixmap);
  if (!img) return;
  for (int row = 0; row < ours.height(); ++row)
    for (int col = 0; col < ours.width(); ++col)
      (*pixels)[static_cast<std::size_t>(ours.y0 - y + row) * width + (ours.x0 - x + col)] =
          format_.unpack(static_cast<uint32_t>(XGetPixel(img, col, row)));
  XDestroyImage(img);
}

}  // namespace qz::host
