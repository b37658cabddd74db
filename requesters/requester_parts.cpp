/*
 * Builds the gadget trees the small requesters share. Rows pair a label with a field inside a
 * column group. The field helpers create and read measurement, number and radio gadgets.
 * showOverScreen runs the finished tree as a requester. Each labelledRow takes the field it is
 * given: the field ends up inside the row, or it is disposed when no row can be made. It returns
 * the field so the caller can read its value after the requester closes.
 */
#include "requesters/requester_parts.h"

#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/requester.h"
#include "image/qz_image.h"
#include "objects/catalogue.h"

namespace qz::requesters {
namespace {

constexpr uint32_t kWhiteText = 423;
constexpr uint32_t kCurrentColourText = 424;
constexpr uint32_t kNoFillText = 78;
constexpr uint32_t kOneShare = 100;

}  // namespace

const char* text(uint32_t n) {
  const char* s = Qz_CatalogString(n);
  return s ? s : "";
}

Qz_Object* labelledRow(Qz_Object* column, const char* label, Qz_Object* field) {
  Qz_Object* row = Qz_AddObject(column, "Group", kGroupSetMode, 2);
  // Without a row the field has nowhere to go, so it is disposed and null is returned. numberValue
  // and measurementValue then read 0 from that null.
  if (!row) {
    Qz_DisposeObject(field);
    return nullptr;
  }
  // Weight 0 keeps the label at its natural width, leaving the row's spare room to the field.
  Qz_AddObject(row, "Text", kRootSetLabel, label, kRootSetWeight, 0);
  if (field) {
    // One even share: a group's default weight asks twice the row's spare
    // room and pushes the field past the window's edge.
    Qz_DoMethod(field, kRootSetWeight, kOneShare);
    Qz_DoMethod(row, kGroupAddTail, field);
  }
  return field;
}

Qz_Object* labelledRow(Qz_Object* column, std::initializer_list<const char*> labels, std::size_t shown,
                       Qz_Object* field) {
  Qz_Object* row = Qz_AddObject(column, "Group", kGroupSetMode, 2);
  // A stack of every label as pages measures as wide as the widest; the
  // label shown sits at its left, a stretching space after it.
  Qz_Object* cell = row ? Qz_AddObject(row, "Group", kGroupSetMode, 4, kRootSetWeight, 0) : nullptr;
  if (!cell) {
    Qz_DisposeObject(field);
    return nullptr;
  }
  for (const char* label : labels) {
    if (Qz_Object* page = Qz_AddObject(cell, "Group", kGroupSetMode, 2)) {
      Qz_AddObject(page, "Text", kRootSetLabel, label, kRootSetWeight, 0);
      Qz_AddObject(page, "Space", kFixHeight, kSpaceZeroSize, kRootSetWeight, kOneShare);
    }
  }
  // shown indexes labels from 0. The scale requester passes the same list with 0 for width and 1
  // for height, so both label cells measure alike.
  Qz_DoMethod(cell, kGroupShowPage, uint32_t(shown));
  if (field) {
    Qz_DoMethod(field, kRootSetWeight, kOneShare);
    Qz_DoMethod(row, kGroupAddTail, field);
  }
  return field;
}

Qz_Object* measurementField(int32_t internalUnit, float value, float resolution) {
  // The stored and the shown unit both start as internalUnit. Floats travel as their bit pattern
  // through Qz_FloatToULONG, which measurementValue reverses with Qz_ULONGToFloat.
  return Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, internalUnit, kMeasurementSetUnit,
                         internalUnit, kMeasurementSetResolution, Qz_FloatToULONG(resolution),
                         kMeasurementSetValue, Qz_FloatToULONG(value));
}

float measurementValue(Qz_Object* field) {
  return field ? Qz_ULONGToFloat(Qz_DoMethod(field, kMeasurementGetValue)) : 0.0f;
}

Qz_Object* unitChooser(int32_t shown) {
  Qz_Object* chooser = Qz_CreateObject("MeasurementUnitsPrefs");
  if (chooser) Qz_DoMethod(chooser, kMeasurementUnitChosen, uint32_t(shown));
  return chooser;
}

Qz_Object* numberField(int32_t value) {
  // The number goes in as its uint32_t bit pattern, and numberValue casts the returned word back
  // to int32_t.
  return Qz_CreateObject("StringEdit", kStringEditSetNumeric, 1, kStringEditSetNumber, uint32_t(value));
}

int32_t numberValue(Qz_Object* field) {
  return field ? int32_t(Qz_DoMethod(field, kStringEditGetNumber)) : 0;
}

Qz_Object* radioColumn(std::initializer_list<const char*> labels, uint32_t marked) {
  Qz_Object* column = Qz_CreateObject("MutualExclude");
  if (!column) return nullptr;
  for (const char* label : labels) Qz_AddObject(column, "Text", kRootSetLabel, label);
  Qz_DoMethod(column, kMutualExcludeMark, marked);
  return column;
}

Qz_Object* fillChoice(uint32_t marked) {
  // The labels go in the order none, white, current colour, so fillChoice(1) marks white, matching
  // fillColour's choice 1.
  return radioColumn({text(kNoFillText), text(kWhiteText), text(kCurrentColourText)}, marked);
}

uint32_t fillColour(uint32_t choice) {
  // 0 gives 0 for no fill, 1 gives white and 2 gives the current colour. Any other value also
  // gives 0.
  if (choice == 1) return 0xFFFFFF;
  if (choice != 2) return 0;
  const Qz_ImageBase* base = Qz_GetImageBase();
  // Each channel is masked to a byte, with colour[0] in the low byte, then colour[1], then
  // colour[2]. Example: {255, 128, 0} gives 0x0080FF.
  return uint32_t(base->colour[0] & 0xFF) | uint32_t(base->colour[1] & 0xFF) << 8 |
         uint32_t(base->colour[2] & 0xFF) << 16;
}

// The requester's window stays outside every container: held by the screen
// object, the pop-ups inside it would not find it as their top window.
QzWord showOverScreen(const char* title, Qz_Object* content, int32_t width) {
  // A width of zero or below leaves the default-width tag out altogether rather than passing it
  // on.
  if (width <= 0) return Qz_ShowRequester(title, content, 0, nullptr, 0);
  return Qz_ShowRequester(title, content, 0, nullptr, 0, kRequesterTagDefaultWidth, width);
}

}  // namespace qz::requesters
