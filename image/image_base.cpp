// The application record: one static Qz_ImageBase for the process, filled
// on the first Qz_InitImageBase and torn down by the last cleanup.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "image/image_internal.h"
#include "image/image_text.h"
#include "image/qz_image.h"

namespace {

// The one process-wide record, handed out by Qz_GetImageBase. Its useCount decides whether
// Qz_InitImageBase fills it or only counts another user.
Qz_ImageBase gImageBase;
Qz_ImageHooks gImageHooks;
// Set by Qz__SetImageForgetter and read by forgetKeptPictures. It is atomic so that a setter and a
// reader on different threads always see a whole pointer.
std::atomic<Qz_ImageForgetter> gImageForgetter{nullptr};

// Puts every field back to its zero state (the record holds atomics, so it
// is cleared field by field rather than by memset).
void Qz__ClearImageBase(Qz_ImageBase& base) {
  base.activeImage = nullptr;
  base.preferences = 0;
  base.loadFolder.clear();
  base.lastLoaded.clear();
  base.saveFolder.clear();
  base.lastSaved.clear();
  base.application = nullptr;
  base.defaultMode[0] = base.currentMediaName[0] = 0;
  base.colour[0] = base.colour[1] = base.colour[2] = 0;
  base.applicationImage = nullptr;
  base.thumbnailWidth = base.thumbnailHeight = 0;
  base.mainWindow = base.panelWindow = nullptr;
  base.autoRedo = 0;
  base.currentMedia = nullptr;
  base.currentTool = base.defaultTool = nullptr;
  // liveUpdate is the one field whose cleared state is 1 rather than 0.
  base.liveUpdate = 1;
  base.panelGroups[0] = base.panelGroups[1] = nullptr;
  base.modePanelGroup = base.panels = nullptr;
  base.panelSetting = 0;
  base.screen = base.prefsObject = nullptr;
  base.programName[0] = base.outputPlugin[0] = 0;
  base.ioObjects[0] = base.ioObjects[1] = base.ioObjects[2] = nullptr;
  base.ioGlobalData = nullptr;
  base.globalData = nullptr;
  base.objectLibrary = base.ioLibrary = nullptr;
  base.undoLevels = 0;
  base.redrawStripHeight = 0;
  base.catalogue = nullptr;
  base.previewObject = nullptr;
  base.backups = base.fileRequesterChoice = base.foldersFollow = 0;
  base.closeQuestion = base.steppedZoom = base.redrawWithoutWindow = 0;
  base.viewPreference = 0;
  base.penBlock = nullptr;
  base.mediaList = base.pageSetup = nullptr;
  base.tipOfTheDay = 0;
  base.redrawBuffer = nullptr;
  base.redrawBufferWidth = base.redrawBufferHeight = 0;
  base.majorVersion = base.release = 0;
  base.gridWidth = base.gridHeight = base.gridX = base.gridY = base.gridOn = 0;
  base.gradientKind = base.gradientLevel = 0;
}

// Resolves the notification targets that name the active image or its layers.
Qz_Object* Qz__ResolveActiveTarget(QzWord target) {
  Qz_ImageBase& base = gImageBase;
  // Only the activeImage pointer is read under the semaphore; the layer fields are read after it
  // is released.
  ObtainSemaphore(&base.semaphore);
  Qz_Image* image = base.activeImage;
  ReleaseSemaphore(&base.semaphore);
  if (!image) return nullptr;
  Qz_Image* layer = image->activeLayer;
  switch (target) {
    case kNotifyTargetActiveImage: return &image->object;
    case kNotifyTargetActiveLayer: return layer ? &layer->object : nullptr;
    // The sub-layer target falls back to the active layer itself when that layer has no active
    // layer of its own. Unknown targets, or no active image, give nullptr.
    case kNotifyTargetActiveSubLayer:
      if (!layer) return nullptr;
      return layer->activeLayer ? &layer->activeLayer->object : &layer->object;
    default: return nullptr;
  }
}

Qz_Object* Qz__MainWindowObject() { return gImageBase.mainWindow; }

}  // namespace

namespace qz {

void forgetKeptPictures(Qz_Image* image) {
  // Does nothing while no forgetter is set. Qz_CleanupImageBase calls it with nullptr.
  if (Qz_ImageForgetter forget = gImageForgetter.load()) forget(image);
}

}  // namespace qz

QZ_EXTERN_C_BEGIN

QZ_EXPORT Qz_ImageBase* Qz_GetImageBase(void) { return &gImageBase; }

QZ_EXPORT Qz_ImageHooks* Qz_GetImageHooks(void) { return &gImageHooks; }

QZ_EXPORT void Qz__SetImageForgetter(Qz_ImageForgetter forget) { gImageForgetter.store(forget); }

QZ_EXPORT Qz_ImageBase* Qz_InitImageBase(void) {
  Qz_ImageBase& base = gImageBase;
  // Reference counted: later calls only raise useCount and return the same record without filling
  // it again.
  if (base.useCount.load() != 0) {
    ++base.useCount;
    return &base;
  }
  // The clear runs before the lists and semaphore are set up, so a record left over from an
  // earlier init and cleanup starts from zero.
  Qz__ClearImageBase(base);
  base.useCount = 1;
  base.majorVersion = 5;
  base.release = 129;
  NewList(&base.documents);
  NewList(&base.openImages);
  InitSemaphore(&base.semaphore);

  base.objectLibrary = OpenLibrary("Quillantrix:Data/Libs/QlQz.library", 0);
  // The hooks are installed only when Qz_Init returns global data; initialisation carries on
  // without it.
  base.globalData = Qz_Init();
  if (base.globalData) {
    base.globalData->imageBase = &base;
    base.globalData->hooks.resolveTarget = Qz__ResolveActiveTarget;
    base.globalData->hooks.mainWindowObject = Qz__MainWindowObject;
  }

  // A zeroed 32-byte block in which only one 16-bit value, 255 at byte offset 28, is set. If
  // allocation fails, penBlock stays null and initialisation does not fail.
  base.penBlock = static_cast<uint8_t*>(std::calloc(1, 32));
  if (base.penBlock) {
    const uint16_t level = 255;
    std::memcpy(base.penBlock + 2 * 14, &level, sizeof level);
  }
  base.gridWidth = 16;
  base.gridHeight = 16;
  base.viewPreference = 1;

  qz::copyName(base.programName, sizeof base.programName, "Quillantrix");
  qz::copyName(base.outputPlugin, sizeof base.outputPlugin, "Vellumcraft");
  base.colour[0] = 100;
  base.colour[1] = 177;
  base.colour[2] = 255;
  base.thumbnailWidth = 64;
  base.thumbnailHeight = 48;
  base.redrawStripHeight = 256;
  base.panelSetting = 5;
  qz::copyName(base.defaultMode, sizeof base.defaultMode, "Paint");
  qz::copyName(base.currentMediaName, sizeof base.currentMediaName, "AirBrush");
  base.undoLevels = 1;
  base.steppedZoom = 1;  // zoom steps of 25 % until the preferences say otherwise
  base.gradientLevel = 255;

  // The application image takes the application-level commands; it needs
  // the Image class, which the central registration would also make known.
  Qz_InitImageClass(base.globalData);
  auto* application = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  // On failure, the partly built record is torn down through Qz_CleanupImageBase. That call sees
  // useCount 1, drops it to 0 and releases what was set up, so the caller gets nullptr and a later
  // init starts fresh.
  if (!application || !Qz_AllocImage(application, 8, 8, 24, 0, nullptr)) {
    Qz_DisposeObject(application ? &application->object : nullptr);
    Qz_CleanupImageBase();
    return nullptr;
  }
  base.applicationImage = application;
  base.mediaList = Qz_CreateObject("LinkedList");
  // The same teardown runs when the media list cannot be made.
  if (!base.mediaList) {
    Qz_CleanupImageBase();
    return nullptr;
  }
  return &base;
}

QZ_EXPORT void Qz_CleanupImageBase(void) {
  Qz_ImageBase& base = gImageBase;
  // Extra cleanups with no init outstanding return at once. Only the call that brings useCount to
  // 0 tears the record down.
  if (base.useCount.load() <= 0) return;
  if (--base.useCount != 0) return;
  // Kept pictures are forgotten before the application image and the media list are disposed.
  qz::forgetKeptPictures(nullptr);
  // Shut-down normally disposes these first; whatever is left goes here.
  if (base.applicationImage) {
    Qz_DisposeObject(&base.applicationImage->object);
    base.applicationImage = nullptr;
  }
  Qz_DisposeObject(base.mediaList);
  base.mediaList = nullptr;
  std::free(base.penBlock);
  base.penBlock = nullptr;
  // The views' shared drawing buffer (new[] by the first redraw lock).
  delete[] static_cast<uint8_t*>(base.redrawBuffer);
  base.redrawBuffer = nullptr;
  base.redrawBufferWidth = base.redrawBufferHeight = 0;
  Qz_DisposeObject(base.pageSetup);
  base.pageSetup = nullptr;
  if (base.globalData) {
    if (base.globalData->imageBase == &base) base.globalData->imageBase = nullptr;
    // Each hook is cleared only if it still points at this file's function, so hooks installed by
    // other code are left in place.
    if (base.globalData->hooks.resolveTarget == Qz__ResolveActiveTarget)
      base.globalData->hooks.resolveTarget = nullptr;
    if (base.globalData->hooks.mainWindowObject == Qz__MainWindowObject)
      base.globalData->hooks.mainWindowObject = nullptr;
    Qz_CleanUp();
    base.globalData = nullptr;
  }
  // The object library is closed only after the global data's cleanup has run.
  CloseLibrary(static_cast<Library*>(base.objectLibrary));
  base.objectLibrary = nullptr;
  CleanupSemaphore(&base.semaphore);
}

QZ_EXTERN_C_END

QZ_EXTERN_C_BEGIN

QZ_EXPORT void Qz_SetGradientKind(int32_t kind) {
  // atomic_ref lets these fields be set and read from several threads while the record stays a
  // plain struct.
  std::atomic_ref<int32_t>(Qz_GetImageBase()->gradientKind).store(kind);
}

QZ_EXPORT void Qz_SetGradientLevel(int32_t level) {
  // The level is kept in 0..255, so 300 is stored as 255 and -4 as 0. The kind is stored
  // unchecked.
  std::atomic_ref<int32_t>(Qz_GetImageBase()->gradientLevel).store(std::clamp(level, 0, 255));
}

QZ_EXPORT Qz_GradientSettings Qz_GetGradientSettings(void) {
  Qz_ImageBase* base = Qz_GetImageBase();
  // Kind and level are loaded one after the other, not as a pair, so a concurrent set can pair an
  // old kind with a new level.
  return {std::atomic_ref<int32_t>(base->gradientKind).load(), std::atomic_ref<int32_t>(base->gradientLevel).load()};
}

QZ_EXTERN_C_END
