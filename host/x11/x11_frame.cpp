// The X11 host's picture of the desktop: the menu strip and the desktop
// composed into one frame, shown through MIT-SHM where the server offers
// it, else with XPutImage, in the pixel layout of the display's visual.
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
  imageWords_.clear();
}

// A shared-memory image the server reads directly; false where the server
// cannot attach it (a display on another machine), so XPutImage is used.
bool X11Backend::makeSharedImage() {
  if (!XShmQueryExtension(dpy_)) return false;
  image_ = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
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
  return true;
}

// The image for the window's visual, shared with the server where it can
// be; false when its pixels are laid out in a way we cannot write.
bool X11Backend::makeImage() {
  freeImage();
  if (!makeSharedImage()) {
    image_ = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
    if (!image_) return false;
    imageWords_.assign((static_cast<std::size_t>(image_->bytes_per_line) * height_ + 3) / 4, 0u);
    image_->data = reinterpret_cast<char*>(imageWords_.data());
  }
  if (!adoptImageFormat()) {
    freeImage();
    return false;
  }
  splitFrame();
  return true;
}

// Where the image stores pixels as our frame does (32-bit 0x00RRGGBB in
// this machine's byte order) the frame is the image's own memory and the
// server reads what was composed; otherwise the frame is ours and each
// area shown is first turned into the image's layout.
bool X11Backend::adoptImageFormat() {
  format_ = x11::VisualFormat(static_cast<uint32_t>(image_->red_mask), static_cast<uint32_t>(image_->green_mask),
                              static_cast<uint32_t>(image_->blue_mask), image_->bits_per_pixel,
                              image_->byte_order == MSBFirst);
  if (!format_.valid()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bitsPerPixel_ = image_->bits_per_pixel;
  }
  converting_ = !format_.matchesFrame();
  if (converting_)
    frame_ = raster::PixelBuffer(width_, height_);
  else
    frame_ = raster::PixelBuffer::wrap(reinterpret_cast<uint32_t*>(image_->data), width_, height_,
                                       image_->bytes_per_line / 4);
  return true;
}

void X11Backend::splitFrame() {
  const int strip = std::min(strip_, height_);
  stripView_ = raster::PixelBuffer::wrap(frame_.pixels(), width_, strip, frame_.stridePixels());
  desktop_ = raster::PixelBuffer::wrap(frame_.pixels() + static_cast<std::size_t>(strip) * frame_.stridePixels(),
                                       width_, height_ - strip, frame_.stridePixels());
}

void X11Backend::convertArea(const raster::IntRect& area) {
  const int bytes = format_.bytesPerPixel();
  for (int y = area.y0; y < area.y1; ++y) {
    auto* out = reinterpret_cast<uint8_t*>(image_->data) + static_cast<std::size_t>(y) * image_->bytes_per_line +
                static_cast<std::size_t>(area.x0) * bytes;
    format_.packRow(frame_.row(y) + area.x0, area.width(), out);
  }
}

void X11Backend::putArea(int x, int y, int width, int height) {
  // An exposure may reach past an image not yet resized to the window.
  const raster::IntRect area = raster::IntRect{x, y, x + width, y + height}.intersect(frame_.bounds());
  if (!image_ || area.empty()) return;
  if (converting_) convertArea(area);
  const auto w = static_cast<unsigned>(area.width()), h = static_cast<unsigned>(area.height());
  if (shm_.shmaddr) {
    XShmPutImage(dpy_, win_, gc_, image_, area.x0, area.y0, area.x0, area.y0, w, h, False);
    // The next composition writes into the same memory: let the server finish reading first.
    XSync(dpy_, False);
  } else {
    XPutImage(dpy_, win_, gc_, image_, area.x0, area.y0, area.x0, area.y0, w, h);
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
