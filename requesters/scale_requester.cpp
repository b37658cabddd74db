// The scale requester: the new width and height, optionally in proportion,
// smooth resampling and whether the layers scale too; applied through the
// undoable scaling.
#include <algorithm>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_text_entry.h"
#include "image/qz_scaling.h"
#include "objects/qz_notify.h"
#include "requesters/qz_requesters.h"
#include "requesters/requester_parts.h"

namespace {

using namespace qz::requesters;

constexpr uint32_t kTitleText = 220;
constexpr uint32_t kWidthText = 426, kHeightText = 427;
constexpr uint32_t kProportionsText = 444, kSmoothText = 445, kLayersText = 446;
constexpr uint32_t kProportionsFlag = 2;  // kept with the scaling flags, which leave it unused

// Shared with Qz__FollowProportions through the callback's user word, so it has to stay alive
// while the requester runs. It sits on Qz_ShowScaleRequestor's stack.
struct ScaleFields {
  Qz_Object* width = nullptr;
  Qz_Object* height = nullptr;
  Qz_Object* proportions = nullptr;
  int32_t startWidth = 1, startHeight = 1;
  bool updating = false;  // the other field is being set from this one
};

int32_t Qz__Proportional(int32_t other, int32_t value, int32_t start) {
  // Scales other by value / start in 64 bits, rounding down, and clamps the result to
  // 1..INT32_MAX. Example: with a start of 800 x 600 and 400 typed for width, the height becomes
  // 600 × 400 / 800 = 300.
  const int64_t v = start > 0 ? int64_t(other) * std::max(value, 1) / start : value;
  return int32_t(std::clamp<int64_t>(v, 1, INT32_MAX));
}

void Qz__FollowProportions(QzWord user, Qz_Object* source, uint32_t, const QzWord* values) {
  auto* f = reinterpret_cast<ScaleFields*>(user);
  // With the proportions box unchecked or missing, the two fields change on their own.
  if (f->updating || !f->proportions || Qz_DoMethod(f->proportions, kCheckBoxGetState) == 0) return;
  const int32_t value = int32_t(values[0]);
  if (value < 1) return;  // a field emptied to type anew leaves the other as it was
  // Setting the other field fires that field's own notify, which would set this one back. The flag
  // makes that echo return at once.
  f->updating = true;
  // The other side is worked out from the starting size, not from its current value, so repeated
  // edits do not pile up rounding.
  if (source == f->width)
    Qz_DoMethod(f->height, kStringEditSetNumber, uint32_t(Qz__Proportional(f->startHeight, value, f->startWidth)));
  else
    Qz_DoMethod(f->width, kStringEditSetNumber, uint32_t(Qz__Proportional(f->startWidth, value, f->startHeight)));
  f->updating = false;
}

Qz_Object* Qz__FlagBox(Qz_Object* column, uint32_t label, uint32_t flags, uint32_t bit) {
  // The box starts checked when bit is set in flags.
  return Qz_AddObject(column, "CheckBox", kRootSetLabel, text(label), kCheckBoxSetState, (flags & bit) ? 1 : 0);
}

uint32_t Qz__FlagFrom(Qz_Object* box, uint32_t flags, uint32_t bit) {
  if (!box) return flags;
  // When the box was not made, the flag stays as it was passed in.
  return Qz_DoMethod(box, kCheckBoxGetState) ? flags | bit : flags & ~bit;
}

}  // namespace

QZ_EXTERN_C_BEGIN

QZ_EXPORT uint32_t Qz_ShowScaleRequestor(int32_t* width, int32_t* height, uint32_t* flags) {
  if (!width || !height || !flags) return 0;
  Qz_Object* column = Qz_CreateObject("Group", kGroupSetMode, 1);
  if (!column) return 0;
  ScaleFields f;
  // The starting sizes are at least 1, so Qz__Proportional never divides by zero.
  f.startWidth = std::max(*width, 1);
  f.startHeight = std::max(*height, 1);
  const auto labels = {text(kWidthText), text(kHeightText)};
  f.width = labelledRow(column, labels, 0, numberField(*width));
  f.height = labelledRow(column, labels, 1, numberField(*height));
  f.proportions = Qz__FlagBox(column, kProportionsText, *flags, kProportionsFlag);
  Qz_Object* smooth = Qz__FlagBox(column, kSmoothText, *flags, kQzScaleSmooth);
  Qz_Object* layers = Qz__FlagBox(column, kLayersText, *flags, kQzScaleLayers);
  for (Qz_Object* field : {f.width, f.height})
    if (field) {
      // The other field follows as the number is typed.
      Qz_DoMethod(field, kStringEditSetLive, 1);
      Qz_AddCallBackNotify(field, kStringEditSetNumber, kNotifyAnyValue, Qz__FollowProportions,
                           reinterpret_cast<QzWord>(&f));
    }
  // OK counts only when both number fields exist. Otherwise nothing is written back.
  const bool ok = showOverScreen(text(kTitleText), column, 0) == 1 && f.width && f.height;
  if (ok) {
    *width = std::max(numberValue(f.width), 1);
    *height = std::max(numberValue(f.height), 1);
    // Each box feeds its result into the next, and bits of *flags that no box covers pass through
    // unchanged.
    uint32_t chosen = Qz__FlagFrom(f.proportions, *flags, kProportionsFlag);
    chosen = Qz__FlagFrom(smooth, chosen, kQzScaleSmooth);
    *flags = Qz__FlagFrom(layers, chosen, kQzScaleLayers);
  }
  // The column is disposed on OK and on Cancel alike, after the values have been read.
  Qz_DisposeObject(column);
  return ok ? 1 : 0;
}

QZ_EXPORT uint32_t Qz_DoScaleRequestor(Qz_Image* image, int32_t* width, int32_t* height, uint32_t* flags) {
  // A cancelled requester returns 0 before any scaling.
  if (!image || !Qz_ShowScaleRequestor(width, height, flags)) return 0;
  // The proportions bit is taken off before the flags reach the scaling and the undoable bit is
  // added. *flags keeps the proportions choice for the caller.
  return uint32_t(Qz__ScaleImage(image, *width, *height, (*flags & ~kProportionsFlag) | kQzScaleUndoable));
}

QZ_EXTERN_C_END
