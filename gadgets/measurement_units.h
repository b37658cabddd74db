// Lengths and resolutions in the units a measurement field shows, and the
// number texts of the text fields. Numbers are printed in the C locale
// whatever LC_NUMERIC says; typed ones take a decimal point or comma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/qz_export.h"

namespace qz::measure {

enum Unit : int32_t { kCentimetres = 1, kMillimetres = 2, kInches = 3, kPixels = 4, kDotsPerInch = 5 };

// A resolution of 0 or below (or not a number) counts as 72 dots per inch.
inline constexpr double kDefaultResolution = 72.0;

// The value in one unit converted into another at a resolution in dots per
// inch; a unit outside 1..5 leaves the value as it is on that side.
QZ_EXPORT double convert(double value, int32_t fromUnit, int32_t toUnit, double resolution);

// " cm", " mm", " inches", " pixels", " dpi"; "" for others.
QZ_EXPORT const char* unitSuffix(int32_t unit);

// printf-style fixed notation with that many decimals, in the C locale.
QZ_EXPORT std::string formatFixed(double value, int decimals);

// What a typed number may hold besides its digits and sign.
enum class NumberForm { Whole, Fraction };

// The number a user typed, read whole: blanks around it, an optional sign,
// digits and, for a fraction, one decimal point or decimal comma (either
// is a decimal mark, whatever the locale), then the field's own unit name
// (blanks before it allowed) when one is given; a whole number may also be
// "0x" and hexadecimal digits. A leading 0 is decimal, as a user means it.
// Nothing for any other text: empty, a second mark, a mark in a whole
// number, letters, exponents, nor a whole number beyond 32 bits: such a
// text is refused, never cut or guessed.
QZ_EXPORT std::optional<double> readTypedNumber(std::string_view text, NumberForm form,
                                                std::string_view unit = {});

// The number part of a typed text: the blanks round it and the unit's name
// after it (any case, blanks before it allowed) left off.
QZ_EXPORT std::string_view typedNumberPart(std::string_view text, std::string_view unit = {});

}  // namespace qz::measure
