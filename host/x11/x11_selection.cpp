// The X11 host's CLIPBOARD selection (served while we own it, converted
// from its owner otherwise, large data in INCR pieces) and files dropped
// by the XDND protocol.
#include <X11/Xatom.h>

#include <cstring>

#include "host/x11/uri_list.h"
#include "host/x11/x11_backend.h"

namespace qz::host {
namespace {

const char* const kTextType = "text/plain;charset=utf-8";
constexpr std::size_t kMaxClipboardBytes = std::size_t{256} << 20;

}  // namespace

bool X11Backend::offerClipboard(ClipboardOffers offers) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return false;
    offered_ = std::move(offers);
  }
  post([this] {
    XSetSelectionOwner(dpy_, atom("CLIPBOARD"), win_, CurrentTime);
    const bool owner = XGetSelectionOwner(dpy_, atom("CLIPBOARD")) == win_;
    std::lock_guard<std::mutex> lock(mutex_);
    ownSelection_ = owner;
  });
  return true;
}

bool X11Backend::clipboard(const std::string& type, std::vector<uint8_t>* bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || onDisplayThread()) return false;
    if (ownSelection_) {
      auto it = offered_.find(type);
      if (it == offered_.end()) return false;
      *bytes = it->second;
      return true;
    }
  }
  return convertSelection(type == kTextType ? "UTF8_STRING" : type, bytes);
}

std::vector<std::string> X11Backend::clipboardTypes() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || onDisplayThread()) return {};
    if (ownSelection_) {
      std::vector<std::string> types;
      for (const auto& entry : offered_) types.push_back(entry.first);
      return types;
    }
  }
  std::vector<uint8_t> raw;
  if (!convertSelection("TARGETS", &raw)) return {};
  std::vector<std::string> types;
  // TARGETS arrives as 32-bit atoms, which Xlib hands over as longs.
  const std::size_t n = raw.size() / sizeof(long);
  std::vector<long> atoms(n);
  std::memcpy(atoms.data(), raw.data(), n * sizeof(long));
  std::vector<std::string> names = atomNames(atoms);
  for (const std::string& nm : names) types.push_back(nm == "UTF8_STRING" ? kTextType : nm);
  return types;
}

std::vector<std::string> X11Backend::atomNames(const std::vector<long>& atoms) {
  std::vector<std::string> names;
  runAndWait([&] {
    for (long a : atoms) {
      char* nm = XGetAtomName(dpy_, static_cast<Atom>(a));
      if (nm) {
        names.emplace_back(nm);
        XFree(nm);
      }
    }
  });
  return names;
}

// Asks the selection owner for one target and waits for the answer.
bool X11Backend::convertSelection(const std::string& target, std::vector<uint8_t>* bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (conversionPending_) return false;
  conversionPending_ = true;
  conversionDone_ = false;
  conversionOk_ = false;
  conversionBytes_.clear();
  lock.unlock();
  post([this, target] {
    incremental_ = false;  // a transfer still running belongs to an abandoned request
    XConvertSelection(dpy_, atom("CLIPBOARD"), atom(target.c_str()), atom("QZ_SELECTION"), win_, CurrentTime);
  });
  lock.lock();
  cv_.wait_for(lock, kX11RequestTimeout, [&] { return conversionDone_ || !running_; });
  const bool ok = conversionDone_ && conversionOk_;
  if (ok) *bytes = conversionBytes_;
  conversionPending_ = false;
  return ok;
}

void X11Backend::serveSelection(const XSelectionRequestEvent& req) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  reply.property = None;
  std::map<std::string, std::vector<uint8_t>> offered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    offered = offered_;
  }
  const Atom property = req.property != None ? req.property : req.target;
  if (req.target == atom("TARGETS")) {
    std::vector<Atom> targets = {atom("TARGETS")};
    for (const auto& entry : offered)
      targets.push_back(entry.first == kTextType ? atom("UTF8_STRING") : atom(entry.first.c_str()));
    XChangeProperty(dpy_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(targets.data()), static_cast<int>(targets.size()));
    reply.property = property;
  } else {
    char* nm = XGetAtomName(dpy_, req.target);
    std::string target = nm ? nm : "";
    if (nm) XFree(nm);
    if (target == "UTF8_STRING" || target == "STRING" || target == "TEXT") target = kTextType;
    auto it = offered.find(target);
    if (it != offered.end()) {
      XChangeProperty(dpy_, req.requestor, property, req.target, 8, PropModeReplace, it->second.data(),
                      static_cast<int>(it->second.size()));
      reply.property = property;
    }
  }
  XSendEvent(dpy_, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
}

// Reads and deletes a property; false when it is not there.
bool X11Backend::takeProperty(Atom property, Atom* type, std::vector<uint8_t>* bytes) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool ok = XGetWindowProperty(dpy_, win_, property, 0, 1 << 24, True, AnyPropertyType, type, &format,
                                     &count, &after, &data) == Success && data;
  if (ok) {
    const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    bytes->assign(data, data + count * unit);
  }
  if (data) XFree(data);
  return ok;
}

void X11Backend::finishConversion(std::vector<uint8_t> bytes, bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  conversionBytes_ = std::move(bytes);
  conversionOk_ = ok;
  conversionDone_ = true;
  cv_.notify_all();
}

void X11Backend::selectionArrived(const XSelectionEvent& ev) {
  std::vector<uint8_t> bytes;
  Atom type = None;
  if (ev.property == None || !takeProperty(ev.property, &type, &bytes)) {
    finishConversion({}, false);
    return;
  }
  if (type == atom("INCR")) {
    // Large data comes in pieces, each a new value of the property,
    // until an empty one; deleting the property asked for the first.
    incremental_ = true;
    incrementalBytes_.clear();
    return;
  }
  finishConversion(std::move(bytes), true);
}

void X11Backend::propertyChanged(const XPropertyEvent& ev) {
  if (!incremental_ || ev.state != PropertyNewValue || ev.atom != atom("QZ_SELECTION")) return;
  std::vector<uint8_t> piece;
  Atom type = None;
  if (!takeProperty(ev.atom, &type, &piece)) return;
  if (!piece.empty()) {
    if (incrementalBytes_.size() + piece.size() > kMaxClipboardBytes) {
      incremental_ = false;
      finishConversion({}, false);
      return;
    }
    incrementalBytes_.insert(incrementalBytes_.end(), piece.begin(), piece.end());
    return;
  }
  incremental_ = false;
  finishConversion(std::move(incrementalBytes_), true);
  incrementalBytes_.clear();
}

void X11Backend::sendToDndSource(const char* type, long l1, long l2) {
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.window = dndSource_;
  reply.xclient.message_type = atom(type);
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(win_);
  reply.xclient.data.l[1] = l1;
  reply.xclient.data.l[2] = 0;
  reply.xclient.data.l[3] = 0;
  reply.xclient.data.l[4] = 0;
  if (std::strcmp(type, "XdndStatus") == 0) reply.xclient.data.l[4] = l2;
  else reply.xclient.data.l[2] = l2;
  XSendEvent(dpy_, dndSource_, False, NoEventMask, &reply);
}

void X11Backend::dndMessage(const XClientMessageEvent& m) {
  const Atom type = m.message_type;
  const Atom uriList = atom("text/uri-list"), copy = atom("XdndActionCopy");
  if (type == atom("XdndEnter")) {
    dndSource_ = static_cast<::Window>(m.data.l[0]);
    dndAccept_ = false;
    std::vector<Atom> offered;
    if (m.data.l[1] & 1) {
      // More than three types: the source lists them in a property.
      Atom actual;
      int format;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy_, dndSource_, atom("XdndTypeList"), 0, 1024, False, XA_ATOM, &actual, &format,
                             &count, &after, &data) == Success && data && format == 32) {
        const long* v = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) offered.push_back(static_cast<Atom>(v[i]));
      }
      if (data) XFree(data);
    } else {
      for (int i = 2; i <= 4; ++i) offered.push_back(static_cast<Atom>(m.data.l[i]));
    }
    dndAccept_ = std::find(offered.begin(), offered.end(), uriList) != offered.end();
  } else if (type == atom("XdndPosition") && dndSource_) {
    sendToDndSource("XdndStatus", dndAccept_ ? 1 : 0, dndAccept_ ? static_cast<long>(copy) : 0);
  } else if (type == atom("XdndLeave")) {
    dndSource_ = 0;
  } else if (type == atom("XdndDrop") && dndSource_) {
    if (!dndAccept_) {
      sendToDndSource("XdndFinished", 0, 0);
      dndSource_ = 0;
      return;
    }
    XConvertSelection(dpy_, atom("XdndSelection"), uriList, atom("QZ_DROP"), win_,
                      static_cast<Time>(m.data.l[2]));
  }
}

void X11Backend::dropArrived(const XSelectionEvent& ev) {
  std::string list;
  if (ev.property != None) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, win_, ev.property, 0, 1 << 22, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && data && format == 8)
      list.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
  }
  const std::vector<std::string> paths = x11::pathsFromUriList(list);
  if (dndSource_) {
    sendToDndSource("XdndFinished", paths.empty() ? 0 : 1,
                    paths.empty() ? 0 : static_cast<long>(atom("XdndActionCopy")));
    dndSource_ = 0;
  }
  if (!paths.empty()) filesDropped(paths);
}

}  // namespace qz::host
