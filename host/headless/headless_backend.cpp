// The headless host: the desktop lives in memory, input is injected, the
// clipboard is in-process, and the window timer ticks only when a test asks.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "host/headless/headless_host.h"
#include "host/host_backend.h"
#include "host/host_input.h"

namespace qz::host {
namespace {

// mutex_ guards the size, clipboard and the raise and grab state, and framebufferLock_ guards the
// framebuffer.
class HeadlessBackend final : public Backend {
 public:
  const char* name() const override { return "headless"; }

  bool start(int* width, int* height) override {
    // The framebuffer lock is taken first here as well, and the buffer takes the size setSize last
    // stored.
    std::lock_guard<std::mutex> fb(framebufferLock_);
    std::lock_guard<std::mutex> lock(mutex_);
    framebuffer_ = raster::PixelBuffer(width_, height_);
    *width = width_;
    *height = height_;
    return true;
  }
  void stop() override {}
  void presentLater() override {}
  void setTitle(const std::string&) override {}
  // No pointer to grab: the state is kept for tests to read.
  void grabPointer(bool on) override {
    std::lock_guard<std::mutex> lock(mutex_);
    grabbed_ = on;
  }
  void raise() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++raises_;
  }
  void setCursor(int) override {}

  bool offerClipboard(ClipboardOffers offers) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new owner replaces everything offered before, as on a display.
    clipboard_ = std::move(offers);
    return true;
  }
  bool clipboard(const std::string& type, std::vector<uint8_t>* bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Needs an exact type; a missing one leaves bytes untouched.
    auto it = clipboard_.find(type);
    if (it == clipboard_.end()) return false;
    *bytes = it->second;
    return true;
  }
  std::vector<std::string> clipboardTypes() override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> types;
    for (const auto& entry : clipboard_) types.push_back(entry.first);
    return types;
  }

  // The composed framebuffer is the whole screen, and no other program shows.
  bool grabScreenArea(GrabArea* screen, int* deskLeft, int* deskTop) override {
    int width = 0, height = 0;
    if (!desktopScreenSize(&width, &height)) return false;
    *screen = {0, 0, width, height};
    *deskLeft = *deskTop = 0;
    return true;
  }
  bool foreignActiveWindow(bool, GrabArea*) override { return false; }

  bool grabScreen(int x, int y, int width, int height, std::vector<uint32_t>* pixels) override {
    // Its own lock: composing takes the desk's lock, which the clipboard's callers may hold.
    std::lock_guard<std::mutex> lock(framebufferLock_);
    // Before start the framebuffer is empty.
    if (framebuffer_.width() == 0) return false;
    int screenW = 0, screenH = 0;
    desktopScreenSize(&screenW, &screenH);
    if (screenW > 0 && (screenW != framebuffer_.width() || screenH != framebuffer_.height())) {
      // The desktop was resized by a test: follow it.
      framebuffer_ = raster::PixelBuffer(screenW, screenH);
      // The new buffer is blank, so the whole desktop is marked to be redrawn.
      invalidateDesktop();
    }
    composeDesktop(framebuffer_);
    // A negative size gives no pixels, and pixels outside the framebuffer stay 0.
    pixels->assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), 0);
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col)
        if (framebuffer_.bounds().contains(x + col, y + row))
          (*pixels)[static_cast<std::size_t>(row) * width + col] = framebuffer_.at(x + col, y + row);
    return true;
  }

  bool tabletPresent() override { return false; }
  int displayBitsPerPixel() override { return bitsPerPixel_.load(); }

  void setSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each side is held to 1..32767 and is used by the next start.
    width_ = std::clamp(width, 1, 32767);
    height_ = std::clamp(height, 1, 32767);
  }
  void setBitsPerPixel(int bits) { bitsPerPixel_.store(bits); }
  int raises() {
    std::lock_guard<std::mutex> lock(mutex_);
    return raises_;
  }
  bool grabbed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return grabbed_;
  }

 private:
  std::mutex framebufferLock_;
  std::mutex mutex_;
  int width_ = 1024, height_ = 768;
  raster::PixelBuffer framebuffer_;
  std::map<std::string, std::vector<uint8_t>> clipboard_;
  int raises_ = 0;
  bool grabbed_ = false;
  std::atomic<int> bitsPerPixel_{32};  // the framebuffer's, unless a test sets another
};

HeadlessBackend& headless() {
  // Never deleted, so the reference stays valid for the rest of the run.
  static HeadlessBackend* b = new HeadlessBackend;
  return *b;
}

struct Probe {
  headless::IdleProbe probe;
  void* context;
};
std::mutex gProbeLock;
std::vector<Probe> gProbes;

bool probesIdle() {
  std::vector<Probe> probes;
  {
    std::lock_guard<std::mutex> lock(gProbeLock);
    // Probes run on a copy outside the lock, so a probe may add or remove probes, and the first
    // busy one ends the check.
    probes = gProbes;
  }
  for (const Probe& p : probes)
    if (!p.probe(p.context)) return false;
  return true;
}

}  // namespace

Backend* makeHeadlessBackend() { return &headless(); }

}  // namespace qz::host

namespace qz::headless {

void setDesktopSize(int width, int height) { host::headless().setSize(width, height); }
void setDisplayBitsPerPixel(int bits) { host::headless().setBitsPerPixel(bits); }

void moveTo(int x, int y) { host::pointerMoved(x, y); }

namespace {
void buttonAtPointer(host::Button button, bool down) {
  int x = 0, y = 0;
  host::lastPointerPosition(&x, &y);
  // Buttons act wherever the pointer last moved.
  host::buttonEvent(button, down, x, y);
}
}  // namespace

void press(host::Button button) { buttonAtPointer(button, true); }
void release(host::Button button) { buttonAtPointer(button, false); }

void click(int x, int y, host::Button button) {
  // Moving first makes the press and release land at x, y.
  moveTo(x, y);
  press(button);
  release(button);
}

void keyDown(uint16_t virtualKey, char32_t character) { host::keyEvent(virtualKey, character, true); }
void keyUp(uint16_t virtualKey) { host::keyEvent(virtualKey, 0, false); }

void typeKey(uint16_t virtualKey, char32_t character) {
  keyDown(virtualKey, character);
  keyUp(virtualKey);
}

void typeText(const std::string& text) {
  // Each byte of a multi-byte UTF-8 character goes out as its own key.
  for (unsigned char c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    uint16_t vk = 0;
    // A letter's key code is the uppercase letter, so 'a' sends 'A' while the character keeps its
    // case.
    if (c >= 'a' && c <= 'z') vk = static_cast<uint16_t>(c - 'a' + 'A');
    else if (upper || (c >= '0' && c <= '9') || c == ' ') vk = c;
    else if (c == '\n') vk = host::kVkReturn;
    else vk = 0xBA;  // some punctuation key; the character is what counts
    // Uppercase letters are wrapped in Shift down and up.
    if (upper) keyDown(host::kVkShift);
    typeKey(vk, c == '\n' ? U'\r' : static_cast<char32_t>(c));
    if (upper) keyUp(host::kVkShift);
  }
}

void tick() { host::tick(); }

bool settle(int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    // Polls each millisecond until no window port holds messages and every probe is idle. When the
    // deadline passes first it returns false, and a timeout of 0 still checks once.
    if (host::windowPortsEmpty() && host::probesIdle()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void addIdleProbe(IdleProbe probe, void* context) {
  std::lock_guard<std::mutex> lock(host::gProbeLock);
  host::gProbes.push_back({probe, context});
}

void removeIdleProbe(IdleProbe probe, void* context) {
  std::lock_guard<std::mutex> lock(host::gProbeLock);
  auto& v = host::gProbes;
  // Removes every entry with this probe and context; finding none does nothing.
  v.erase(std::remove_if(v.begin(), v.end(), [&](const host::Probe& p) { return p.probe == probe && p.context == context; }),
          v.end());
}

uint32_t screenPixel(int x, int y) {
  std::vector<uint32_t> px;
  // A failed grab also gives 0.
  return host::headless().grabScreen(x, y, 1, 1, &px) ? px[0] : 0;
}

std::vector<uint32_t> screenPixels(int x, int y, int width, int height) {
  std::vector<uint32_t> px;
  // Stays empty when the grab fails.
  host::headless().grabScreen(x, y, width, height, &px);
  return px;
}

std::vector<std::string> clipboardTypes() { return host::headless().clipboardTypes(); }

int raiseCount() { return host::headless().raises(); }
bool pointerGrabbed() { return host::headless().grabbed(); }

}  // namespace qz::headless
