// Space: an empty filler of fixed or stretchable size, optionally an etched
// separator line.
#include "gadgets/qz_widgets.h"
#include "objects/qz_class_kit.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/graphics.h"

namespace {

// Per-object data that the class kit lays out after the Root header. The fixed sizes are 16-bit
// values and the minimums are single bytes, so a minimum can only be 0 to 255 pixels.
struct SpaceObject {
  Qz_Object header;
  uint16_t fixedWidth;   // 0 stretchable, 0xFFFF no room at all
  uint16_t fixedHeight;
  uint8_t etched;
  // A zero minimum counts as 1 pixel when the box is measured.
  uint8_t minWidth;
  uint8_t minHeight;
};

SpaceObject* asSpace(Qz_Object* o) { return reinterpret_cast<SpaceObject*>(o); }

// A zero size leaves the axis exactly as measure set it. Any other value pins the nominal, minimum
// and maximum to one number. kSpaceZeroSize is tested before clamping so that it pins to 0. Every
// other value is capped at 0x7FFF, because the box fields are int16_t; for example, 40000 becomes
// 32767.
void applyFixed(uint16_t fixed, int16_t* nominal, int16_t* minimum, int16_t* maximum) {
  if (fixed == 0) return;
  const int16_t v = fixed == kSpaceZeroSize ? 0 : int16_t(fixed > 0x7FFF ? 0x7FFF : fixed);
  *nominal = *minimum = *maximum = v;
}

// The box starts at the minimums, stretching up to kGadgetMaxSize, and then each fixed axis
// overrides it. For example, with minWidth 0, fixedWidth 0 and fixedHeight 10, the width runs from
// 1 to kGadgetMaxSize and the height is 10/10/10.
QzWord measure(SpaceObject* s) {
  Qz_LayoutBox* box = &Qz_RootInstance(&s->header)->box;
  box->minWidth = s->minWidth != 0 ? s->minWidth : 1;
  box->minHeight = s->minHeight != 0 ? s->minHeight : 1;
  box->maxWidth = box->maxHeight = kGadgetMaxSize;
  box->width = box->minWidth;
  box->height = box->minHeight;
  applyFixed(s->fixedWidth, &box->width, &box->minWidth, &box->maxWidth);
  applyFixed(s->fixedHeight, &box->height, &box->minHeight, &box->maxHeight);
  return 0;
}

QzWord draw(SpaceObject* s) {
  // A space with no fixed axis draws nothing, not even an erase.
  if (!s->etched || (s->fixedHeight == 0 && s->fixedWidth == 0)) return 0;
  Qz_Object* self = &s->header;
  const Qz_LayoutBox* box = &Qz_RootInstance(self)->box;
  if (box->width <= 0 || box->height <= 0) return 0;
  Qz_DrawInfo* info = Qz_LockDrawInfo(self);
  if (info == nullptr) return 0;
  RastPort* rp = info->rastPort;
  const int32_t right = box->left + box->width - 1, bottom = box->top + box->height - 1;
  // A fixed height gives a horizontal groove; otherwise the groove is vertical. When both axes are
  // fixed, the line is horizontal.
  if (s->fixedHeight != 0) {
    // For top 20 and height 8, mid is 24: the dark pen draws row 23 and pen 2 draws row 24. With
    // left 0 and width 10, the line spans x 1 to 7.
    const int32_t mid = box->top + box->height / 2;
    DrawLine(rp, box->left + 1, mid - 1, right - 2, mid - 1, info->darkPen);
    DrawLine(rp, box->left + 1, mid, right - 2, mid, 2);
  } else {
    const int32_t mid = box->left + box->width / 2;
    DrawLine(rp, mid - 1, box->top + 1, mid - 1, bottom - 2, info->darkPen);
    DrawLine(rp, mid, box->top + 1, mid, bottom - 2, 2);
  }
  Qz_UnlockDrawInfo(self);
  return 0;
}

// The box follows a fixed size at once, so a placed space need not be measured again.
QzWord fix(SpaceObject* s, bool width, QzWord value) {
  Qz_LayoutBox* box = &Qz_RootInstance(&s->header)->box;
  // A zero value marks the axis stretchable, but applyFixed ignores it, so the box keeps its old
  // pinned size until the next measure.
  const uint16_t v = uint16_t(value);
  if (width) {
    s->fixedWidth = v;
    applyFixed(v, &box->width, &box->minWidth, &box->maxWidth);
  } else {
    s->fixedHeight = v;
    applyFixed(v, &box->height, &box->minHeight, &box->maxHeight);
  }
  return 0;
}

QzWord spaceDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  SpaceObject* s = asSpace(object);
  switch (id) {
    case kSpaceSetSize:
      // Unlike fix, this leaves the box alone; the new size shows only at the next measure.
      s->fixedWidth = s->fixedHeight = uint16_t(args[0]);
      return 0;
    case kFixWidth: return fix(s, true, args[0]);
    case kFixHeight: return fix(s, false, args[0]);
    case kSpaceSetEtched: s->etched = uint8_t(args[0] != 0); return 0;
    case kSpaceGetEtched: return s->etched;
    // The value is truncated to 8 bits, so 300 is stored as 44.
    case kSpaceSetMinWidth: s->minWidth = uint8_t(args[0]); return 0;
    case kSpaceSetMinHeight: s->minHeight = uint8_t(args[0]); return 0;
    case kRootMeasure: return measure(s);
    case kRootDraw: return draw(s);
    default: return qz::kit::inherited(object, id, args);
  }
}

// The tags handed to Root: a weight of 400, ended by TAG_DONE.
const TagItem kSpaceSuperTags[] = {{kRootSetWeight, 400}, {TAG_DONE, 0}};

const qz::kit::ClassDecl kSpaceClass = {
    .name = "Space", .superName = "Root", .classId = kSpaceClassId,
    .instance = qz::kit::instanceOf<SpaceObject>(), .handler = spaceDispatch,
    .superTags = kSpaceSuperTags, .notice = "Filler and etched separator", .classValue = 400};

}  // namespace

// These are C-linkage entry points that register the declaration above with the class kit and
// remove it again.
QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitSpaceClass(Qz_GlobalData*) { return qz::kit::addClass(kSpaceClass); }
QZ_EXPORT void Qz_CleanupSpaceClass(void) { qz::kit::removeClass(kSpaceClass); }
QZ_EXTERN_C_END
