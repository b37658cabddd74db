// Pen-tablet samples to mouse messages with pressure. The host queues raw
// samples (desktop position, buttons, pressure); each tablet-capable mouse
// message takes what has queued since the last one.
#include "platform/tablet.h"

#include <algorithm>
#include <deque>

#include "host/host_backend.h"
#include "host/host_input.h"
#include "platform/windows_internal.h"

namespace qz::tablet {
namespace {

// The queue never holds more than this; tabletSample drops the oldest sample to make room.
constexpr std::size_t kQueueSamples = 32;

// present is false when the host has no tablet. haveLast and the last* fields remember the sample
// last posted, across batches, so that repeats can be skipped.
struct State {
  bool present = false;
  Axis axis;
  std::deque<host::TabletSample> queue;
  bool haveLast = false;
  int32_t lastX = 0, lastY = 0;
  uint32_t lastPressure = 0, lastButtons = 0;
};

// Guarded by the desk lock, like the rest of the input logic.
State& state() {
  static State s;
  return s;
}

// a * b / c rounded to nearest, halves away from zero.
int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
  // Example: a * b = -7 with c = 2 gives (-7 - 1) / 2 = -4, so -3.5 rounds away from zero; with c
  // = 3 the half added is 1.
  const int64_t p = a * b;
  const int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return q;
}

// The tablet message: the input message, its tablet block and a two-item tag list in one block.
struct TabletMessage {
  InputMessage message;
  QzTabletData tablet;
  TagItem tags[2];
};

}  // namespace

uint32_t scalePressure(const Axis& axis, uint32_t buttons, uint32_t raw) {
  // A pressButton of 32 or more never counts as pressed, and this also keeps the shift within the
  // 32 bits of buttons.
  const bool pressed = axis.pressButton < 32 && (buttons & (1u << axis.pressButton));
  const int64_t base = pressed ? axis.pressMark : axis.minimum;
  const int64_t range = static_cast<int64_t>(axis.maximum) - base;
  // A device reporting no range has only "touching" and "not touching".
  if (range <= 0) return pressed ? 255 : 0;
  // Example: minimum 0, maximum 1023, not pressed, raw 512 gives mulDiv(512, 255, 1023) = 128. Raw
  // values below base clamp to 0.
  return static_cast<uint32_t>(std::clamp<int64_t>(mulDiv(static_cast<int64_t>(raw) - base, 255, range), 0, 255));
}

}  // namespace qz::tablet

namespace qz::win {

bool tabletActive() { return tablet::state().present; }

void postTabletPackets(Window* w, uint32_t cls, uint16_t code, uint16_t qualifier) {
  tablet::State& s = tablet::state();
  // With nothing queued, the mouse message is posted without a tablet block.
  if (s.queue.empty()) {
    postSimple(w, cls, code, qualifier);
    return;
  }
  // Swapping leaves the state's queue empty, so the next mouse message takes only samples that
  // arrive after this one.
  std::deque<host::TabletSample> batch;
  batch.swap(s.queue);
  for (const host::TabletSample& p : batch) {
    // A sample with no buttons down is skipped.
    if (p.buttons == 0) continue;  // hovering
    // x and y are used only to drop repeats; the message itself carries the window's mouse
    // position, not the sample's.
    const int32_t x = p.x - w->LeftEdge, y = p.y - w->TopEdge;
    const uint32_t pressure = tablet::scalePressure(s.axis, p.buttons, p.pressure);
    if (s.haveLast && x == s.lastX && y == s.lastY && pressure == s.lastPressure) continue;
    s.haveLast = true;
    s.lastX = x;
    s.lastY = y;
    s.lastPressure = pressure;
    s.lastButtons = p.buttons;
    Forbid();
    // Each posted move replaces one queued move, so the port keeps only the newest pointer move.
    if (cls == IDCMP_MOUSEMOVE) {
      for (Node* n = w->UserPort->mp_MsgList.lh_Head; n->ln_Succ; n = n->ln_Succ) {
        auto* queued = reinterpret_cast<InputMessage*>(n);
        if (queued->Class == IDCMP_MOUSEMOVE) {
          Remove(n);
          FreeVec(queued);
          break;
        }
      }
    }
    // One allocation holds the message, its tablet block and its tags, so the inner pointers below
    // stay valid for as long as the message does. mn_Length records the full size.
    auto* m = static_cast<tablet::TabletMessage*>(AllocVec(sizeof(tablet::TabletMessage), MEMF_CLEAR));
    if (m) {
      m->message.ExecMessage.mn_Length = sizeof(tablet::TabletMessage);
      m->message.Class = cls;
      m->message.Code = code;
      m->message.Qualifier = qualifier;
      m->message.MouseX = Qz_WindowMouseX(w);
      m->message.MouseY = Qz_WindowMouseY(w);
      // Pressure goes in the top byte: 255 becomes 0xFF000000 and 128 becomes 0x80000000.
      m->tags[0] = {QZ_TABLET_PRESSURE, static_cast<QzWord>(pressure) << 24};
      m->tags[1] = {TAG_DONE, 0};
      m->tablet.Tags = m->tags;
      m->tablet.Cursor = p.cursor;
      m->message.TabletData = &m->tablet;
      PutMsg(w->UserPort, &m->message.ExecMessage);
    }
    Permit();
  }
}

}  // namespace qz::win

namespace qz::host {

// pressMark is set to minimum and pressButton to 0, so pressing and not pressing share one base.
// Samples and the last posted values from the previous axis are discarded.
void setTabletAxis(bool present, int32_t minimum, int32_t maximum) {
  std::lock_guard<std::recursive_mutex> lock(win::desk().lock);
  tablet::State& s = tablet::state();
  s.present = present;
  s.axis = {minimum, maximum, minimum, 0};
  s.queue.clear();
  s.haveLast = false;
}

// Without a tablet, samples are dropped rather than queued.
void tabletSample(const TabletSample& sample) {
  std::lock_guard<std::recursive_mutex> lock(win::desk().lock);
  tablet::State& s = tablet::state();
  if (!s.present) return;
  // When the queue is full, the oldest sample gives way to the new one.
  if (s.queue.size() == tablet::kQueueSamples) s.queue.pop_front();
  s.queue.push_back(sample);
}

}  // namespace qz::host

QZ_EXTERN_C_BEGIN

uintptr_t Qz__OpenTabletContext(void*) {
  std::lock_guard<std::recursive_mutex> lock(qz::win::desk().lock);
  return qz::tablet::state().present ? 1 : 0;
}

// The axis changes only through setTabletAxis, so there is nothing here to read.
void Qz__ReadTabletCursorInfo(void) {}

// The cursor and the position are ignored; only buttons and the raw pressure reach scalePressure.
uint32_t Qz__TabletPressure(uint32_t, uint32_t buttons, int32_t, int32_t, uint32_t normalPressure) {
  std::lock_guard<std::recursive_mutex> lock(qz::win::desk().lock);
  const qz::tablet::State& s = qz::tablet::state();
  return s.present ? qz::tablet::scalePressure(s.axis, buttons, normalPressure) : 0;
}

// The desk lock is taken before Forbid, the same order the window code uses.
void Qz__PostTabletPackets(Window* window, uint32_t cls, uint16_t code, uint16_t qualifier) {
  if (!window) return;
  std::lock_guard<std::recursive_mutex> lock(qz::win::desk().lock);
  Forbid();
  qz::win::postTabletPackets(window, cls, code, qualifier);
  Permit();
}

QZ_EXTERN_C_END
