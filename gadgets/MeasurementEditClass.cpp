// MeasurementEdit: a number field showing a length or a resolution in the
// unit the user chose (followed by its suffix) while keeping the value in an
// internal unit. Every field listens to one global units object, so
// choosing a unit anywhere changes it in all fields; a field showing dots
// per inch keeps its unit. Numbers are printed in the C locale and read
// with a decimal point or comma; pixels are whole.
#include <atomic>
#include <optional>
#include <string>

#include "gadgets/measurement_units.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_text_entry.h"
#include "objects/qz_class_kit.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"

namespace {

// Made with the first field that needs it, gone with the class.
std::atomic<Qz_Object*> gUnitsObject{nullptr};

Qz_Object* Qz__UnitsObject() {
  if (Qz_Object* units = gUnitsObject.load()) return units;
  Qz_Object* made = Qz_CreateObject("Root");
  Qz_Object* expected = nullptr;
  if (!gUnitsObject.compare_exchange_strong(expected, made)) {
    Qz_DisposeObject(made);
    return expected;
  }
  return made;
}

struct Qz_MeasurementEditObject {
  Qz_Object header;
  Qz_Object* field = nullptr;
  int32_t unit = 0;          // shown
  int32_t internalUnit = 0;  // kept
  uint32_t word = 0;
  float resolution = float(qz::measure::kDefaultResolution);
  QzWord unitsNotify = 0;
  bool settingText = false;  // our own text change is not an edit
  // The value behind the text last shown, in the kept unit: while the text
  // is still ours, a change of unit carries this, not the rounded text.
  std::string shownText;
  double shownValue = 0;
};

Qz_MeasurementEditObject* Qz__Self(Qz_Object* o) { return qz::kit::self<Qz_MeasurementEditObject>(o); }

float Qz__Float(QzWord w) { return Qz_ULONGToFloat(w); }

// Shows the number of `value` (in the kept unit) with the shown unit's suffix.
void Qz__Show(Qz_MeasurementEditObject* m, const std::string& number, double value) {
  const std::string text = number + qz::measure::unitSuffix(m->unit);
  m->settingText = true;
  Qz_DoMethod(m->field, kStringEditSetText, text.c_str());
  m->settingText = false;
  const auto* shown = reinterpret_cast<const char*>(Qz_DoMethod(m->field, kStringEditGetText));
  m->shownText = shown ? shown : "";
  m->shownValue = value;
}

// Whole pixels; the other units take a fraction.
qz::measure::NumberForm Qz__Form(int32_t unit) {
  return unit == qz::measure::kPixels ? qz::measure::NumberForm::Whole : qz::measure::NumberForm::Fraction;
}

// The unit's name as a number may be followed by it: "cm" of " cm".
std::string Qz__UnitName(int32_t unit) {
  std::string name = qz::measure::unitSuffix(unit);
  return name.empty() ? name : name.substr(1);
}

// The text field reads what the shown unit takes, its name after it.
void Qz__TellField(Qz_MeasurementEditObject* m) {
  const bool whole = Qz__Form(m->unit) == qz::measure::NumberForm::Whole;
  Qz_DoMethod(m->field, kStringEditSetNumberForm, whole ? kStringEditWholeNumber : kStringEditFraction);
  const std::string name = Qz__UnitName(m->unit);
  Qz_DoMethod(m->field, kStringEditSetUnit, name.c_str());
}

// The field's number, converted from the shown unit into the kept one; a
// text that cannot be read keeps the value shown before it.
double Qz__Value(Qz_MeasurementEditObject* m) {
  const auto* text = reinterpret_cast<const char*>(Qz_DoMethod(m->field, kStringEditGetText));
  if (text && m->shownText == text) return m->shownValue;
  const auto shown = qz::measure::readTypedNumber(text ? text : "", Qz__Form(m->unit), Qz__UnitName(m->unit));
  if (!shown) return m->shownValue;
  return qz::measure::convert(*shown, m->unit, m->internalUnit, m->resolution);
}

// Whole millimetres and pixels, thousandths of the others, as a value set
// is shown.
int Qz__Decimals(int32_t unit) {
  return unit == qz::measure::kMillimetres || unit == qz::measure::kPixels ? 0 : 3;
}

// A value carried into another unit: thousandths without trailing zeros
// (whole pixels, which is all a pixel field takes), short enough for the
// field ("640 pixels", not "640.000000 pi" cut off) and close enough to
// read back as the value when typed over.
std::string Qz__Carried(double value, int32_t unit) {
  std::string text = qz::measure::formatFixed(value, unit == qz::measure::kPixels ? 0 : 3);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

QzWord Qz__SetUnit(Qz_MeasurementEditObject* m, int32_t unit) {
  if (m->unit == qz::measure::kDotsPerInch) return uint32_t(m->unit);
  const double value = Qz__Value(m);
  m->unit = unit;
  Qz__TellField(m);
  Qz__Show(m, Qz__Carried(qz::measure::convert(value, m->internalUnit, unit, m->resolution), unit), value);
  return uint32_t(m->unit);
}

// The number the user typed, as typed (its unit left off), and its value in
// the kept unit; nothing while the text is the field's own or unreadable.
struct TypedNumber {
  std::string digits;
  double value;
};

std::optional<TypedNumber> Qz__Typed(Qz_MeasurementEditObject* m) {
  const auto* text = reinterpret_cast<const char*>(Qz_DoMethod(m->field, kStringEditGetText));
  if (!text || m->shownText == text) return std::nullopt;
  const std::string unit = Qz__UnitName(m->unit);
  const auto shown = qz::measure::readTypedNumber(text, Qz__Form(m->unit), unit);
  if (!shown) return std::nullopt;
  return TypedNumber{std::string(qz::measure::typedNumberPart(text, unit)),
                     qz::measure::convert(*shown, m->unit, m->internalUnit, m->resolution)};
}

// A value set is shown in the shown unit; the very number the user typed
// stays as typed ("0,75", "12,5"), not rounded to the unit's decimals.
QzWord Qz__SetValue(Qz_MeasurementEditObject* m, QzWord pattern) {
  const double value = Qz__Float(pattern);
  if (const auto typed = Qz__Typed(m); typed && float(typed->value) == float(value))
    Qz__Show(m, typed->digits, value);
  else
    Qz__Show(m, qz::measure::formatFixed(qz::measure::convert(value, m->internalUnit, m->unit, m->resolution),
                                         Qz__Decimals(m->unit)),
             value);
  Qz_DoNotify(&m->header, kMeasurementSetValue, uint32_t(pattern));
  return 0;
}

QzWord Qz__Edited(Qz_MeasurementEditObject* m) {
  if (m->settingText) return 0;
  Qz_DoNotify(&m->header, kMeasurementSetValue, Qz_FloatToULONG(float(Qz__Value(m))));
  return 0;
}

QzWord Qz__SetResolution(Qz_MeasurementEditObject* m, QzWord pattern) {
  const float r = Qz__Float(pattern);
  // No resolution (0, negative, not a number) is the image default.
  m->resolution = (r > 0 && r == r) ? r : float(qz::measure::kDefaultResolution);
  // The text now means another value: it is read afresh.
  m->shownText.clear();
  return 0;
}

QzWord Qz__MeasurementEditDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  Qz_MeasurementEditObject* m = Qz__Self(object);
  switch (id) {
    case kMeasurementSetUnit: return Qz__SetUnit(m, int32_t(args[0]));
    case kMeasurementGetUnit: return uint32_t(m->unit);
    case kMeasurementSetValue: return Qz__SetValue(m, args[0]);
    case kMeasurementGetValue: return Qz_FloatToULONG(float(Qz__Value(m)));
    case kMeasurementSetResolution: return Qz__SetResolution(m, args[0]);
    case kMeasurementGetResolution: return Qz_FloatToULONG(m->resolution);
    case kMeasurementUnitChosen: return Qz_DoNotify(Qz__UnitsObject(), kMeasurementUnitChosen, uint32_t(args[0]));
    case kMeasurementEdited: return Qz__Edited(m);
    case kStringEditSetLive: return Qz_DoMethodA(m->field, id, args);  // its value then follows the typing
    default: return qz::kit::inherited(object, id, args);
  }
}

const qz::kit::Attribute kMeasurementAttributes[] = {
    {.setter = kMeasurementSetInternalUnit, .getter = kMeasurementGetInternalUnit,
     .field = qz::kit::field(&Qz_MeasurementEditObject::internalUnit)},
    {.setter = kMeasurementSetWord, .getter = kMeasurementGetWord, .field = qz::kit::field(&Qz_MeasurementEditObject::word)},
};

Qz_Object* Qz__MakeRow(Qz_Object*) { return Qz_CreateObject("Group", kGroupSetMode, 2, kGroupSetFrame, 11); }

bool Qz__SetUp(Qz_Object* object) {
  Qz_MeasurementEditObject* m = Qz__Self(object);
  // A value with its unit is short: squeezed, "10 mm" would read "10".
  m->field = Qz_CreateObject("StringEdit", kStringEditSetShowsWhole, 1);
  if (!m->field) return false;
  Qz__TellField(m);
  Qz_DoMethod(object->super, kGroupAddTail, m->field);
  Qz_AddNotify(m->field, kStringEditSetText, kNotifyAnyValue, object, 2, kMeasurementEdited, kNotifySameWord);
  if (Qz_Object* units = Qz__UnitsObject())
    m->unitsNotify = Qz_AddNotify(units, kMeasurementUnitChosen, kNotifyAnyValue, object, 2, kMeasurementSetUnit,
                                  kNotifySameWord);
  return true;
}

// A field that goes stops listening, so the next unit change cannot reach it.
void Qz__TearDown(Qz_Object* object) {
  Qz_MeasurementEditObject* m = Qz__Self(object);
  if (m->unitsNotify) Qz_RemoveNotify(gUnitsObject.load(), m->unitsNotify);
  m->unitsNotify = 0;
}

const qz::kit::ClassDecl kMeasurementEdit = {
    .name = "MeasurementEdit", .superName = "Group", .classId = kMeasurementEditClassId,
    .instance = qz::kit::instanceOf<Qz_MeasurementEditObject>(), .handler = Qz__MeasurementEditDispatch,
    .attributes = kMeasurementAttributes, .makeSuper = Qz__MakeRow, .setUp = Qz__SetUp, .tearDown = Qz__TearDown,
    .notice = "Length or resolution in the chosen unit"};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitMeasurementEditClass(Qz_GlobalData*) { return qz::kit::addClass(kMeasurementEdit); }
QZ_EXPORT void Qz_CleanupMeasurementEditClass(void) {
  qz::kit::removeClass(kMeasurementEdit);
  Qz_DisposeObject(gUnitsObject.exchange(nullptr));
}
QZ_EXPORT Qz_Object* Qz_MeasurementUnitsObject(void) { return Qz__UnitsObject(); }
QZ_EXTERN_C_END
