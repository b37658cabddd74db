/*
 * Converts lengths between the five units by way of millimetres, prints fixed-point numbers with
 * std::to_chars, and reads numbers typed into fields. readTypedNumber first calls typedNumberPart
 * to drop the blanks and the unit's name, then reads a sign and either "0x" hex digits or decimal
 * digits rebuilt into a text std::from_chars accepts.
 */
#include "gadgets/measurement_units.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace qz::measure {

namespace {

// 1 / 0.03937: a value converted there and back is unchanged.
constexpr double kMillimetresPerInch = 25.4000508001016;
constexpr double kInchesPerMillimetre = 0.03937;

// Whether the text ends with the unit's name, in any case.
bool Qz__EndsWithUnit(std::string_view text, std::string_view unit) {
  if (text.size() < unit.size()) return false;
  const std::string_view end = text.substr(text.size() - unit.size());
  for (std::size_t i = 0; i < unit.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(end[i])) != std::tolower(static_cast<unsigned char>(unit[i])))
      return false;
  return true;
}

// NaN fails r > 0 as well, so it too falls back to the default.
double Qz__Resolution(double r) { return (r > 0 && std::isfinite(r)) ? r : kDefaultResolution; }

double Qz__ToMillimetres(double v, int32_t unit, double r) {
  switch (unit) {
    case kCentimetres: return v * 10;
    case kInches:
    case kDotsPerInch: return v * kMillimetresPerInch;
    // Pixels become inches at r, then millimetres: 72 pixels at 72 dpi is 1 inch, 25.4 mm.
    case kPixels: return v / r * kMillimetresPerInch;
    default: return v;
  }
}

double Qz__FromMillimetres(double v, int32_t unit, double r) {
  switch (unit) {
    case kCentimetres: return v * 0.1;
    case kInches:
    case kDotsPerInch: return v * kInchesPerMillimetre;
    // The reverse: 25.4000508 mm at 72 dpi times 0.03937 gives back 72 pixels.
    case kPixels: return v * r * kInchesPerMillimetre;
    default: return v;
  }
}

}  // namespace

double convert(double value, int32_t fromUnit, int32_t toUnit, double resolution) {
  const double r = Qz__Resolution(resolution);
  // An unknown unit falls to the default case on its side, so the value is read or left as
  // millimetres there.
  return Qz__FromMillimetres(Qz__ToMillimetres(value, fromUnit, r), toUnit, r);
}

const char* unitSuffix(int32_t unit) {
  switch (unit) {
    case kCentimetres: return " cm";
    case kMillimetres: return " mm";
    case kInches: return " inches";
    case kPixels: return " pixels";
    case kDotsPerInch: return " dpi";
    default: return "";
  }
}

std::string formatFixed(double value, int decimals) {
  char buffer[400];
  if (!std::isfinite(value)) value = 0;
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // A result too long for the buffer, such as one with hundreds of decimals, prints as "0".
  if (r.ec != std::errc()) return "0";
  return std::string(buffer, r.ptr);
}

std::string_view typedNumberPart(std::string_view text, std::string_view unit) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto trim = [&](std::string_view& t) {
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  };
  trim(text);
  trim(unit);
  // Only a whole case-blind match at the end is removed: "12 MM" with unit "mm" leaves "12", and
  // "mm" alone leaves an empty text that is refused below.
  if (!unit.empty() && Qz__EndsWithUnit(text, unit)) {
    text.remove_suffix(unit.size());
    trim(text);
  }
  return text;
}

std::optional<double> readTypedNumber(std::string_view text, NumberForm form, std::string_view unit) {
  text = typedNumberPart(text, unit);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A whole number may be written in hexadecimal, as the fields always read it.
  if (form == NumberForm::Whole && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    int64_t value = 0;
    const auto r = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    // Range is checked in 64 bits: "0x80000000" is refused, "-0x80000000" gives INT32_MIN.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return double(value);
  }
  // The digits with a '.' for the mark, and a 0 on a side the mark has bare.
  std::string digits = "0";
  bool marked = false, anyDigit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
      anyDigit = true;
    } else if ((c == '.' || c == ',') && form == NumberForm::Fraction && !marked) {
      digits += '.';
      marked = true;
    } else {
      return std::nullopt;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (marked) digits += '0';
  double value = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  if (negative) value = -value;
  if (form == NumberForm::Whole && (value < INT32_MIN || value > INT32_MAX)) return std::nullopt;
  return value == 0 ? 0.0 : value;  // no "-0"
}

}  // namespace qz::measure
