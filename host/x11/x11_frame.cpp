// The X11 host's picture of the desktop: the menu strip and the desktop
// composed into one frame, shown through MIT-SHM where the server offers
// it, else with XPutImage.
#include <sys/ipc.h>
#include <sys/shm.h>

#include "host/x11/x11_backend.h"

namespace qz::host {

int X11Backend::ignoreXError(Display*, XErrorEvent*) {
  shmFailed_ = true;
  return 0;
}

void X11Backend::freeImage() {
  if (!image_) return;
  if (shm_.shmaddr) {
    XShmDetach(dpy_, &shm_);
    XSync(dpy_, False);
    shmdt(shm_.shmaddr);
    shm_ = {};
  }
  image_->data = nullptr;  // ours (or the shared segment's), not Xlib's
  XDestroyImage(image_);
  image_ = nullptr;
}

// A shared-memory image the server reads directly; false where the server
// cannot attach it (a display on another machine), so XPutImage is used.
bool X11Backend::makeSharedImage(Visual* visual, int depth) {
  if (!XShmQueryExtension(dpy_)) return false;
  image_ = XShmCreateImage(dpy_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_,
                           static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  if (!image_) return false;
  const std::size_t bytes = static_cast<std::size_t>(image_->bytes_per_line) * height_;
  shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* addr = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (addr == reinterpret_cast<void*>(-1)) {
    if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
    XDestroyImage(image_);
    image_ = nullptr;
    shm_ = {};
    return false;
  }
  shm_.shmaddr = image_->data = static_cast<char*>(addr);
  shm_.readOnly = False;
  shmFailed_ = false;
  XErrorHandler old = XSetErrorHandler(ignoreXError);
  XShmAttach(dpy_, &shm_);
  XSync(dpy_, False);
  XSetErrorHandler(old);
  shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides let go
  if (shmFailed_) {
    shmdt(shm_.shmaddr);
    shm_ = {};
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  frame_ = raster::PixelBuffer::wrap(reinterpret_cast<uint32_t*>(image_->data), width_, height_,
                                     image_->bytes_per_line / 4);
  splitFrame();
  return true;
}

void X11Backend::makeImage() {
  freeImage();
  const int screen = DefaultScreen(dpy_);
  Visual* visual = DefaultVisual(dpy_, screen);
  const int depth = DefaultDepth(dpy_, screen);
  if (makeSharedImage(visual, depth)) return;
  frame_ = raster::PixelBuffer(width_, height_);
  image_ = XCreateImage(dpy_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                        reinterpret_cast<char*>(frame_.pixels()), static_cast<unsigned>(width_),
                        static_cast<unsigned>(height_), 32, static_cast<int>(frame_.strideBytes()));
  splitFrame();
}

void X11Backend::splitFrame() {
  const int strip = std::min(strip_, height_);
  stripView_ = raster::PixelBuffer::wrap(frame_.pixels(), width_, strip, frame_.stridePixels());
  desktop_ = raster::PixelBuffer::wrap(frame_.pixels() + static_cast<std::size_t>(strip) * frame_.stridePixels(),
                                       width_, height_ - strip, frame_.stridePixels());
}

void X11Backend::putArea(int x, int y, int width, int height) {
  if (shm_.shmaddr) {
    XShmPutImage(dpy_, win_, gc_, image_, x, y, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                 False);
    // The next composition writes into the same memory: let the server finish reading first.
    XSync(dpy_, False);
  } else {
    XPutImage(dpy_, win_, gc_, image_, x, y, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }
}

void X11Backend::present() {
  // The strip appears with the first menu bar: the desktop moves down under it.
  if (menuStripHeight() != strip_) {
    strip_ = menuStripHeight();
    splitFrame();
    hostResized(width_, desktopHeight());
    invalidateDesktop();
  }
  const raster::IntRect s = strip_ > 0 ? composeMenuStrip(stripView_) : raster::IntRect{};
  const raster::IntRect r = composeDesktop(desktop_);
  if (s.empty() && r.empty()) return;
  if (!s.empty()) putArea(s.x0, s.y0, s.width(), s.height());
  if (!r.empty()) putArea(r.x0, r.y0 + strip_, r.width(), r.height());
  XFlush(dpy_);
}

}  // namespace qz::host
