// The replay of a layer: its pixels put back as the newest restore point
// (or the parent's undo planes) holds them, then the layer's actions since
// carried out again, oldest first, from the newest fill checkpoint that
// still holds.
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "image/image_internal.h"
#include "image/image_shell.h"
#include "image/undo_list_internal.h"
#include "objects/catalogue.h"

namespace qz::undo {

struct ReplayStart {
  struct Layer {
    Qz_Image* image;
    int32_t width, height, depth;
    std::vector<uint8_t> bytes;  // grey, or R, G and B, row by row
  };
  std::vector<Layer> layers;
};

namespace {

std::vector<Qz_Plane> Qz__MainPlanes(Qz_Image* image) {
  if (image->depth == 8) return {image->grey};
  return {image->r, image->g, image->b};
}

bool Qz__HasMainPlanes(Qz_Image* image) {
  for (Qz_Plane plane : Qz__MainPlanes(image))
    if (!plane) return false;
  return image->width > 0 && image->height > 0;
}

void Qz__TakeLayers(Qz_Image* image, std::vector<ReplayStart::Layer>& layers) {
  for (Qz_Image* layer = first_layer(image); layer; layer = next_layer(layer)) {
    if (Qz__HasMainPlanes(layer)) {
      ReplayStart::Layer& kept =
          layers.emplace_back(ReplayStart::Layer{layer, layer->width, layer->height, layer->depth, {}});
      for (Qz_Plane plane : Qz__MainPlanes(layer))
        for (int32_t y = 0; y < layer->height; ++y)
          kept.bytes.insert(kept.bytes.end(), plane[y], plane[y] + layer->width);
    }
    Qz__TakeLayers(layer, layers);
  }
}

}  // namespace

ReplayStart* takeReplayStart(Qz_Image* document) {
  auto* start = new ReplayStart;
  Qz__TakeLayers(document, start->layers);
  return start;
}

void freeReplayStart(ReplayStart* start) { delete start; }

uint64_t replayStartBytes(const ReplayStart* start) {
  uint64_t bytes = 0;
  if (start)
    for (const ReplayStart::Layer& layer : start->layers) bytes += layer.bytes.size();
  return bytes;
}

// Puts back the layer's pixels as the start holds them; false when it holds
// none for the layer at its present size.
bool restoreReplayStart(const ReplayStart* start, Qz_Image* layer) {
  if (!start) return false;
  for (const ReplayStart::Layer& kept : start->layers) {
    if (kept.image != layer) continue;
    if (kept.width != layer->width || kept.height != layer->height || kept.depth != layer->depth ||
        !Qz__HasMainPlanes(layer))
      return false;
    const uint8_t* from = kept.bytes.data();
    for (Qz_Plane plane : Qz__MainPlanes(layer))
      for (int32_t y = 0; y < layer->height; ++y, from += layer->width)
        std::memcpy(plane[y], from, size_t(layer->width));
    return true;
  }
  return false;
}

namespace {
thread_local int tReplaying = 0;
}  // namespace

bool replayingOnThisThread() { return tReplaying > 0; }

// Hands the action the layers as they are now; what it does not take is freed.
void giveReplayStart(Qz_Object* action, Qz_Image* document) {
  ReplayStart* start = takeReplayStart(document);
  if (!Qz_DoMethod(action, kActionSetReplayStart, start)) freeReplayStart(start);
}

// The layers as they are now, when the restore point has nothing newer:
// where a replay over it will start.
void keepReplayStart(Qz_Object* list, Qz_Object* restorePoint, Qz_Image* image) {
  if (restorePoint && restorePoint == listFirst(list) &&
      !Qz_DoMethod(restorePoint, kActionGetReplayStart))
    giveReplayStart(restorePoint, listOwner(image));
}

}  // namespace qz::undo

namespace {

using namespace qz::undo;

// Where the replay of `layer` starts: the entry after the newest restore
// point (whose replay start gives the layer's pixels), the fill of this layer
// itself, or the oldest entry.
struct ReplayFrom {
  Qz_Object* start;
  Qz_Object* restorePoint;
};

// Whether the step paints the planes the replay of `layer` rebuilds: a
// stroke made on an image layer and a fill of that layer's own active layer
// (the paint layer "Fill Layer" fills) paint the same planes.
bool Qz__PaintsOn(Qz_Object* entry, Qz_Image* layer) {
  Qz_Image* of = layerOf(entry);
  return of == layer || (of && qz::paintLayerFor(of) == qz::paintLayerFor(layer));
}

ReplayFrom Qz__ReplayStart(Qz_Object* list, Qz_Image* layer) {
  for (Qz_Object* entry = listFirst(list); entry; entry = listOlder(list, entry)) {
    const uint32_t classId = classIdOf(entry);
    if (classId == kMediaSettingsActionClassId) Qz_DoMethod(entry, kActionUndo);
    if (classId == kFillImageActionClassId && Qz__PaintsOn(entry, layer)) return {entry, nullptr};
    if (isRestorePoint(entry)) return {listNewer(list, entry), entry};
  }
  return {listLast(list), nullptr};
}

// The document's progress notices while a replay runs long: the status line
// shows a bar in place of "Done." from the first step after the first tenth
// of a second, and "Done." again once the layer is rebuilt.
class ReplayProgress {
 public:
  ReplayProgress(Qz_Image* document, size_t steps) : document_(document), steps_(steps) {}
  ReplayProgress(const ReplayProgress&) = delete;
  ReplayProgress& operator=(const ReplayProgress&) = delete;
  ~ReplayProgress() {
    if (shown_) Qz_DoNotify(qz::imageObject(document_), kQzProgressDone, 0);
  }
  void step(size_t done) {
    if (!document_) return;
    if (!shown_) {
      if (std::chrono::steady_clock::now() - start_ < kQuietTime) return;
      shown_ = true;
      Qz_DoNotify(qz::imageObject(document_), kQzProgressStart, Qz_CatalogString(kRenderingTitle));
    }
    Qz_DoNotify(qz::imageObject(document_), kQzProgressStep, uint32_t(done), uint32_t(steps_));
  }

 private:
  static constexpr auto kQuietTime = std::chrono::milliseconds(100);
  static constexpr uint32_t kRenderingTitle = 213;  // catalogue: "Rendering"
  Qz_Image* document_;
  size_t steps_;
  bool shown_ = false;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

QZ_EXTERN_C_BEGIN

QZ_EXPORT void Qz_RedoLayerActions(Qz_Image* layer, int32_t x0, int32_t y0, int32_t x1,
                                   int32_t y1) {
  if (!layer) return;
  Qz_Image* parent = layer->parent ? layer->parent : layer;
  Qz_Image* document = owningDocument(layer);
  Qz_Image* target = layer->activeLayer ? layer->activeLayer : layer;
  parent->displayCount.fetch_sub(1);
  parent->notifySuspend.fetch_add(1);
  // Collected under the list lock, applied after it: applying may take image locks.
  std::vector<Qz_Object*> replay;
  Qz_Object* restorePoint = nullptr;
  if (Qz_Object* list = Qz_GetUndoList(document)) {
    std::lock_guard<std::recursive_mutex> guard(undoListMutex());
    const ReplayFrom from = Qz__ReplayStart(list, layer);
    restorePoint = from.restorePoint;
    keepReplayStart(list, restorePoint, layer);
    for (Qz_Object* entry = from.start; entry; entry = listNewer(list, entry)) {
      const uint32_t classId = classIdOf(entry);
      // A replay rebuilds pixels: the layer keeps the modes it has, with
      // their settings, rather than choosing them anew by name, and the
      // colours it has: a change of colour carries no pixels, and applied
      // again it would take back the commit a re-render made of it since
      // (a fix undone showed the layer's paint in the colour before).
      if (classId == kImageActionClassId || classId == kModeActionClassId || classId == kColourActionClassId)
        continue;
      // Brush settings carry no pixels: re-applying them for every layer keeps
      // each replayed stroke at the settings of its time and ends at the latest.
      if (Qz__PaintsOn(entry, layer) || classId == kMediaSettingsActionClassId)
        replay.push_back(entry);
    }
  }
  const bool suspended = parent->compositingSuspended.load() != 0;
  ReplayCheckpoints checkpoints{layer, 0, nullptr, {}, {}};
  const size_t resume = suspended ? 0 : resumeFromCheckpoint(replay, layer, target, document, checkpoints);
  if (suspended) {
    // The rectangle is in layer coordinates; the parent's planes are offset by the layer's place.
    const int32_t ox = parent != layer ? layer->placement.layerX : 0;
    const int32_t oy = parent != layer ? layer->placement.layerY : 0;
    Qz_CopyUndoToImageData(parent, x0 + ox, y0 + oy, x1 + ox, y1 + oy, x0 + ox, y0 + oy);
    parent->compositingSuspended.store(0);
  } else if (resume == 0 && !restoreReplayStart(reinterpret_cast<const ReplayStart*>(
                                                    Qz_DoMethod(restorePoint, kActionGetReplayStart)),
                                                target)) {
    // The restore point left the layer empty, or there is none: the layer's
    // steps from the oldest are all replayed.
    fillPlanes(target, 0);
  }
  {
    // The settings among the steps a checkpoint stands for still count.
    for (size_t i = 0; i < resume; ++i)
      if (appliedBeforeCheckpoint(replay[i])) Qz_DoMethod(replay[i], kActionApply);
    ReplayProgress progress(document, replay.size() - resume);
    ReplayCheckpoints* outer = swapThreadReplay(checkpoints.background ? &checkpoints : nullptr);
    ++tReplaying;
    for (size_t i = resume; i < replay.size(); ++i) {
      progress.step(i - resume);
      Qz_DoMethod(replay[i], kActionApply);
    }
    --tReplaying;
    swapThreadReplay(outer);
  }
  if (checkpoints.background) {
    std::lock_guard<std::recursive_mutex> guard(undoListMutex());
    if (Qz_Object* list = Qz_GetUndoList(document)) dropOlderCheckpoints(list);
  }
  parent->displayCount.fetch_add(1);
  parent->notifySuspend.fetch_sub(1);
  Qz_ModifiedImageData(target, x0, y0, x1, y1);
}

QZ_EXPORT void Qz_RedoAllLayerActions(Qz_Image* layer) {
  if (!layer) return;
  Qz_RedoLayerActions(layer, 0, 0, layer->width - 1, layer->height - 1);
}

QZ_EXPORT void Qz_RedoLayerAction(Qz_Object* action) {
  Qz_Image* layer = layerOf(action);
  auto* bounds = reinterpret_cast<const int32_t*>(Qz_DoMethod(action, kActionGetBounds));
  if (!layer || !bounds) return;
  Qz_RedoLayerActions(layer, bounds[0], bounds[1], bounds[0] + bounds[2], bounds[1] + bounds[3]);
}

QZ_EXTERN_C_END
