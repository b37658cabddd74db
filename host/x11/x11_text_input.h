// What a key press types, as X translates it: through an input method (a
// server's, else Xlib's own with the locale's dead keys and compose
// sequences), in UTF-8 whatever locale the program was started in. Used on
// the display thread only.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace qz::x11 {

struct KeyText {
  KeySym keysym = NoSymbol;  // none for an input method's committed text
  std::string text;          // UTF-8, what the press typed; empty for a release
};

class TextInput {
 public:
  // Opens the input method for the window; the window's events are then to
  // be selected with eventMask(). Without any, lookups use XLookupString.
  void open(Display* dpy, ::Window window);
  void close();
  // The events the input method needs of the window, besides the caller's.
  long eventMask() const { return filterEvents_; }
  // Whether the input method took the event for itself (a dead key, a key
  // of a compose sequence or of text being composed).
  bool filter(XEvent& e);
  void focus(bool in);
  // What a key press typed, and its symbol; for a release only its symbol.
  KeyText lookup(XKeyEvent& ev, bool press);

 private:
  XIM im_ = nullptr;
  XIC ic_ = nullptr;
  long filterEvents_ = 0;
};

}  // namespace qz::x11
