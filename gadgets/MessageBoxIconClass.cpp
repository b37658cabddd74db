// MessageBoxIcon: the picture beside a message box's text, a warning
// triangle with "!" or a round question mark, so a warning never looks like
// a question. Drawn in spans of direct colours, the same on every display.
#include <cmath>
#include <cstdlib>

#include "gadgets/qz_widgets.h"
#include "objects/qz_class_kit.h"
#include "objects/draw/qz_draw.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/graphics.h"

namespace {

constexpr int32_t kSide = 32;
// COLORREF (0x00BBGGRR).
constexpr uint32_t kWarningFill = 0x0000CCFF;   // amber
constexpr uint32_t kQuestionFill = 0x00B4641E;  // blue
constexpr uint32_t kOutline = 0x00202020;
constexpr uint32_t kMarkOnWarning = 0x00000000;
constexpr uint32_t kMarkOnQuestion = 0x00FFFFFF;

struct MessageBoxIconObject {
  Qz_Object header;
  uint32_t kind;
};

MessageBoxIconObject* asIcon(Qz_Object* o) { return reinterpret_cast<MessageBoxIconObject*>(o); }

struct Rect {
  int32_t x, y, w, h;
};

void fill(RastPort* rp, int32_t left, int32_t top, const Rect& r, uint32_t colour) {
  FillPixelArray(rp, left + r.x, top + r.y, r.w, r.h, colour);
}

// A triangle standing on its base, outlined, with "!" inside.
void drawWarning(RastPort* rp, int32_t left, int32_t top) {
  // Each row y from 1 to 30 gets a span that widens with y, half = y * 15 / 30: y = 1 gives half 0
  // and x 15..16, y = 30 gives half 15 and x 0..31. The span is painted in outline colour. Then a
  // fill span two pixels in from each side covers it, only on rows 3 to 29 and only when the span
  // is wider than 4 pixels.
  for (int32_t y = 1; y < kSide - 1; ++y) {
    const int32_t half = (y * (kSide / 2 - 1)) / (kSide - 2);
    const int32_t x0 = kSide / 2 - 1 - half, x1 = kSide / 2 + half;
    fill(rp, left, top, {x0, y, x1 - x0 + 1, 1}, kOutline);
    if (y > 2 && y < kSide - 2 && x1 - x0 > 3) fill(rp, left, top, {x0 + 2, y, x1 - x0 - 3, 1}, kWarningFill);
  }
  // The bar and dot of "!" go last, over the fill.
  for (const Rect& r : {Rect{14, 10, 4, 12}, Rect{14, 24, 4, 3}}) fill(rp, left, top, r, kMarkOnWarning);
}

// A filled circle with "?" inside.
void drawQuestion(RastPort* rp, int32_t left, int32_t top) {
  // Rows are sampled at their centres (y + 0.5), and rows whose centre lies beyond the radius are
  // skipped. Half is the rounded half chord: y = 15 gives dy = -0.5, sqrt(240) ≈ 15.49, half 15, a
  // span at x 1..30.
  const double radius = kSide / 2.0 - 0.5;
  for (int32_t y = 0; y < kSide; ++y) {
    const double dy = y + 0.5 - kSide / 2.0;
    if (std::fabs(dy) > radius) continue;
    const auto half = static_cast<int32_t>(std::lround(std::sqrt(radius * radius - dy * dy)));
    fill(rp, left, top, {kSide / 2 - half, y, 2 * half, 1}, kOutline);
    // The fill starts one pixel in, leaving a one-pixel outline, and only when the span is wide
    // enough.
    if (half > 1) fill(rp, left, top, {kSide / 2 - half + 1, y, 2 * half - 2, 1}, kQuestionFill);
  }
  // These rectangles form the hook, stem and dot of "?", drawn over the fill.
  const Rect mark[] = {{11, 7, 10, 3}, {9, 9, 4, 4}, {19, 9, 4, 7}, {15, 15, 6, 3}, {14, 17, 4, 4}, {14, 23, 4, 3}};
  for (const Rect& r : mark) fill(rp, left, top, r, kMarkOnQuestion);
}

// Minimum, maximum and current size are all kSide, so layout can neither stretch nor squeeze the
// picture.
QzWord measure(MessageBoxIconObject* icon) {
  Qz_LayoutBox* b = &Qz_RootInstance(&icon->header)->box;
  b->width = b->minWidth = b->maxWidth = kSide;
  b->height = b->minHeight = b->maxHeight = kSide;
  return 0;
}

QzWord draw(MessageBoxIconObject* icon) {
  Qz_Object* self = &icon->header;
  const Qz_LayoutBox* b = &Qz_RootInstance(self)->box;
  // A box smaller than the picture draws nothing.
  if (b->width < kSide || b->height < kSide) return 0;
  Qz_DrawInfo* info = Qz_LockDrawInfo(self);
  // Only a lock that was taken is released after drawing.
  if (info == nullptr) return 0;
  if (icon->kind == kMessageBoxIconWarning) {
    drawWarning(info->rastPort, b->left, b->top);
  } else {
    drawQuestion(info->rastPort, b->left, b->top);
  }
  Qz_UnlockDrawInfo(self);
  return 0;
}

QzWord iconDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  MessageBoxIconObject* icon = asIcon(object);
  switch (id) {
    // The kind is only stored; the new picture appears at the next kRootDraw.
    case kMessageBoxIconSetKind: icon->kind = uint32_t(args[0]); return 0;
    case kMessageBoxIconGetKind: return icon->kind;
    case kRootMeasure: return measure(icon);
    case kRootDraw: return draw(icon);
    default: return qz::kit::inherited(object, id, args);
  }
}

// Weight 0 keeps the icon at its own size however much room the message box has.
const TagItem kIconSuperTags[] = {{kRootSetWeight, 0}, {TAG_DONE, 0}};

const qz::kit::ClassDecl kMessageBoxIconClass = {
    .name = "MessageBoxIcon", .superName = "Root", .classId = kMessageBoxIconClassId,
    .instance = qz::kit::instanceOf<MessageBoxIconObject>(), .handler = iconDispatch,
    .superTags = kIconSuperTags, .notice = "Warning or question picture of a message box"};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitMessageBoxIconClass(Qz_GlobalData*) { return qz::kit::addClass(kMessageBoxIconClass); }
QZ_EXPORT void Qz_CleanupMessageBoxIconClass(void) { qz::kit::removeClass(kMessageBoxIconClass); }
QZ_EXTERN_C_END
