// CollapseAction: bakes the composite of the layers into the document's
// background (its undo planes), row span by row span where the layers
// changed, keeping the bytes it overwrote so that its undo puts them back.
// A restore point for every layer; qualifier 1 also empties the layers'
// change spans, commits their modes and clears them, qualifier 2 composites
// and redraws the whole document. Answers 0x139b000a/0x139b0014 (a value).
#include <algorithm>
#include <cstring>
#include <vector>

#include "actions/action_internal.h"
#include "image/image_internal.h"
#include "image/interruptible_pass.h"
#include "image/picture_alpha.h"

namespace {

using namespace qz::actions;

constexpr uint32_t kCollapseName = 123;  // catalogue: "Fix Layer"

struct Span {
  int32_t least, greatest;  // greatest < least: nothing
};

// What a fix changed on one layer besides its pixels: the mode it put in
// force (the one in force before is kept here while the fix stands), the
// colour it committed, the count of changes waiting and its change spans.
// Undone, the layer waits to be fixed again as it did.
struct FixedLayer {
  Qz_Image* layer;
  Qz_Object* modeBefore;  // none: no mode was waiting
  char modeBeforeName[kQzNameLength];
  uint8_t committedColour[3];
  int32_t needsFixing;
  std::vector<int32_t> least, greatest;  // its change spans before the fix
  std::vector<uint8_t> mask;             // an image layer's mask, row by row, before the fix
};

struct CollapseData {
  Qz_Object header;
  Qz_Image* layer = nullptr;
  uint32_t value = 0;
  std::vector<Span> spans;      // one per row of the target
  std::vector<uint8_t> saved;   // per row: the background spans, then the mask span
  size_t savedPlanes = 0;       // how many background planes each row of `saved` holds
  bool nothingSaved = false;
  std::vector<FixedLayer> fixed;  // with qualifier 1, while the fix stands
};

const qz::kit::Attribute kAttributes[] = {
    {.setter = kCollapseActionSetValue, .getter = kCollapseActionGetValue,
     .field = qz::kit::field(&CollapseData::value), .setterName = "Qz_SetCollapseActionValue",
     .getterName = "Qz_GetCollapseActionValue", .answersZero = true},
};

CollapseData* asCollapse(Qz_Object* object) { return reinterpret_cast<CollapseData*>(object); }
uint32_t Qz__Qualifier(Qz_Object* self) { return uint32_t(Qz_DoMethod(Qz_GetTopMostObject(self), kActionGetQualifier)); }

// An image layer collapses into itself (its mask), any other into its parent.
Qz_Image* Qz__Target(const CollapseData* c) {
  if (!c->layer) return nullptr;
  if (c->layer->type == kQzImageLayer || !c->layer->parent) return c->layer;
  return c->layer->parent;
}

// The union over the target's layers of each row's changed span, shifted by
// the layer's place; with reset the layers' own spans are emptied.
std::vector<Span> Qz__ChangedSpans(Qz_Image* target, bool reset) {
  const int32_t width = target->width;
  std::vector<Span> spans(size_t(target->height), Span{width - 1, kQzSpanUnchanged});
  if (target->compositingSuspended.load()) {
    std::fill(spans.begin(), spans.end(), Span{0, width - 1});
    return spans;
  }
  auto add = [&](Qz_Image* layer, int32_t ox, int32_t oy) {
    if (!layer->spanLeast || !layer->spanGreatest) return;
    for (int32_t row = 0; row < layer->height; ++row) {
      const int32_t y = oy + row;
      if (layer->spanGreatest[row] == kQzSpanUnchanged) continue;
      if (y >= 0 && y < target->height) {
        Span& s = spans[size_t(y)];
        s.least = std::min(s.least, std::max(layer->spanLeast[row] + ox, 0));
        s.greatest = std::max(s.greatest, std::min(layer->spanGreatest[row] + ox, width - 1));
      }
      if (reset) layer->spanLeast[row] = layer->width - 1, layer->spanGreatest[row] = kQzSpanUnchanged;
    }
  };
  for (Qz_Image* layer = first_layer(target); layer; layer = next_layer(layer)) {
    const int32_t ox = layer->placement.layerX, oy = layer->placement.layerY;
    add(layer, ox, oy);
    // What is painted on an image layer shows where the paint layer it holds changed.
    if (layer->type == kQzImageLayer && layer->activeLayer && layer->activeLayer != layer)
      add(layer->activeLayer, ox + layer->activeLayer->placement.layerX, oy + layer->activeLayer->placement.layerY);
  }
  return spans;
}

// What is baked into the target: its planes over its background planes.
// A picture with its own alpha takes in, with the layers' colours, how far
// they cover it (its shown alpha, the last pair), or the paint laid over
// its clear ground would vanish with the cleared layers.
struct PlanePair {
  Qz_Plane from, background;
};
std::vector<PlanePair> Qz__Planes(Qz_Image* target) {
  std::vector<PlanePair> planes;
  if (target->depth == 24)
    planes = {{target->r, target->undoR}, {target->g, target->undoG}, {target->b, target->undoB}};
  else
    planes = {{target->grey, target->undoGrey}};
  if (target->pictureAlpha && target->shownAlpha) planes.push_back({target->shownAlpha, target->pictureAlpha});
  return planes;
}

// One row's span of the target's planes baked into its background. Over a
// picture with an alpha the colours kept are the pixels' own (freed from the
// clear colour the layers were blended over), so that they show and save
// as they did with the layers.
void Qz__BakeSpan(const std::vector<PlanePair>& planes, bool withAlpha, int32_t y, int32_t least, size_t n) {
  if (!withAlpha) {
    for (const PlanePair& p : planes) std::memcpy(p.background[y] + least, p.from[y] + least, n);
    return;
  }
  const uint8_t* alpha = planes.back().from[y] + least;
  for (size_t i = 0; i + 1 < planes.size(); ++i) {
    const uint8_t* shown = planes[i].from[y] + least;
    uint8_t* own = planes[i].background[y] + least;
    for (size_t x = 0; x < n; ++x) own[x] = qz::colourFreedFromClear(shown[x], own[x], alpha[x]);
  }
  std::memcpy(planes.back().background[y] + least, alpha, n);
}

// The mask of an image layer is saved beside its background.
Qz_Plane Qz__MaskPlane(Qz_Image* target) {
  return target->type == kQzImageLayer && target->inner ? target->inner->grey : nullptr;
}

void Qz__SaveAndBake(CollapseData* c, Qz_Image* target) {
  const std::vector<PlanePair> planes = Qz__Planes(target);
  const bool withAlpha = target->pictureAlpha && target->shownAlpha;
  Qz_Plane mask = Qz__MaskPlane(target);
  size_t total = 0;
  for (const Span& s : c->spans)
    if (s.greatest >= s.least) total += size_t(s.greatest - s.least + 1);
  const size_t perPixel = planes.size() + (mask ? 1 : 0);
  c->savedPlanes = planes.size();
  c->nothingSaved = total == 0;
  try {
    c->saved.resize(total * perPixel);
  } catch (const std::bad_alloc&) {
    c->saved.clear();  // baked all the same: the collapse cannot be undone
  }
  uint8_t* out = c->saved.empty() ? nullptr : c->saved.data();
  for (size_t y = 0; y < c->spans.size(); ++y) {
    const Span s = c->spans[y];
    if (s.greatest < s.least) continue;
    const size_t n = size_t(s.greatest - s.least + 1);
    for (const PlanePair& p : planes)
      if (out) std::memcpy(out, p.background[y] + s.least, n), out += n;
    if (mask && out) std::memcpy(out, mask[y] + s.least, n), out += n;
    Qz__BakeSpan(planes, withAlpha, int32_t(y), s.least, n);
  }
}

// An image layer's mask takes in the grey of its active layer, where that
// layer lies over it: g + a (255 - g) / 255, truncated.
void Qz__MergeMask(Qz_Image* target) {
  Qz_Plane mask = Qz__MaskPlane(target);
  Qz_Image* source = target->activeLayer;
  if (!mask || !source || !source->grey) return;
  const int32_t ox = source->placement.layerX, oy = source->placement.layerY;
  const int32_t rows = std::min(target->inner->height, target->height);
  const int32_t columns = std::min(target->inner->width, target->width);
  for (int32_t y = std::max(oy, 0); y < std::min(rows, oy + source->height); ++y)
    for (int32_t x = std::max(ox, 0); x < std::min(columns, ox + source->width); ++x) {
      const int32_t g = mask[y][x], a = source->grey[y - oy][x - ox];
      mask[y][x] = uint8_t(g + a * (255 - g) / 255);
    }
}

// The layer's state before a fix.
FixedLayer Qz__LayerBeforeFix(Qz_Image* layer) {
  FixedLayer f{layer, nullptr, {}, {}, layer->needsFixing.load(), {}, {}, {}};
  std::memcpy(f.committedColour, layer->committedColour, sizeof f.committedColour);
  if (layer->spanLeast && layer->spanGreatest) {
    f.least.assign(layer->spanLeast, layer->spanLeast + layer->height);
    f.greatest.assign(layer->spanGreatest, layer->spanGreatest + layer->height);
  }
  return f;
}

// The modes a fix kept that nothing will put back (its data is gone, or it
// goes): they leave as any mode that leaves its layer does.
void Qz__RetireKeptModes(CollapseData* c) {
  std::vector<FixedLayer> fixed;
  fixed.swap(c->fixed);
  for (FixedLayer& f : fixed)
    if (f.modeBefore) Qz__RetireLayerMode(f.layer, f.modeBefore);
}

// Cleared, a layer adds nothing to the background that took it in. An
// image layer's pixels are its picture, not paint: cleared they would show
// black through its mask and the paint layer it holds, so those are cleared
// instead (the mask kept for an undo; the paint layer comes back by its
// replay).
void Qz__ClearFixedLayer(FixedLayer& f) {
  Qz_Image* layer = f.layer;
  if (layer->type != kQzImageLayer) {
    Qz_DoMethod(&layer->object, kQzImageClear);
    return;
  }
  if (Qz_Image* mask = layer->inner; mask && mask->grey) {
    f.mask.clear();
    for (int32_t y = 0; y < mask->height; ++y) {
      f.mask.insert(f.mask.end(), mask->grey[y], mask->grey[y] + mask->width);
      std::memset(mask->grey[y], 0, size_t(mask->width));
    }
    Qz_NoteImageChange(mask);
  }
  if (layer->activeLayer) Qz_DoMethod(&layer->activeLayer->object, kQzImageClear);
}

void Qz__Collapse(Qz_Object* self, CollapseData* c) {
  Qz_Image* target = Qz__Target(c);
  c->saved.clear();
  c->spans.clear();
  c->nothingSaved = false;
  if (!target || target->height <= 0) return;
  const bool fixing = Qz__Qualifier(self) == 1;
  if (fixing) {
    Qz__RetireKeptModes(c);
    for (Qz_Image* layer = first_layer(target); layer; layer = next_layer(layer)) {
      // A mode or colour chosen on an image layer waits on the paint layer it
      // holds: the fix commits it there, and its undo must give it back. It
      // comes first: clearing the image layer re-renders it, which would
      // commit the choice with nothing kept to give back.
      if (layer->type == kQzImageLayer && layer->activeLayer && layer->activeLayer != layer)
        c->fixed.push_back(Qz__LayerBeforeFix(layer->activeLayer));
      c->fixed.push_back(Qz__LayerBeforeFix(layer));
    }
  }
  c->spans = Qz__ChangedSpans(target, fixing);
  Qz__SaveAndBake(c, target);
  Qz__MergeMask(target);
  // The background took in the layers and their change spans were reset.
  Qz_NoteImageChange(target);
  if (target->inner) Qz_NoteImageChange(target->inner);
  if (!fixing) return;
  for (FixedLayer& f : c->fixed) {
    f.modeBefore = commitKeepingModeInForce(f.layer, f.modeBeforeName);
    commitLayerMode(f.layer);
    Qz__ClearFixedLayer(f);
    // Cleared, the layer adds nothing to the background that took it in:
    // no row of it differs, and the next fix saves only what is painted since.
    setChangedSpans(f.layer, false);
  }
  target->compositingSuspended.store(0);
}

// Before the layers are replayed: each waits to be fixed as it did, with
// the mode that was in force then and the colour it had committed.
void Qz__PutBackLayerStates(CollapseData* c) {
  bool announced = false;
  for (FixedLayer& f : c->fixed) {
    if (f.modeBefore) putChoiceBack(f.layer, f.modeBefore, f.modeBeforeName);
    announced = announced || f.modeBefore;
    f.modeBefore = nullptr;
    std::memcpy(f.layer->committedColour, f.committedColour, sizeof f.committedColour);
    if (f.layer->needsFixing.load() < f.needsFixing) f.layer->needsFixing.store(f.needsFixing);
    Qz_Image* mask = f.layer->inner;
    if (mask && mask->grey && f.mask.size() == size_t(mask->width) * size_t(mask->height)) {
      for (int32_t y = 0; y < mask->height; ++y)
        std::memcpy(mask->grey[y], f.mask.data() + size_t(y) * size_t(mask->width), size_t(mask->width));
      Qz_NoteImageChange(mask);
    }
    f.mask.clear();
    Qz_NoteImageChange(f.layer);
  }
  // Each layer given its choice back told the mode selector of it: the
  // selector ends on the active layer's, the mode the next stroke paints with.
  Qz_Image* target = Qz__Target(c);
  if (announced && target && target->activeLayer) announceLayerMode(target->activeLayer);
}

// After the replay, which marked the whole layer changed: each row's span
// is where the layer now holds anything, so that a redone fix saves no more
// of the background than the first one did (the undo memory keeps the
// older fixes) and the compositor still blends every painted pixel.
void Qz__SpansFromContent(Qz_Image* layer) {
  if (!layer->spanLeast || !layer->spanGreatest) return;
  const std::vector<Qz_Plane> planes =
      layer->depth == 8 ? std::vector<Qz_Plane>{layer->grey} : std::vector<Qz_Plane>{layer->r, layer->g, layer->b};
  for (Qz_Plane plane : planes)
    if (!plane) return;
  for (int32_t y = 0; y < layer->height; ++y) {
    int32_t least = layer->width - 1, greatest = kQzSpanUnchanged;
    for (Qz_Plane plane : planes) {
      const uint8_t* row = plane[y];
      int32_t x = 0;
      while (x < layer->width && row[x] == 0) ++x;
      if (x == layer->width) continue;
      int32_t last = layer->width - 1;
      while (row[last] == 0) --last;
      least = std::min(least, x);
      greatest = std::max(greatest, last);
    }
    layer->spanLeast[y] = least;
    layer->spanGreatest[y] = greatest;
  }
}

void Qz__PutBackSpans(CollapseData* c) {
  for (const FixedLayer& f : c->fixed) {
    Qz_Image* layer = f.layer;
    if (layer->type != kQzPaintLayer) continue;
    Qz__SpansFromContent(layer);
    // With the rows the fix found changed: what it baked came from them.
    if (f.least.size() != size_t(layer->height) || !layer->spanLeast) continue;
    for (int32_t y = 0; y < layer->height; ++y) {
      if (f.greatest[size_t(y)] < f.least[size_t(y)]) continue;
      layer->spanLeast[y] = std::min(layer->spanLeast[y], f.least[size_t(y)]);
      layer->spanGreatest[y] = std::max(layer->spanGreatest[y], f.greatest[size_t(y)]);
    }
  }
  c->fixed.clear();
}

QzWord Qz__Apply(Qz_Object* self, CollapseData* c, uint32_t lockMode) {
  Qz_Image* target = Qz__Target(c);
  if (!target) return 1;
  Qz_Image* parent = c->layer->parent ? c->layer->parent : target;
  // Under the read lock the collapse rewrites planes a re-render's strips
  // read: it waits, without the lock, until that pass has ended.
  if (lockMode == kQzLockRead) qz::awaitInterruptiblePass(parent);
  if (!Qz_LockImageA(parent, lockMode, nullptr)) return 0;
  parent->notifySuspend.fetch_add(1);
  Qz__Collapse(self, c);
  if (lockMode == kQzLockRead && Qz__Qualifier(self) == 2) {
    qz::fullProcessImage(parent);
    Qz_FullRedrawImage(parent);
  }
  parent->notifySuspend.fetch_sub(1);
  Qz_UnlockImageA(parent, lockMode, nullptr);
  return 1;
}

bool Qz__Restore(CollapseData* c, Qz_Image* target) {
  if (c->saved.empty() || c->spans.size() != size_t(target->height)) return false;
  const std::vector<PlanePair> planes = Qz__Planes(target);
  if (planes.size() != c->savedPlanes) return false;
  Qz_Plane mask = Qz__MaskPlane(target);
  const bool imageLayer = target->type == kQzImageLayer;
  const uint8_t* in = c->saved.data();
  for (size_t y = 0; y < c->spans.size(); ++y) {
    const Span s = c->spans[y];
    if (s.greatest < s.least || s.greatest >= target->width) continue;
    const size_t n = size_t(s.greatest - s.least + 1);
    for (const PlanePair& p : planes) {
      std::memcpy(p.background[y] + s.least, in, n);
      if (imageLayer) std::memcpy(p.from[y] + s.least, in, n);
      in += n;
    }
    if (mask) std::memcpy(mask[y] + s.least, in, n), in += n;
  }
  Qz_NoteImageChange(target);
  if (target->inner) Qz_NoteImageChange(target->inner);
  return true;
}

QzWord Qz__Undo(Qz_Object* self, CollapseData* c) {
  Qz_Image* target = Qz__Target(c);
  if (!target) return 1;
  Qz_Image* parent = c->layer->parent ? c->layer->parent : target;
  if (!Qz_LockImageA(parent, kQzLockExclusive, nullptr)) return 0;
  const bool restored = Qz__Restore(c, target);
  if (Qz__Qualifier(self) == 2)
    for (Qz_Image* layer = first_layer(parent); layer; layer = next_layer(layer))
      Qz_DoMethod(&layer->object, kQzImageClear);
  Qz_UnlockImageA(parent, kQzLockExclusive, nullptr);
  if (!restored && !c->nothingSaved) return 0;
  Qz__PutBackLayerStates(c);
  // The collapse cleared every layer of the target, not only the one it was
  // made for: each comes back by its replay (a stroke on the layer below a
  // new one was lost when only the new one was replayed).
  for (Qz_Image* layer = first_layer(target); layer; layer = next_layer(layer)) Qz_RedoAllLayerActions(layer);
  Qz__PutBackSpans(c);
  return 1;
}

QzWord Qz__DropSaved(CollapseData* c) {
  Qz__RetireKeptModes(c);
  const size_t freed = c->saved.size() + c->spans.size() * sizeof(Span);
  std::vector<uint8_t>().swap(c->saved);
  std::vector<Span>().swap(c->spans);
  return QzWord(freed);
}

QzWord Qz__Dispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  CollapseData* c = asCollapse(object);
  switch (id) {
    case kActionSetLayer: c->layer = reinterpret_cast<Qz_Image*>(args[0]); break;
    case kActionApply: case kActionApplyQuiet: return Qz__Apply(object, c, kQzLockRead);
    case kActionRedo: return Qz__Apply(object, c, kQzLockExclusive);
    case kActionUndo: return Qz__Undo(object, c);
    case kActionGetUndoable: return !c->saved.empty() || c->nothingSaved ? 1 : 0;
    // What the layers showed is baked beneath them: the picture shows the same.
    case kActionChangesPicture: return 0;
    case kActionBaseSize: return qz::kit::inherited(object, id, args) + 4;
    case kActionTotalSize: return qz::kit::inherited(object, id, args) + c->saved.size() + 4;
    case kActionDropUndoData: return Qz__DropSaved(c);
    case kActionGetName: return qz::toWord(Qz__ActionText(kCollapseName));
    default: break;
  }
  return qz::kit::inherited(object, id, args);
}

// Gone with its list (the document closes, or the history is dropped): a
// mode it keeps is in no layer and goes with it.
void Qz__TearDown(Qz_Object* object) {
  for (FixedLayer& f : asCollapse(object)->fixed) Qz_DisposeObject(f.modeBefore);
}

const ActionTraits kTraits = {"Data/Images/ToolBar/Fix", kActionRestorePoint | 0x1};

const qz::kit::ClassDecl kCollapseAction = actionClass(
    {.name = "CollapseAction", .classId = kImageActionClassId, .instance = qz::kit::instanceOf<CollapseData>(),
     .handler = Qz__Dispatch, .attributes = kAttributes, .tearDown = Qz__TearDown}, kTraits);

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitCollapseActionClass(Qz_GlobalData*) { return qz::kit::addClass(kCollapseAction); }
QZ_EXPORT void Qz_CleanupCollapseActionClass(void) { qz::kit::removeClass(kCollapseAction); }
QZ_EXTERN_C_END
