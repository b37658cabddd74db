// The object runtime: global block, class list, method lookup, object
// memory, creation by class name and dispatch.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "objects/object_internal.h"
#include "objects/object_quarantine.h"
#include "objects/qz_linked_list.h"
#include "objects/qz_semaphore.h"
#include "platform/cpu_features.h"

namespace qz::objects {

namespace {

// The one global block shared by every opening. Qz_Init fills it on the first opening, and
// tearDownGlobalData resets it to a value-initialised state on the last closing, so its lists and
// pointers read null between openings.
Qz_GlobalData gGlobal;
std::mutex gOpenLock;  // serialises Qz_Init / Qz_CleanUp

// Initial gadget colours (Win32 0x00BBGGRR).
constexpr uint32_t kFaceColour = 0xC0C0C0;
constexpr uint32_t kHighlightColour = 0xFFB6AA;
constexpr uint32_t kWhite = 0xFFFFFF;

// Holds the class-list semaphore for a scope: it is taken on construction and released on
// destruction, so every early return from a lookup still releases it. Copying is deleted so that
// one hold cannot be released twice.
class ClassListLock {
 public:
  ClassListLock() { ObtainSemaphore(&gGlobal.classListLock); }
  ~ClassListLock() { ReleaseSemaphore(&gGlobal.classListLock); }
  ClassListLock(const ClassListLock&) = delete;
  ClassListLock& operator=(const ClassListLock&) = delete;
};

// Counts the work started through beginBackgroundWork and not yet ended. Together with the global
// asyncDisposeCount, it decides whether teardown and process exit must wait.
std::atomic<int32_t> gBackgroundWork{0};

bool backgroundWorkRunning() {
  // Acquire: pairs with the release that ends the work, so its writes are seen.
  return gBackgroundWork.load(std::memory_order_acquire) != 0 ||
         std::atomic_ref<int32_t>(gGlobal.asyncDisposeCount).load(std::memory_order_acquire) != 0;
}

// A process that ends without Qz_CleanUp still lets running threads finish
// with the runtime before static destructors run, for a while.
constexpr int32_t kExitWaitTicks = 500;  // 10 s

// Qz_Init registers this with atexit once. It polls with Delay(1) and stops as soon as no work is
// counted, so exit waits at most kExitWaitTicks ticks.
void waitForBackgroundWorkAtExit() {
  for (int32_t i = 0; i < kExitWaitTicks && backgroundWorkRunning(); ++i) Delay(1);
}

// Skips the first three characters: "abcDraw" gives "Draw". A name shorter than three characters
// gives an empty string literal.
const char* methodSuffix(const char* name) {
  return std::strlen(name) >= 3 ? name + 3 : "";
}

}  // namespace

Qz_GlobalData& globalData() { return gGlobal; }

// Each call needs one matching endBackgroundWork. A begin that is never ended keeps the wait in
// tearDownGlobalData looping, because that loop has no limit.
void beginBackgroundWork() { gBackgroundWork.fetch_add(1, std::memory_order_relaxed); }

void endBackgroundWork() { gBackgroundWork.fetch_sub(1, std::memory_order_release); }

// Shows the message through the host's messageBox hook when one is set, else through
// Qz_MessageBoxA. In both cases the parent is the object returned by the mainWindowObject hook, or
// null when there is no such hook.
void warn(const char* title, const char* text, uint32_t kind) {
  Qz_Object* parent = gGlobal.hooks.mainWindowObject ? gGlobal.hooks.mainWindowObject() : nullptr;
  if (gGlobal.hooks.messageBox != nullptr) {
    gGlobal.hooks.messageBox(title, text, kind, parent);
  } else {
    Qz_MessageBoxA(title, text, kind, parent);
  }
}

// Follows the super links to the last instance in the chain and treats it as the root object. A
// null object gives null.
Qz_RootObject* rootOf(Qz_Object* object) {
  if (object == nullptr) return nullptr;
  while (object->super != nullptr) object = object->super;
  return reinterpret_cast<Qz_RootObject*>(object);
}

}  // namespace qz::objects

using qz::objects::gGlobal;
using qz::objects::atomicAdd;
using qz::objects::atomicLoad;

namespace {

bool debugOn() { return atomicLoad(gGlobal.debug) != 0; }

// An object is live while its self word holds its own address: Qz_AllocObjectMem sets that, and
// Qz_FreeObjectMem overwrites it with kQzDeadMark. The quarantine keeps freed blocks allocated for
// a while, so the mark of a recently disposed object can still be read.
bool isLive(const Qz_Object* object) {
  return std::atomic_ref<QzWord>(const_cast<QzWord&>(object->self)).load(std::memory_order_relaxed) ==
         reinterpret_cast<QzWord>(object);
}

// Runs only on the first opening, under gOpenLock. The lists and semaphores are set up before any
// class is registered.
void initialiseGlobalData() {
  Qz_GlobalData& g = gGlobal;
  InitSemaphore(&g.classListLock);
  NewList(&g.classListStore);
  NewList(&g.searchPathStore);
  NewList(&g.shortcutStore);
  NewList(&g.windowList);
  InitSemaphore(&g.windowListLock);
  g.classList = &g.classListStore;
  g.searchPathList = &g.searchPathStore;
  g.shortcutList = &g.shortcutStore;
  g.toolTips = 0;
  g.toolTipDelay = 5;
  g.requesterSpacing = 8;
  g.faceColour = qz::objects::kFaceColour;
  g.faceColourCopy = g.faceColour;
  // A highlight colour stored before the first opening, through Qz_GetGlobalData, is kept; only
  // zero takes the default.
  if (g.highlightColour == 0) g.highlightColour = qz::objects::kHighlightColour;
  g.white1 = qz::objects::kWhite;
  g.white2 = qz::objects::kWhite;
  g.highlightColourCopy = g.highlightColour;
  // Recorded for the pixel code's information; kernels choose their own paths.
  const uint32_t features = Qz__GetCPUFeatures(nullptr);
  g.mmx = (features & QZ_CPU_MMX) != 0 ? 1 : 0;
  g.sse = (features & QZ_CPU_SSE) != 0 ? 1 : 0;
  g.sse2 = (features & QZ_CPU_SSE2) != 0 ? 1 : 0;
  // Made before any class, so notifications added during start-up are linked.
  g.objectTreeSemaphore = Qz_AllocSemaphore();
}

// Steps, in order: wait for background work, free the search paths, let the built-in classes
// remove themselves, unlink the remaining classes, then clean up the semaphores. The semaphores go
// only after the last walk of the lists they guard.
void tearDownGlobalData() {
  Qz_GlobalData& g = gGlobal;
  // Threads and asynchronous disposals still running use objects and classes.
  while (qz::objects::backgroundWorkRunning()) Delay(1);
  {
    ObtainSemaphore(&g.classListLock);
    while (Node* node = RemHead(g.searchPathList)) FreeVec(node);
    ReleaseSemaphore(&g.classListLock);
  }
  qz::objects::removeBuiltInClasses(&g);
  {
    // Classes their modules never removed are unlinked, so a late removal
    // cannot write into the list of a later opening.
    ObtainSemaphore(&g.classListLock);
    while (g.classList->lh_Head->ln_Succ != nullptr) Remove(g.classList->lh_Head);
    ReleaseSemaphore(&g.classListLock);
  }
  Qz_FreeSemaphore(g.objectTreeSemaphore);
  g.objectTreeSemaphore = nullptr;
  CleanupSemaphore(&g.windowListLock);
  CleanupSemaphore(&g.classListLock);
  // Once the blocks are given back, their dead marks can no longer be read.
  qz::objects::objectQuarantine().releaseAll();
  // A later Qz_Init starts from the same state as the first one did.
  g = Qz_GlobalData{};
}

}  // namespace

Qz_GlobalData* Qz_Init(void) {
  std::lock_guard<std::mutex> guard(qz::objects::gOpenLock);
  // A function-local static, so the exit wait is registered once per process, however often the
  // runtime is opened and closed.
  static const bool exitWaitRegistered = std::atexit(qz::objects::waitForBackgroundWorkAtExit) == 0;
  (void)exitWaitRegistered;
  // Openings nest, and each Qz_Init needs one Qz_CleanUp. For example, Init, Init, CleanUp leaves
  // openCount at 1 with the runtime still set up.
  if (gGlobal.openCount++ == 0) {
    init_exec();
    initialiseGlobalData();
    qz::objects::registerBuiltInClasses(&gGlobal);
  }
  return &gGlobal;
}

void Qz_CleanUp(void) {
  std::lock_guard<std::mutex> guard(qz::objects::gOpenLock);
  // A CleanUp with nothing open returns without touching the count, so the count never goes below
  // zero.
  if (gGlobal.openCount <= 0) return;
  if (--gGlobal.openCount == 0) {
    tearDownGlobalData();
    cleanup_exec();
  }
}

Qz_GlobalData* Qz_GetGlobalData(void) { return &gGlobal; }

QzWord Qz_AddClass(Qz_Class* objectClass) {
  // classList is null before the first Qz_Init and after the last Qz_CleanUp, because teardown
  // resets the block; in that state this returns 0.
  if (objectClass == nullptr || gGlobal.classList == nullptr) return 0;  // not opened
  qz::objects::ClassListLock lock;
  // The node's name points at the class's own name string, not a copy.
  objectClass->node.ln_Name = objectClass->name;
  AddTail(gGlobal.classList, &objectClass->node);
  return 1;
}

QzWord Qz_RemoveClass(Qz_Class* objectClass) {
  if (objectClass == nullptr || gGlobal.classList == nullptr) return 0;
  qz::objects::ClassListLock lock;
  Remove(&objectClass->node);
  return 1;
}

// A linear search from the head in which the first match wins. If two classes share a name, the
// one added earlier is found.
Qz_Class* Qz_FindClassFromName(const char* name) {
  if (name == nullptr || gGlobal.classList == nullptr) return nullptr;
  qz::objects::ClassListLock lock;
  for (Node* n = gGlobal.classList->lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ) {
    auto* c = reinterpret_cast<Qz_Class*>(n);
    if (c->name != nullptr && std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

// Searches the class's own table first, then each superclass in turn, so a subclass method hides a
// superclass method with the same id. A table ends at an entry with id 0, so id 0 is never found.
const Qz_Method* Qz_FindMethodFromId(Qz_Class* objectClass, uint32_t methodId) {
  if (objectClass == nullptr) return nullptr;
  qz::objects::ClassListLock lock;
  for (Qz_Class* c = objectClass; c != nullptr; c = c->superClass) {
    for (const Qz_Method* m = c->methods; m != nullptr && m->id != 0; ++m) {
      if (m->id == methodId) return m;
    }
  }
  return nullptr;
}

// Searches every listed class in list order, not one class's chain. Because the prefix is ignored,
// "xyzDraw" finds a method named "abcDraw".
const Qz_Method* Qz_FindMethodFromString(QzWord unused, const char* name) {
  (void)unused;
  if (name == nullptr || gGlobal.classList == nullptr) return nullptr;
  // The three-character prefix is never compared; a name too short to have
  // one compares as empty instead of being read past its end.
  const char* wanted = qz::objects::methodSuffix(name);
  qz::objects::ClassListLock lock;
  for (Node* n = gGlobal.classList->lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ) {
    const auto* c = reinterpret_cast<const Qz_Class*>(n);
    for (const Qz_Method* m = c->methods; m != nullptr && m->id != 0; ++m) {
      if (m->name != nullptr && std::strcmp(qz::objects::methodSuffix(m->name), wanted) == 0) return m;
    }
  }
  return nullptr;
}

Qz_Object* Qz_AllocObjectMem(Qz_Class* objectClass) {
  // The block must hold at least the Qz_Object header. calloc zeroes it, so fields such as super,
  // owner and nesting start at zero.
  if (objectClass == nullptr || objectClass->objectSize < sizeof(Qz_Object)) return nullptr;
  const uint32_t size = objectClass->objectSize;
  auto* object = static_cast<Qz_Object*>(std::calloc(1, size));
  if (object == nullptr) return nullptr;
  object->objectClass = objectClass;
  object->self = reinterpret_cast<QzWord>(object);
  return object;
}

void Qz_FreeObjectMem(Qz_Object* object) {
  if (object == nullptr) return;
  // The size is read before the mark is stored. A block with no class, or with an objectSize
  // smaller than the header, is freed at once instead of being held.
  const uint32_t size = object->objectClass != nullptr ? object->objectClass->objectSize : 0;
  // Release: whoever reads the mark sees everything the disposal did before it.
  std::atomic_ref<QzWord>(object->self).store(kQzDeadMark, std::memory_order_release);
  if (size < sizeof(Qz_Object)) {
    std::free(object);
    return;
  }
  // Not reused at once: the dead mark stays readable while the block waits.
  qz::objects::objectQuarantine().admit(object, size);
}

// The class's liveCount rises only when its constructor returns an object. The super instance's
// owner is pointed back at the new object, so Qz_GetTopMostObject can climb from it.
Qz_Object* Qz_NewObjectA(const char* className, const QzWord* args) {
  Qz_Class* c = Qz_FindClassFromName(className);
  if (c == nullptr || c->newObject == nullptr) return nullptr;
  Qz_Object* object = c->newObject(c, args);
  if (object == nullptr) return nullptr;
  if (object->super != nullptr) object->super->owner = object;
  atomicAdd(c->liveCount, 1);
  return object;
}

// Makes the object with eight zero argument words, then sends each remaining tag as a method. The
// tag is the method id and its data field is the only argument: {id, 5} sends id with args
// pointing at the 5.
Qz_Object* Qz_CreateObjectA(const char* className, const TagItem* tags) {
  static const QzWord kNoArgs[8] = {};
  Qz_Object* object = Qz_NewObjectA(className, kNoArgs);
  if (object == nullptr) return nullptr;
  if (object->super != nullptr) object->super->owner = object;
  TagItem* cursor = const_cast<TagItem*>(tags);
  while (TagItem* item = NextTagItem(&cursor)) {
    // Control tags steer the walk and are never sent as methods.
    if (item->ti_Tag == TAG_MORE) {
      cursor = reinterpret_cast<TagItem*>(item->ti_Data);
      continue;
    }
    if (item->ti_Tag == TAG_SKIP) continue;
    Qz_DoMethodA(object, static_cast<uint32_t>(item->ti_Tag), &item->ti_Data);
  }
  return object;
}

// Sends the parent kLinkedListAddTail with the new object. Without a parent, the object is made
// but linked nowhere.
Qz_Object* Qz_AddObjectA(Qz_Object* parent, const char* className, const TagItem* tags) {
  Qz_Object* object = Qz_CreateObjectA(className, tags);
  if (object == nullptr) return nullptr;
  if (parent != nullptr) Qz_DoMethod(parent, kLinkedListAddTail, object);
  return object;
}

// Without a class dispose, the memory goes straight to Qz_FreeObjectMem. Either way, the class's
// liveCount then drops by one.
void Qz_DisposeObject(Qz_Object* object) {
  if (object == nullptr) return;
  if (!isLive(object)) {
    if (debugOn()) qz::objects::warn("Warning", "Tried to Dispose object twice!", 2);
    return;
  }
  Qz_Class* c = object->objectClass;
  if (c->dispose != nullptr) {
    c->dispose(object);
  } else {
    Qz_FreeObjectMem(object);
  }
  atomicAdd(c->liveCount, -1);
}

// Raises the object's nesting count around the dispatch, so asynchronous disposal can see that a
// call is in progress. Null args become eight zero words, so a dispatcher that reads up to eight
// arguments never reads through null.
QzWord Qz_DoMethodA(Qz_Object* object, uint32_t methodId, const QzWord* args) {
  if (object == nullptr) return 0;
  if (!isLive(object)) {
    if (debugOn()) qz::objects::warn("Warning", "DoMethod on freed object!", 2);
    return 0;
  }
  static const QzWord kNoArgs[8] = {};
  if (args == nullptr) args = kNoArgs;
  if (object->objectClass == nullptr || object->objectClass->dispatch == nullptr) return 0;
  std::atomic_ref<int32_t> nesting(object->nesting);
  nesting.fetch_add(1, std::memory_order_relaxed);
  const QzWord result = object->objectClass->dispatch(object, methodId, args);
  // The object may have disposed itself during the call: only a live
  // object's count is lowered.
  // Release: an asynchronous disposal that sees the count reach 0 also sees
  // everything the call wrote.
  if (isLive(object)) nesting.fetch_sub(1, std::memory_order_release);
  return result;
}

// A hidden object, one with a nonzero hide count, never hits. The left and top edges are inclusive
// and the right and bottom edges exclusive: with left 10 and width 20, x from 10 to 29 hits and 30
// misses.
QzWord Qz_IsCoordOverObject(Qz_Object* object, int32_t x, int32_t y) {
  if (object == nullptr) return 0;
  if (Qz_DoMethod(object, kRootHideCount) != 0) return 0;
  const auto* box = reinterpret_cast<const Qz_LayoutBox*>(Qz_DoMethod(object, kRootGetLayoutBox));
  if (box == nullptr) return 0;
  return (x >= box->left && x < box->left + box->width && y >= box->top &&
          y < box->top + box->height)
             ? 1
             : 0;
}

// Writes objects.txt in the current directory, one line per class with live objects, where bytes
// are count times objectSize. The total is printed in kilobytes rounded down, so 3000 bytes prints
// 2kb.
void Qz__ReportObjectUsage(void) {
  if (gGlobal.classList == nullptr) return;
  FILE* file = std::fopen("objects.txt", "w");
  if (file == nullptr) return;
  long totalObjects = 0;
  long totalBytes = 0;
  {
    qz::objects::ClassListLock lock;
    for (Node* n = gGlobal.classList->lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ) {
      const auto* c = reinterpret_cast<const Qz_Class*>(n);
      const long count = atomicLoad(c->liveCount);
      if (count == 0) continue;
      const long bytes = count * static_cast<long>(c->objectSize);
      std::fprintf(file, "Class %s has %ld Objects, total size %ld\n", c->name, count, bytes);
      totalObjects += count;
      totalBytes += bytes;
    }
  }
  std::fprintf(file, "Total of %ld Objects, total size %ldkb\n\n", totalObjects, totalBytes / 1024);
  std::fclose(file);
}

// Climbs owner links to an object that has no owner. A null object gives null.
Qz_Object* Qz_GetTopMostObject(Qz_Object* object) {
  if (object == nullptr) return nullptr;
  while (object->owner != nullptr) object = object->owner;
  return object;
}

// Copies the float's bits into the word unchanged, so a float can travel as a method argument:
// 1.0f gives 0x3F800000. Qz_ULONGToFloat reverses this.
QzWord Qz_FloatToULONG(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float Qz_ULONGToFloat(QzWord word) {
  // Only the low 32 bits of the word are used.
  const uint32_t bits = static_cast<uint32_t>(word);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
