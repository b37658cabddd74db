// The current picture: the one rule (current_picture.h) and the only code
// that changes the image base's active image. Each change is made under the
// image base's semaphore; the watchers hear of it once that is released.
#include "image/current_picture.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "gadgets/qz_window.h"
#include "image/image_internal.h"
#include "image/image_shell.h"
#include "image/image_view_internal.h"
#include "platform/key_order.h"
#include "platform/windows.h"

namespace qz {
namespace {

std::atomic<uint64_t> gActivations{0};
// The count (Qz_WhenWindowTookKeys) a window's taking of the keys must reach
// to make its picture current; under the image base's semaphore.
uint64_t gKeysTakenApplied = 0;

// A picture made current by the rule itself (it shows, or is handed on to)
// counts as its window's taking the keys now: an activation taken before,
// heard late on its window's thread, never turns back to the picture it
// belongs to. Under the image base's semaphore.
void countAsTakingKeysNow() { gKeysTakenApplied = Qz_TimesKeysTaken() + 1; }

// The notices of a change go out with the semaphore released: watchers lock images.
void tellWatchers(Qz_ImageBase* base, Qz_Image* image) {
  Qz_Image* app = base->applicationImage;
  Qz_Image* layer = image ? image->paintLayer : nullptr;
  if (app) Qz_DoNotify(imageObject(app), kQzAppMakeActiveImage, image);
  if (image && image != app) Qz_DoNotify(imageObject(image), kQzAppMakeActiveImage, image);
  if (app) {
    Qz_DoNotify(imageObject(app), kQzImageMakeActive, layer);
    Qz_DoNotify(imageObject(app), kQzImageActiveLayerNotice, layer);
  }
  if (image && image != app) {
    Qz_DoNotify(imageObject(image), kQzImageMakeActive, layer);
    Qz_DoNotify(imageObject(image), kQzImageActiveLayerNotice, layer);
  }
}

// Makes `next` current (none when null) if it is still a document and
// `allowed` agrees, asked with the current picture under the semaphore.
// Returns the current picture after.
template <class Allowed>
Qz_Image* makeCurrent(Qz_ImageBase* base, Qz_Image* next, Allowed allowed) {
  ObtainSemaphore(&base->semaphore);
  Qz_Image* previous = base->activeImage;
  if ((next && !isListedDocument(base, next)) || !allowed(previous)) {
    ReleaseSemaphore(&base->semaphore);
    return previous;
  }
  base->activeImage = next;
  const bool changed = previous != next;
  if (next && changed) next->activatedAt.store(gActivations.fetch_add(1) + 1);
  ReleaseSemaphore(&base->semaphore);
  if (changed) tellWatchers(base, next);
  return next;
}

Qz_Image* currentOf(Qz_ImageBase* base) {
  ObtainSemaphore(&base->semaphore);
  Qz_Image* current = base->activeImage;
  ReleaseSemaphore(&base->semaphore);
  return current;
}

// Each window hears it took the keys on its own thread, when that thread
// gets to it: one whose picture's window took them later has been heard
// already, and this one changes nothing.
Qz_Image* tookKeys(Qz_ImageBase* base, Qz_Image* picture, Window* keysAt) {
  return makeCurrent(base, picture, [keysAt](Qz_Image*) {
    const uint64_t taken = Qz_WhenWindowTookKeys(keysAt);
    if (taken < gKeysTakenApplied) return false;
    gKeysTakenApplied = taken;
    return true;
  });
}

// Its window, opening behind the question, takes the keys once the answer
// is in, and its picture becomes current then.
Qz_Image* shows(Qz_ImageBase* base, Qz_Image* picture) {
  // Asked before the semaphore: the window layer's lock comes after it.
  if (Qz_InputHeldForAnswer()) return currentOf(base);
  return makeCurrent(base, picture, [](Qz_Image*) {
    countAsTakingKeysNow();
    return true;
  });
}

// The documents besides `leaving`, the one current most recently first.
std::vector<Qz_Image*> documentsByLastUse(Qz_ImageBase* base, Qz_Image* leaving) {
  std::vector<std::pair<uint64_t, Qz_Image*>> used;
  ObtainSemaphore(&base->semaphore);
  for (Node* n = base->documents.lh_Head; n && n->ln_Succ; n = n->ln_Succ) {
    Qz_Image* image = reinterpret_cast<Qz_ImageNode*>(n)->image;
    if (image && image != leaving && image != base->applicationImage)
      used.emplace_back(image->activatedAt.load(), image);
  }
  ReleaseSemaphore(&base->semaphore);
  std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Qz_Image*> out;
  for (const auto& entry : used) out.push_back(entry.second);
  return out;
}

// Only while `leaving` is still current: a picture whose window took the
// keys meanwhile keeps them. The picture on screen current most recently
// before it takes its place, and its window is brought forward to take the
// keys. False when no other picture is on screen.
bool handOnToShown(Qz_ImageBase* base, Qz_Image* leaving) {
  const auto stillLeaving = [leaving](Qz_Image* current) {
    if (current != leaving) return false;
    countAsTakingKeysNow();
    return true;
  };
  for (Qz_Image* next : documentsByLastUse(base, leaving)) {
    // Held, the document keeps its views while they are asked; one closing meanwhile refuses.
    if (!Qz_LockImageA(next, kQzLockRead, nullptr)) continue;
    Qz_Object* view = Qz_CurrentViewOf(next);
    const bool shown = view && Qz_DoMethod(view, kQzViewWindowShown) != 0;
    const bool handedOn = shown && makeCurrent(base, next, stillLeaving) == next;
    if (handedOn) Qz_DoMethod(view, kQzImageOpenViewWindow);  // brought forward to take the keys
    Qz_UnlockImageA(next, kQzLockRead, nullptr);
    if (shown) return true;
  }
  return false;
}

Qz_Image* closes(Qz_ImageBase* base, Qz_Image* leaving) {
  if (currentOf(base) != leaving) return currentOf(base);
  if (base->applicationImage && handOnToShown(base, leaving)) return currentOf(base);
  return makeCurrent(base, nullptr, [leaving](Qz_Image* current) { return current == leaving; });
}

// With no other picture on screen the hidden one stays current: with none
// current, the menus and the image chooser could not show it again.
Qz_Image* hides(Qz_ImageBase* base, Qz_Image* hidden) {
  if (currentOf(base) == hidden && base->applicationImage) handOnToShown(base, hidden);
  return currentOf(base);
}

}  // namespace

Qz_Image* turnCurrentPicture(Qz_ImageBase* base, Qz_Image* picture, PictureTurn turn, Window* keysAt) {
  switch (turn) {
    case PictureTurn::kTookKeys: return tookKeys(base, picture, keysAt);
    case PictureTurn::kShows: return shows(base, picture);
    case PictureTurn::kCloses: return closes(base, picture);
    case PictureTurn::kHides: return hides(base, picture);
    case PictureTurn::kReleased:
      return makeCurrent(base, nullptr, [picture](Qz_Image* current) { return current == picture; });
  }
  return currentOf(base);
}

void handKeysToViewLeft(Qz_Image* picture, Qz_Object* closingView) {
  Qz_Object* closingWindow = closingView ? view::asView(closingView)->window : nullptr;
  Window* closing = closingWindow ? Qz__PlatformWindowOf(closingWindow) : nullptr;
  if (!closing || Qz_GetActiveWindow() != closing) return;
  Qz_Object* left = Qz_CurrentViewOf(picture);
  if (left && left != closingView) Qz_DoMethod(left, kQzImageOpenViewWindow);
}

}  // namespace qz
