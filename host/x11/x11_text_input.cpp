// Xlib reads the keyboard's text, dead keys and compose sequences in the
// character set of LC_CTYPE, which is "C" (ASCII) unless set: the input
// method opens in the user's locale when that is UTF-8 (its compose
// sequences are the user's), else in C.UTF-8. The program then keeps
// C.UTF-8, whose rules for ASCII are the C locale's, so nothing else changes
// with the user's language.
#include "host/x11/x11_text_input.h"

#include <X11/Xutil.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>

namespace qz::x11 {
namespace {

constexpr const char* kUtf8Locales[] = {"C.UTF-8", "C.utf8", "en_US.UTF-8"};

bool utf8Characters() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

bool useLocale(const char* name) { return std::setlocale(LC_CTYPE, name) && utf8Characters() && XSupportsLocale(); }

// The user's UTF-8 locale when asked for and there is one, else the first
// UTF-8 locale at hand; LC_CTYPE as it was when there is none.
void chooseUtf8Locale(bool usersFirst, const std::string& before) {
  if (usersFirst && useLocale("")) return;
  for (const char* name : kUtf8Locales)
    if (useLocale(name)) return;
  std::setlocale(LC_CTYPE, before.c_str());
}

// The style that leaves the window's drawing to us: the input method shows
// text being composed in a window of its own, or not at all.
XIMStyle plainStyle(XIM im) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles) return 0;
  XIMStyle chosen = 0;
  for (XIMStyle wanted : {XIMStyle{XIMPreeditNothing | XIMStatusNothing}, XIMStyle{XIMPreeditNone | XIMStatusNone}})
    for (unsigned short i = 0; i < styles->count_styles && !chosen; ++i)
      if (styles->supported_styles[i] == wanted) chosen = wanted;
  XFree(styles);
  return chosen;
}

}  // namespace

void TextInput::open(Display* dpy, ::Window window) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  chooseUtf8Locale(true, before);
  // XMODIFIERS names the input method server; when it is not running,
  // Xlib's own method still gives dead keys and compose sequences.
  XSetLocaleModifiers("");
  im_ = XOpenIM(dpy, nullptr, nullptr, nullptr);
  if (!im_ && XSetLocaleModifiers("@im=none")) im_ = XOpenIM(dpy, nullptr, nullptr, nullptr);
  if (im_) {
    // A server that goes away takes its contexts with it.
    XIMCallback destroyed{reinterpret_cast<XPointer>(this), [](XIM, XPointer self, XPointer) {
                            auto* input = reinterpret_cast<TextInput*>(self);
                            input->im_ = nullptr;
                            input->ic_ = nullptr;
                          }};
    XSetIMValues(im_, XNDestroyCallback, &destroyed, nullptr);
    if (const XIMStyle style = plainStyle(im_))
      ic_ = XCreateIC(im_, XNInputStyle, style, XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (ic_) {
      unsigned long events = 0;
      if (!XGetICValues(ic_, XNFilterEvents, &events, nullptr)) filterEvents_ = static_cast<long>(events);
      XSetICFocus(ic_);
    } else {
      XCloseIM(im_);
      im_ = nullptr;
    }
  }
  chooseUtf8Locale(false, before);
}

void TextInput::close() {
  if (ic_) XDestroyIC(ic_);
  if (im_) XCloseIM(im_);
  ic_ = nullptr;
  im_ = nullptr;
  filterEvents_ = 0;
}

bool TextInput::filter(XEvent& e) { return XFilterEvent(&e, None) == True; }

void TextInput::focus(bool in) {
  if (!ic_) return;
  if (in) XSetICFocus(ic_);
  else XUnsetICFocus(ic_);
}

KeyText TextInput::lookup(XKeyEvent& ev, bool press) {
  KeyText key;
  char buf[64];
  if (press && ic_) {
    Status status = 0;
    int n = Xutf8LookupString(ic_, &ev, buf, sizeof buf, &key.keysym, &status);
    if (status == XBufferOverflow) {
      key.text.resize(static_cast<std::size_t>(n));
      n = Xutf8LookupString(ic_, &ev, key.text.data(), n, &key.keysym, &status);
    } else {
      key.text.assign(buf, static_cast<std::size_t>(std::max(n, 0)));
    }
    if (status != XLookupChars && status != XLookupBoth) key.text.clear();
    else key.text.resize(static_cast<std::size_t>(std::max(n, 0)));
    if (status != XLookupKeySym && status != XLookupBoth) key.keysym = NoSymbol;
    return key;
  }
  const int n = XLookupString(&ev, buf, sizeof buf, &key.keysym, nullptr);
  // Its text is in the locale's character set: used only when that is UTF-8.
  if (press && n > 0 && utf8Characters()) key.text.assign(buf, static_cast<std::size_t>(n));
  return key;
}

}  // namespace qz::x11
