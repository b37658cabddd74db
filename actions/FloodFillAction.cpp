// FloodFillAction: fills the region of similar colour around each of its
// points into a paint layer's transparency. The region's soft mask is
// measured on the document's background (a grey one's grey) and added to the
// layer (taken away for the other button), so the layer's mode shows through
// it; a grey document shows the grey of the layer's colour there. The action
// also answers whether it would change its layer, so a tool can leave a fill
// that changes nothing off the undo list.
#include "actions/action_internal.h"
#include "actions/flood_fill.h"

namespace {

using namespace qz::actions;

constexpr uint32_t kFloodFillName = 126;  // catalogue

struct FloodFillData {
  Qz_Object header;
  int32_t tolerance = 0;
  int32_t softness = 0;
};

const qz::kit::Attribute kAttributes[] = {
    {.setter = kFloodFillSetTolerance, .getter = kFloodFillGetTolerance,
     .field = qz::kit::field(&FloodFillData::tolerance), .answersZero = true},
    {.setter = kFloodFillSetSoftness, .getter = kFloodFillGetSoftness,
     .field = qz::kit::field(&FloodFillData::softness), .answersZero = true},
};

// The layer's placement in the document, kept inside the document.
FloodClip Qz__Clip(const Qz_Image* document, const Qz_Image* layer) {
  const auto fit = [](int32_t v, int32_t limit) { return std::min(std::max(v, 0), limit); };
  const int32_t left = layer->placement.layerX, top = layer->placement.layerY;
  return FloodClip{fit(left, document->width), fit(top, document->height), fit(left + layer->width, document->width),
                   fit(top + layer->height, document->height)};
}

Qz_Image* Qz__MakeMask(const Qz_Image* layer) {
  auto* mask = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzPaintLayer));
  if (mask && Qz_AllocImage(mask, layer->width, layer->height, 8, kQzAllocNoThread | kQzAllocNoUndo, nullptr))
    return mask;
  if (mask) Qz_DisposeObject(&mask->object);
  return nullptr;
}

// The fill's mask from one point, in a mask image of the layer's size; the
// rectangle it wrote (document pixels), empty when none.
FloodClip Qz__MaskFrom(FloodFillData* f, Qz_Image* document, Qz_Image* layer, Qz_Image* mask, int32_t x, int32_t y) {
  const FloodSettings settings{f->tolerance, f->softness};
  if ((100 - int64_t(settings.softness)) * settings.tolerance / 100 == settings.tolerance) return {};  // no ramp
  return floodFillMask(document, Qz__Clip(document, layer), settings, x, y, mask->grey, layer->placement.layerX,
                       layer->placement.layerY);
}

void Qz__FillFrom(FloodFillData* f, Qz_Image* document, Qz_Image* layer, int32_t x, int32_t y, bool add) {
  Qz_Image* mask = Qz__MakeMask(layer);
  if (!mask) return;
  const FloodClip written = Qz__MaskFrom(f, document, layer, mask, x, y);
  // The mask is 0 outside what the fill wrote, and adding or taking away 0
  // changes nothing: only the written rectangle is combined.
  const int32_t left = written.left - layer->placement.layerX, top = written.top - layer->placement.layerY;
  const int32_t width = written.right - written.left, height = written.bottom - written.top;
  if (width > 0 && height > 0) {
    if (add)
      Qz_AddImageToImage(layer, left, top, mask, left, top, width, height);
    else
      Qz_SubtractImageFromImage(layer, left, top, mask, left, top, width, height);
  }
  Qz_ModifiedAllImageData(layer);
  Qz_DisposeObject(&mask->object);
}

// Whether the mask from one point, added (taken away), would change a pixel
// of the layer: one it reaches that is not opaque (not clear) yet.
bool Qz__ChangesFrom(FloodFillData* f, Qz_Image* document, Qz_Image* layer, int32_t x, int32_t y, bool add) {
  Qz_Image* mask = Qz__MakeMask(layer);
  if (!mask) return false;
  const FloodClip written = Qz__MaskFrom(f, document, layer, mask, x, y);
  const uint8_t unchanged = add ? 255 : 0;
  bool changes = false;
  for (int32_t y0 = written.top; y0 < written.bottom && !changes; ++y0) {
    const int32_t row = y0 - layer->placement.layerY;
    for (int32_t x0 = written.left; x0 < written.right && !changes; ++x0) {
      const int32_t column = x0 - layer->placement.layerX;
      changes = mask->grey[row][column] != 0 && layer->grey[row][column] != unchanged;
    }
  }
  Qz_DisposeObject(&mask->object);
  return changes;
}

struct FillTarget {
  Qz_Image *document, *layer;
  Qz_Object* points;
  bool add;
};

// What the fill works on; no layer when it has nothing to fill.
FillTarget Qz__Target(Qz_Object* object) {
  auto* layer = reinterpret_cast<Qz_Image*>(Qz_DoMethod(object->super, kActionGetLayer));
  auto* document = reinterpret_cast<Qz_Image*>(Qz_DoMethod(object->super, kActionGetImage));
  if (!document && layer) document = layer->parent;
  auto* points = reinterpret_cast<Qz_Object*>(Qz_DoMethod(object->super, kActionGetPoints));
  if (!layer || !document || !points || layer->depth != 8 || !layer->grey) return {};
  return {document, layer, points, Qz_DoMethod(object->super, kActionGetQualifier) == 1};
}

// Calls `fill` with each point's x and y until it answers true; true when one did.
template <typename Fill>
bool Qz__EachPoint(Qz_Object* points, Fill fill) {
  for (Qz_Object* p = listFirst(points); p; p = listOlder(points, p))
    if (classIdOf(p) == kPointActionClassId &&
        fill(int32_t(Qz_DoMethod(p, kActionGetX)), int32_t(Qz_DoMethod(p, kActionGetY))))
      return true;
  return false;
}

QzWord Qz__Apply(Qz_Object* object) {
  FloodFillData* f = reinterpret_cast<FloodFillData*>(object);
  const FillTarget t = Qz__Target(object);
  if (!t.layer) return 1;
  Qz__EachPoint(t.points, [&](int32_t x, int32_t y) {
    Qz__FillFrom(f, t.document, t.layer, x, y, t.add);
    return false;
  });
  keepLayerCheckpoint(object, t.layer, t.document);
  return 1;
}

// Each point's mask is measured on the background alone and all of them go
// the same way (up, or down for the other button), so the points together
// change the layer exactly when one of them alone would.
QzWord Qz__ChangesLayer(Qz_Object* object) {
  FloodFillData* f = reinterpret_cast<FloodFillData*>(object);
  const FillTarget t = Qz__Target(object);
  if (!t.layer) return 0;
  const auto changesFrom = [&](int32_t x, int32_t y) { return Qz__ChangesFrom(f, t.document, t.layer, x, y, t.add); };
  return Qz__EachPoint(t.points, changesFrom) ? 1 : 0;
}

QzWord Qz__Dispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kActionApply:
    case kActionApplyQuiet: return Qz__Apply(object);
    case kFloodFillChangesLayer: return Qz__ChangesLayer(object);
    default: return qz::kit::inherited(object, id, args);
  }
}

bool Qz__SetUp(Qz_Object* self) {
  Qz_DoMethod(self->super, kActionSetName, Qz__ActionText(kFloodFillName));
  return true;
}

const ActionTraits kTraits = {"Data/Images/ToolBar/FloodFill", 0x2};

const qz::kit::ClassDecl kFloodFillAction = actionClass(
    {.name = "FloodFillAction", .classId = kFloodFillActionClassId,
     .instance = qz::kit::instanceOf<FloodFillData>(), .handler = Qz__Dispatch, .attributes = kAttributes,
     .setUp = Qz__SetUp},
    kTraits);

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitFloodFillActionClass(Qz_GlobalData*) { return qz::kit::addClass(kFloodFillAction); }
QZ_EXPORT void Qz_CleanupFloodFillActionClass(void) { qz::kit::removeClass(kFloodFillAction); }
QZ_EXTERN_C_END
