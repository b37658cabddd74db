// The X11 host's back end. One thread owns the display connection and the
// host window; other threads reach it only through requests and a wake
// pipe. Its work lies in five files: x11_backend.cpp the display thread and
// the host window; x11_frame.cpp showing the composed desktop; x11_grab.cpp
// reading the screen back; x11_events.cpp input and pen pressure (what a
// key types comes from x11_text_input.cpp); x11_selection.cpp the clipboard
// and dropped files. Only host/x11 includes this header.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host_backend.h"
#include "host/host_input.h"
#include "host/x11/visual_format.h"
#include "host/x11/x11_text_input.h"

namespace qz::host {

// How long a request of another thread waits for the display thread.
inline constexpr auto kX11RequestTimeout = std::chrono::milliseconds(1500);

class X11Backend final : public Backend {
 public:
  const char* name() const override { return "x11"; }
  bool start(int* width, int* height) override;
  void stop() override;
  void presentLater() override;
  bool keepsMenuStrip() const override { return true; }
  void setTitle(const std::string& title) override;
  void grabPointer(bool on) override;
  void raise() override;
  void setCursor(int shape) override;
  bool offerClipboard(ClipboardOffers offers) override;
  bool clipboard(const std::string& type, std::vector<uint8_t>* bytes) override;
  std::vector<std::string> clipboardTypes() override;
  bool grabScreenArea(GrabArea* screen, int* deskLeft, int* deskTop) override;
  bool foreignActiveWindow(bool clientOnly, GrabArea* area) override;
  bool grabScreen(int x, int y, int width, int height, std::vector<uint32_t>* pixels) override;
  bool tabletPresent() override;
  int displayBitsPerPixel() override;

 private:
  // The display thread and the host window.
  bool onDisplayThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  void wake();
  void post(std::function<void()> job);
  void runAndWait(std::function<void()> job);
  Atom atom(const char* n) { return XInternAtom(dpy_, n, False); }
  std::vector<long> cardinals(Window w, const char* name, Atom type, long count);
  static int displayLost(Display*);
  static inline X11Backend* instance_ = nullptr;  // whose connection displayLost handles
  static int ignoreGoneWindow(Display*, XErrorEvent*) { return 0; }
  bool openDisplay();
  bool chooseWindowVisual();
  void closeDisplay();
  void workArea();
  void nameWindow(const std::string& title);
  void run();

  // Showing the desktop.
  static int ignoreXError(Display*, XErrorEvent*);
  void freeImage();
  bool makeSharedImage();
  bool makeImage();
  bool adoptImageFormat();
  // The menu strip takes the top rows of the host window; the desktop lies below it.
  int desktopHeight() const { return std::max(1, height_ - strip_); }
  void splitFrame();
  void convertArea(const raster::IntRect& area);
  void putArea(int x, int y, int width, int height);
  void present();

  // Input.
  void selectTablet();
  void tabletEvent(XGenericEventCookie* cookie);
  void keyEvent(XKeyEvent& ev, bool down);
  void handle(XEvent& e);

  // Reading the screen back.
  void readRootPixels(XImage* img, int width, int height, std::vector<uint32_t>* pixels);
  void readOwnWindowPixels(int x, int y, int width, int height, std::vector<uint32_t>* pixels);

  // The clipboard and dropped files.
  std::vector<std::string> atomNames(const std::vector<long>& atoms);
  bool convertSelection(const std::string& target, std::vector<uint8_t>* bytes);
  void serveSelection(const XSelectionRequestEvent& req);
  bool takeProperty(Atom property, Atom* type, std::vector<uint8_t>* bytes);
  void finishConversion(std::vector<uint8_t> bytes, bool ok);
  void selectionArrived(const XSelectionEvent& ev);
  void propertyChanged(const XPropertyEvent& ev);
  void sendToDndSource(const char* type, long l1, long l2);
  void dndMessage(const XClientMessageEvent& m);
  void dropArrived(const XSelectionEvent& ev);

  std::mutex mutex_;
  std::condition_variable cv_;
  std::thread thread_;
  int wake_[2] = {-1, -1};
  bool running_ = false, startDone_ = false, startOk_ = false, stopping_ = false, presentWanted_ = false;
  std::vector<std::function<void()>> jobs_;

  Display* dpy_ = nullptr;
  ::Window win_ = 0;
  GC gc_ = nullptr;
  // The visual the host window draws with, and its colour map: the
  // screen's default unless that is not true colour.
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Colormap colormap_ = 0;
  bool ownColormap_ = false;
  int bitsPerPixel_ = 0;  // of the visual's pixels; set before start() returns
  XImage* image_ = nullptr;
  // The image's pixel layout; where it is not the frame's (converting_),
  // the frame is our own memory and each area is turned into the image's
  // layout as it is shown.
  x11::VisualFormat format_;
  bool converting_ = false;
  std::vector<uint32_t> imageWords_;  // the image's memory without MIT-SHM
  XShmSegmentInfo shm_{};
  static inline bool shmFailed_ = false;  // set by the error handler during an attach
  Atom deleteAtom_ = 0;
  int width_ = 0, height_ = 0;
  raster::PixelBuffer frame_;
  raster::PixelBuffer stripView_, desktop_;  // views of frame_
  int strip_ = 0;                            // rows the menu strip takes (display thread)
  std::map<int, Cursor> cursors_;

  std::map<std::string, std::vector<uint8_t>> offered_;
  bool ownSelection_ = false;
  bool conversionPending_ = false, conversionDone_ = false, conversionOk_ = false;
  std::vector<uint8_t> conversionBytes_;
  bool incremental_ = false;
  std::vector<uint8_t> incrementalBytes_;

  ::Window dndSource_ = 0;
  bool dndAccept_ = false;

  x11::TextInput textInput_;
  // Keys down that type a character without a virtual-key code of their own.
  std::bitset<256> packetKeys_;

  int xiOpcode_ = -1;
  int tabletDevice_ = -1;
  int pressureValuator_ = -1;
};

}  // namespace qz::host
