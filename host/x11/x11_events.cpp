// The X11 host's input: X events turned into window-layer input, and pen
// pressure read through XInput2.
#include <X11/extensions/XInput2.h>

#include "host/x11/x11_backend.h"
#include "host/x11/x11_keys.h"

namespace qz::host {
namespace {

uint32_t modifiersOf(unsigned int state) {
  uint32_t m = 0;
  if (state & ShiftMask) m |= kModShift;
  if (state & ControlMask) m |= kModControl;
  if (state & Mod1Mask) m |= kModAlt;
  return m;
}

}  // namespace

void X11Backend::selectTablet() {
  int opcode, event, error, major = 2, minor = 0;
  if (!XQueryExtension(dpy_, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(dpy_, &major, &minor) != Success)
    return;
  xiOpcode_ = opcode;
  const Atom pressure = atom("Abs Pressure");
  int n = 0;
  XIDeviceInfo* devices = XIQueryDevice(dpy_, XIAllDevices, &n);
  for (int i = 0; i < n && tabletDevice_ < 0; ++i) {
    if (devices[i].use != XISlavePointer) continue;
    for (int c = 0; c < devices[i].num_classes; ++c) {
      auto* v = reinterpret_cast<XIValuatorClassInfo*>(devices[i].classes[c]);
      if (v->type == XIValuatorClass && v->label == pressure && v->max > v->min) {
        tabletDevice_ = devices[i].deviceid;
        pressureValuator_ = v->number;
        setTabletAxis(true, static_cast<int32_t>(v->min), static_cast<int32_t>(v->max));
        break;
      }
    }
  }
  if (devices) XIFreeDeviceInfo(devices);
  if (tabletDevice_ < 0) return;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_Motion);
  XIEventMask mask{tabletDevice_, static_cast<int>(sizeof(bits)), bits};
  XISelectEvents(dpy_, win_, &mask, 1);
}

void X11Backend::tabletEvent(XGenericEventCookie* cookie) {
  if (cookie->evtype != XI_Motion) return;
  auto* ev = static_cast<XIDeviceEvent*>(cookie->data);
  if (ev->sourceid != tabletDevice_) return;
  double value = 0;
  const double* values = ev->valuators.values;
  for (int i = 0; i < ev->valuators.mask_len * 8; ++i) {
    if (!XIMaskIsSet(ev->valuators.mask, i)) continue;
    if (i == pressureValuator_) value = *values;
    ++values;
  }
  uint32_t buttons = 0;
  for (int b = 1; b < ev->buttons.mask_len * 8 && b < 32; ++b)
    if (XIMaskIsSet(ev->buttons.mask, b)) buttons |= 1u << (b - 1);
  tabletSample({0, buttons, static_cast<int32_t>(ev->event_x), static_cast<int32_t>(ev->event_y) - strip_,
                static_cast<uint32_t>(std::max(0.0, value))});
}

void X11Backend::keyEvent(XKeyEvent& ev, bool down) {
  setModifiers(modifiersOf(ev.state));
  // What the key types without Ctrl; the window layer makes Ctrl+letter itself.
  XKeyEvent plain = ev;
  plain.state &= ~ControlMask;
  const x11::KeyText key = textInput_.lookup(plain, down);
  const std::u32string typed = down ? x11::typedCharacters(key.keysym, key.text) : std::u32string();
  uint16_t vk = x11::virtualKeyForKey(XLookupKeysym(&ev, 0), XLookupKeysym(&ev, 1));
  // A key of no code of its own that types a character goes down and up as
  // a packet key. An input method's text comes without a key (keycode 0):
  // each of its characters is a packet key of its own.
  const bool realKey = ev.keycode > 0 && ev.keycode < packetKeys_.size();
  if (!vk && realKey) {
    if (down && !typed.empty()) packetKeys_.set(ev.keycode);
    if (packetKeys_.test(ev.keycode)) vk = x11::kVkPacket;
    if (!down) packetKeys_.reset(ev.keycode);
  }
  std::size_t next = 0;
  if (vk && realKey) qz::host::keyEvent(vk, typed.empty() ? 0 : typed[next++], down);
  for (; next < typed.size(); ++next) {
    qz::host::keyEvent(x11::kVkPacket, typed[next], true);
    qz::host::keyEvent(x11::kVkPacket, 0, false);
  }
}

void X11Backend::handle(XEvent& e) {
  switch (e.type) {
    case MotionNotify: {
      // Only the newest of a run of moves matters; later events keep their order.
      while (XPending(dpy_)) {
        XEvent next;
        XPeekEvent(dpy_, &next);
        if (next.type != MotionNotify) break;
        XNextEvent(dpy_, &e);
      }
      setModifiers(modifiersOf(e.xmotion.state));
      pointerMoved(e.xmotion.x, e.xmotion.y - strip_);
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      setModifiers(modifiersOf(e.xbutton.state));
      const unsigned b = e.xbutton.button;
      const Button button = b == 1 ? Button::Left : b == 2 ? Button::Middle : b == 3 ? Button::Right
                          : b == 4 ? Button::WheelUp : Button::WheelDown;
      if (b <= 5) buttonEvent(button, e.type == ButtonPress, e.xbutton.x, e.xbutton.y - strip_);
      break;
    }
    case KeyPress: keyEvent(e.xkey, true); break;
    case KeyRelease: {
      // Auto-repeat sends a release right before the next press: keep it a held key.
      if (XEventsQueued(dpy_, QueuedAfterReading)) {
        XEvent next;
        XPeekEvent(dpy_, &next);
        if (next.type == KeyPress && next.xkey.time == e.xkey.time && next.xkey.keycode == e.xkey.keycode) break;
      }
      keyEvent(e.xkey, false);
      break;
    }
    case LeaveNotify:
      if (e.xcrossing.mode == NotifyNormal) pointerLeftHost();
      break;
    case FocusIn: textInput_.focus(true); break;
    case FocusOut:
      textInput_.focus(false);
      pointerLeftHost();
      break;
    case MappingNotify:
      // The keyboard's symbols changed (another layout; a program typing a
      // letter the keyboard lacks binds it to a spare key for a moment):
      // Xlib reads them again at once.
      XRefreshKeyboardMapping(&e.xmapping);
      break;
    case ConfigureNotify:
      if (e.xconfigure.width != width_ || e.xconfigure.height != height_) {
        width_ = e.xconfigure.width;
        height_ = e.xconfigure.height;
        makeImage();
        hostResized(width_, desktopHeight());
      }
      break;
    case Expose:
      putArea(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
      break;
    case ClientMessage:
      if (e.xclient.message_type == atom("WM_PROTOCOLS") && static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_)
        closeRequested();
      else
        dndMessage(e.xclient);
      break;
    case SelectionRequest: serveSelection(e.xselectionrequest); break;
    case PropertyNotify: propertyChanged(e.xproperty); break;
    case SelectionNotify:
      if (e.xselection.property == atom("QZ_DROP") || e.xselection.selection == atom("XdndSelection"))
        dropArrived(e.xselection);
      else
        selectionArrived(e.xselection);
      break;
    case SelectionClear: {
      std::lock_guard<std::mutex> lock(mutex_);
      ownSelection_ = false;
      offered_.clear();
      break;
    }
    case GenericEvent:
      if (e.xcookie.extension == xiOpcode_ && XGetEventData(dpy_, &e.xcookie)) {
        tabletEvent(&e.xcookie);
        XFreeEventData(dpy_, &e.xcookie);
      }
      break;
    default: break;
  }
}

}  // namespace qz::host
