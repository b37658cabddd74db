/*
 * Builds windows, groups and a logging test gadget class on the headless host, and runs work on a
 * window's own thread by posting a kTestGadgetRun call to a gadget and waiting for the flag it
 * sets. UiHarness keeps the windows it made in a list under lock_ and disposes any that are left,
 * then its runner gadget, before it cleans up the object layer. The gadget class records draws,
 * input events and lifecycle calls in a GadgetLog guarded by that log's own mutex, and passes
 * methods on to a Root object held as super. Click, move and pixel helpers turn window coordinates
 * into screen coordinates through the platform window's edges.
 */
#include "support/ui_harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gadgets/qz_group.h"
#include "gadgets/qz_window.h"
#include "gadgets/window_post.h"
#include "host/headless/headless_host.h"
#include "objects/async_methods.h"
#include "objects/draw/qz_draw.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/exec.h"
#include "platform/windows.h"

namespace qztest {

namespace {

constexpr uint32_t kTestGadgetClassId = 0x7F00000;
constexpr uint32_t kTestGadgetRun = 0x7F0000A;  // std::function<void()>*, std::atomic<bool>* set when done

// The layout the class reports as objectSize: the common header first, so a Qz_Object pointer can
// be cast to it, then the spec and the log the gadget owns.
struct TestGadgetObject {
  Qz_Object header;
  GadgetSpec* spec;
  GadgetLog* log;
};

TestGadgetObject* asGadget(Qz_Object* o) { return reinterpret_cast<TestGadgetObject*>(o); }

Qz_LayoutBox* boxOf(Qz_Object* o) { return reinterpret_cast<Qz_LayoutBox*>(Qz_DoMethod(o, kRootGetLayoutBox)); }

const Qz_Method kNoMethods[] = {{0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};
Qz_Class gTestGadgetClass;

// Answers measure, draw, input and the run call itself; everything else, including the lifecycle
// methods after they are logged, goes to the Root object in super.
QzWord gadgetDispatch(Qz_Object* self, uint32_t id, const QzWord* args) {
  TestGadgetObject* g = asGadget(self);
  switch (id) {
    // The box takes its limits from the spec and its size from the minimum, e.g. a spec of 40 x 20
    // minimum and 200 x 100 maximum gives a 40 x 20 box.
    case kRootMeasure: {
      Qz_LayoutBox* b = boxOf(self);
      b->minWidth = g->spec->minWidth;
      b->minHeight = g->spec->minHeight;
      b->maxWidth = g->spec->maxWidth;
      b->maxHeight = g->spec->maxHeight;
      b->width = g->spec->minWidth;
      b->height = g->spec->minHeight;
      return 1;
    }
    // Drawing fills the whole box with the spec colour, then logs the count and the drawing
    // thread; without draw info it returns 0 and logs nothing.
    case kRootDraw: {
      Qz_DrawInfo* info = Qz_LockDrawInfo(self);
      if (info == nullptr) return 0;
      Qz_LayoutBox* b = boxOf(self);
      Qz_FillRectRGB(info, b->left, b->top, b->width, b->height, 0, g->spec->colour);
      Qz_UnlockDrawInfo(self);
      std::lock_guard<std::mutex> lock(g->log->lock);
      ++g->log->draws;
      g->log->drawThread = std::this_thread::get_id();
      g->log->drawThreads.push_back(g->log->drawThread);
      return 1;
    }
    case kRootHandleIDCMP: {
      const auto* e = reinterpret_cast<const Qz_InputEvent*>(args[0]);
      // 2 is returned for events the gadget leaves alone: no event, a pointer event outside it, a
      // key when the spec takes no keys, or any other event class.
      if (e == nullptr) return 2;
      const bool pointer = e->cls == IDCMP_MOUSEBUTTONS || e->cls == IDCMP_MOUSEMOVE;
      const bool key = e->cls == IDCMP_RAWKEY || e->cls == IDCMP_VANILLAKEY || e->cls == IDCMP_RAWKEYUP;
      const bool over = Qz_IsCoordOverObject(self, e->mouseX, e->mouseY) != 0;
      if (!((pointer && over) || (key && g->spec->takesKeys))) return 2;
      // The press callback is copied under the lock and called after the lock is released, so the
      // callback can read the log without blocking on the same non-recursive mutex.
      std::function<void(Qz_Object*)> onPress;
      {
        std::lock_guard<std::mutex> lock(g->log->lock);
        g->log->events.push_back({e->cls, e->code, e->mouseX, e->mouseY, std::this_thread::get_id()});
        if (e->cls == IDCMP_MOUSEBUTTONS && e->code == SELECTDOWN) onPress = g->log->onPress;
      }
      if (onPress) onPress(self);
      return 1;
    }
    case kRootOpen:
    case kRootClose:
    case kRootShow:
    case kRootHide:
    case kGroupMenuObject:
    case kGroupDrop: {
      Qz_LayoutBox* b = boxOf(self);
      std::lock_guard<std::mutex> lock(g->log->lock);
      // Each call is logged with its first argument and whether the box has a parent at that
      // moment, then still passed on to Root below.
      g->log->calls.push_back({id, args[0], b != nullptr && b->parent != nullptr});
      break;
    }
    // The work runs on whichever thread dispatches this method, and only then is the waiter's flag
    // set, so the work and the flag must stay alive until that store.
    case kTestGadgetRun:
      (*reinterpret_cast<const std::function<void()>*>(args[0]))();
      reinterpret_cast<std::atomic<bool>*>(args[1])->store(true);
      return 0;
    default: break;
  }
  return Qz_DoMethodA(self->super, id, args);
}

Qz_Object* gadgetNew(Qz_Class* c, const QzWord*) {
  Qz_Object* o = Qz_AllocObjectMem(c);
  if (o == nullptr) return nullptr;
  // Each gadget gets a Root object of its own as super plus a fresh spec and log, all released
  // again in gadgetDispose.
  o->super = Qz_CreateObject("Root");
  asGadget(o)->spec = new GadgetSpec;
  asGadget(o)->log = new GadgetLog;
  return o;
}

void gadgetDispose(Qz_Object* o) {
  delete asGadget(o)->spec;
  delete asGadget(o)->log;
  Qz_DisposeObject(o->super);
  Qz_FreeObjectMem(o);
}

// Whether the class is in the object layer's list: closing the layer
// empties the list without telling the class.
bool testGadgetListed() {
  return gTestGadgetClass.registered != 0 && Qz_FindClassFromName("QzTestGadget") == &gTestGadgetClass;
}

void registerTestGadget() {
  // Calling this again is harmless: a class still listed is kept, otherwise the static is
  // refilled, as after the object layer was closed.
  if (testGadgetListed()) return;
  Qz_Class& c = gTestGadgetClass;
  // The struct is cleared before refilling so that no field from an earlier registration survives.
  c = Qz_Class{};
  c.name = "QzTestGadget";
  c.notice = "test gadget";
  c.classId = kTestGadgetClassId;
  c.version = 2;
  c.superClass = Qz_FindClassFromName("Root");
  c.newObject = gadgetNew;
  c.dispose = gadgetDispose;
  c.dispatch = gadgetDispatch;
  c.methods = kNoMethods;
  c.objectSize = sizeof(TestGadgetObject);
  // registered is set only on success, so after a failed add testGadgetListed stays false and the
  // next call tries again.
  if (Qz_AddClass(&c) != 0) c.registered = 1;
}

void unregisterTestGadget() {
  // When the class is no longer listed, only the flag is reset and no removal is attempted.
  if (!testGadgetListed()) {
    gTestGadgetClass.registered = 0;
    return;
  }
  Qz_RemoveClass(&gTestGadgetClass);
  gTestGadgetClass.registered = 0;
}

}  // namespace

namespace TestGadget {

void registerClass() { registerTestGadget(); }
void unregisterClass() { unregisterTestGadget(); }

namespace {
Qz_Class gStandIn;
std::string gStandInName;
Qz_Class* gShadowedByStandIn = nullptr;
}  // namespace

void registerStandIn(const char* className) {
  // Any earlier gStandIn is removed first, which also lists again the class it had shadowed, so at
  // most one such class is in place.
  unregisterStandIn();
  // A real class of that name steps aside while the stand-in takes its place.
  gShadowedByStandIn = Qz_FindClassFromName(className);
  if (gShadowedByStandIn != nullptr) Qz_RemoveClass(gShadowedByStandIn);
  gStandInName = className;
  // gStandIn copies the test gadget class, dispatch and object size included, under the new name,
  // with its own list node and a live count of zero.
  gStandIn = gTestGadgetClass;
  gStandIn.node = Node{};
  gStandIn.name = gStandInName.c_str();
  gStandIn.liveCount = 0;
  gStandIn.registered = Qz_AddClass(&gStandIn) != 0 ? 1 : 0;
}

void unregisterStandIn() {
  if (gStandIn.registered == 0) return;
  Qz_RemoveClass(&gStandIn);
  gStandIn.registered = 0;
  // The shadowed class is listed again only after gStandIn has left the list, so the two never
  // hold the name at the same time.
  if (gShadowedByStandIn != nullptr) Qz_AddClass(gShadowedByStandIn);
  gShadowedByStandIn = nullptr;
}

Qz_Object* make(const GadgetSpec& spec) {
  // The weight passes through uint16_t, keeping only its low 16 bits, e.g. 70000 arrives as 4464.
  Qz_Object* o = Qz_CreateObject("QzTestGadget", kRootSetWeight, static_cast<uint32_t>(static_cast<uint16_t>(spec.weight)));
  // The caller's spec replaces the default one gadgetNew made; the log stays the fresh one.
  if (o != nullptr) *asGadget(o)->spec = spec;
  return o;
}

GadgetLog& log(Qz_Object* gadget) { return *asGadget(gadget)->log; }

}  // namespace TestGadget

namespace {

// Waits for the flag a queued call sets; aborts after 10 seconds, since the
// call still points at the waiter's locals.
void awaitRun(const std::atomic<bool>& done, const char* who) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done.load()) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "%s: the window's thread did not run the call\n", who);
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

// Uses a fresh runner gadget for each call instead of a harness's shared one, so no UiHarness is
// needed.
bool runOnWindowThread(Qz_Object* window, const std::function<void()>& work) {
  registerTestGadget();
  Qz_Object* runner = TestGadget::make({});
  std::atomic<bool> done{false};
  // The work and the flag go by address, so both must outlive the call; awaitRun keeps this frame
  // alive until the flag is set, or aborts.
  const bool queued = runner != nullptr && Qz_PostToWindow(window, runner, kTestGadgetRun, &work, &done) != 0;
  if (queued) awaitRun(done, "runOnWindowThread");
  // The window's thread is still on its way out of the call when the flag is
  // set: the runner goes once that thread has run a later call too. Should
  // the window's thread end first, the runner is left to the process's end.
  if (runner != nullptr && (!queued || Qz_WaitForWindowThread(window, 500) != 0)) Qz_DisposeObject(runner);
  return queued;
}

// Order matters: the object layer first, then the test gadget class that needs it, then cleared
// modifiers, a screen and a known pointer position.
UiHarness::UiHarness() {
  Qz_Init();
  registerTestGadget();
  qz::host::setModifiers(0);
  OpenScreenTags(nullptr);
  qz::headless::moveTo(1023, 767);
}

UiHarness::~UiHarness() {
  // The list is swapped out under the lock and disposed outside it, so lock_ is not held while
  // windows are disposed.
  std::vector<Qz_Object*> left;
  {
    std::lock_guard<std::mutex> g(lock_);
    left.swap(windows_);
  }
  for (Qz_Object* w : left) Qz_DisposeObject(w);
  // The shared runner goes after every window, and the classes and the object layer go last.
  Qz_DisposeObject(runner_);
  qz::headless::release();
  TestGadget::unregisterStandIn();
  unregisterTestGadget();
  Qz_CleanUp();
}

// Every window made here is remembered, so the destructor disposes any the test left; dispose and
// forget take a window off that list.
Qz_Object* UiHarness::window(const char* title, int x, int y, int w, int h, uint32_t kind) {
  Qz_Object* win = Qz_CreateObject("Window", kWindowSetTitle, title, kWindowSetKind, kind, kWindowSetX, x,
                                   kWindowSetY, y, kWindowSetW, w, kWindowSetH, h);
  if (win != nullptr) {
    std::lock_guard<std::mutex> g(lock_);
    windows_.push_back(win);
  }
  return win;
}

Qz_Object* UiHarness::group(uint32_t mode, std::vector<Qz_Object*> members, int spacing) {
  Qz_Object* g = Qz_CreateObject("Group", kGroupSetMode, mode, kGroupSetSpacing, spacing);
  // Members are appended in the order given; the group itself is not tracked by the harness.
  for (Qz_Object* m : members) Qz_DoMethod(g, kGroupAddTail, m);
  return g;
}

bool UiHarness::open(Qz_Object* window) {
  Qz_DoMethod(window, kRootOpen);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Qz__PlatformWindowOf(window) == nullptr && std::chrono::steady_clock::now() < deadline) Delay(1);
  return Qz__PlatformWindowOf(window) != nullptr && settle(window);
}

bool UiHarness::settle(Qz_Object* window) { return settleWindow(window); }

bool settleWindow(Qz_Object* window) {
  // Two rounds: what the first round's messages caused is queued by the
  // time the second barrier runs.
  for (int round = 0; round < 2; ++round) {
    if (!qz::headless::settle()) return false;
    // A window's thread busy for seconds under a sanitizer is not stuck: 10 s.
    if (Qz_WaitForWindowThread(window, 500) == 0) return false;
  }
  return true;
}

bool UiHarness::queueOnWindowThread(Qz_Object* window, const std::function<void()>& work, std::atomic<bool>& done) {
  {
    std::lock_guard<std::mutex> g(lock_);
    // The shared runner is made once, on first use under the lock, and reused by every later call.
    if (runner_ == nullptr) runner_ = TestGadget::make({});
  }
  return runner_ != nullptr && post(window, runner_, kTestGadgetRun, &work, &done) != 0;
}

bool UiHarness::onWindowThread(Qz_Object* window, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  if (!queueOnWindowThread(window, work, done)) return false;
  awaitRun(done, "onWindowThread");
  return true;
}

void UiHarness::dispose(Qz_Object* window) {
  // The window leaves the list first, so the destructor cannot dispose it a second time.
  forget(window);
  Qz_DisposeObject(window);
}

void UiHarness::forget(Qz_Object* window) {
  std::lock_guard<std::mutex> g(lock_);
  // std::erase removes every copy of the pointer, so a window pushed twice is forgotten entirely.
  std::erase(windows_, window);
}

Window* UiHarness::platformWindow(Qz_Object* window) { return Qz__PlatformWindowOf(window); }

void UiHarness::click(Qz_Object* window, int x, int y) {
  Window* w = platformWindow(window);
  if (w != nullptr) qz::headless::click(w->LeftEdge + x, w->TopEdge + y);
}

void UiHarness::moveTo(Qz_Object* window, int x, int y) {
  Window* w = platformWindow(window);
  if (w != nullptr) qz::headless::moveTo(w->LeftEdge + x, w->TopEdge + y);
}

uint32_t UiHarness::pixel(Qz_Object* window, int x, int y) {
  Window* w = platformWindow(window);
  // 0xFFFFFFFF marks a window that has no platform window, such as one never opened.
  return w != nullptr ? qz::headless::screenPixel(w->LeftEdge + x, w->TopEdge + y) : 0xFFFFFFFFu;
}

Qz_LayoutBox UiHarness::box(Qz_Object* object) {
  Qz_LayoutBox* b = boxOf(object);
  // An object without a layout box reads as a value-initialised box with zero size.
  return b != nullptr ? *b : Qz_LayoutBox{};
}

}  // namespace qztest
