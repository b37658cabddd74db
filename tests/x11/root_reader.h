// Another X client's view of the screen: the display's depth, the root
// visual's masks and the raw pixels the server holds, read over a
// connection of its own (X11 headers stay out of tests that use the
// window layer, whose Window and Screen names they would hide).
#pragma once

#include <cstdint>

namespace qztest {

class RootReader {
 public:
  RootReader();  // connects to DISPLAY
  ~RootReader();
  RootReader(const RootReader&) = delete;
  RootReader& operator=(const RootReader&) = delete;
  bool ok() const { return display_ != nullptr; }

  int defaultDepth() const;
  // Whether the root's visual is true colour, and then its masks.
  bool trueColourRoot(uint32_t* red, uint32_t* green, uint32_t* blue) const;
  // The server's pixel value at a root position; 0xFFFFFFFF when unreadable.
  uint32_t pixel(int x, int y) const;

 private:
  void* display_ = nullptr;
};

}  // namespace qztest
