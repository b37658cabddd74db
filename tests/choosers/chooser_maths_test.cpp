// Tables for the arithmetic behind sliders, knobs, pop-up placement and
// measurement fields.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <optional>
#include <string>

#include "gadgets/measurement_units.h"
#include "gadgets/popup_placement.h"
#include "gadgets/slider_maths.h"
#include "chooser_support.h"

namespace {

using namespace qz::sliders;

// The offset is the value's share of the range times the track, clamped to the track. For -5 in
// -10..10 that is 5/20 of 60, or 15. With fromMaximum the scale is turned over, so the maximum
// sits at 0. An empty or upside-down range and a negative track all give 0.
TEST(SliderMaths, KnobOffsetAndDragStayInsideTheTrack) {
  struct Case {
    const char* name;
    int32_t track, value, minimum, maximum;
    bool fromMaximum;
    int32_t offset;
  };
  const Case cases[] = {
      {"minimum at the start", 100, 0, 0, 100, false, 0},
      {"middle", 100, 50, 0, 100, false, 50},
      {"maximum at the end", 100, 100, 0, 100, false, 100},
      {"vertical: maximum at the top", 100, 100, 0, 100, true, 0},
      {"vertical: minimum at the bottom", 100, 0, 0, 100, true, 100},
      {"negative range", 60, -5, -10, 10, false, 15},
      {"value past the maximum is clamped", 100, 500, 0, 100, false, 100},
      {"empty range is one position", 100, 7, 7, 7, false, 0},
      {"knob longer than the track", -20, 50, 0, 100, false, 0},
      {"range upside down", 100, 5, 10, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(knobOffset(c.track, c.value, c.minimum, c.maximum, c.fromMaximum), c.offset);
  }
  struct Drag {
    const char* name;
    int32_t start, delta, track, minimum, maximum, value;
  };
  // The new value is start plus delta times range over track, then clamped: 50 + 25*100/50 = 100.
  // A zero track is taken as 1, so 3*100 = 300 is clamped to 100. An empty range stays at its only
  // value, 4.
  const Drag drags[] = {
      {"one track length is the whole range", 0, 100, 100, 0, 200, 200},
      {"half", 50, 25, 50, 0, 100, 100},
      {"backwards, clamped", 10, -500, 100, 0, 100, 0},
      {"no room in the track divides by one", 0, 3, 0, 0, 100, 100},
      {"empty range", 4, 30, 100, 4, 4, 4},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(dragValue(d.start, d.delta, d.track, d.minimum, d.maximum), d.value);
  }
}

TEST(KnobMaths, AngleIsZeroUpAndGrowsClockwise) {
  struct Case {
    int32_t dx, dy, degrees;
  };
  // Screen y grows downwards, so a negative dy points up and gives 0. A pointer just left of
  // straight up gives 359, not a negative angle. A pointer on the centre gives 90.
  const Case cases[] = {{0, -10, 0},  {10, 0, 90},   {0, 10, 180}, {-10, 0, 270},
                        {10, -10, 45}, {10, 10, 135}, {-10, 10, 225}, {-10, -10, 315},
                        {-1, -1000, 359}, {0, 0, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(angleFromPointer(c.dx, c.dy), c.degrees);
  }
}

TEST(KnobMaths, GeometryIsASquareWithRoomForTheMark) {
  // Radius is (64 - 8 - 7) / 2, which is 24 after integer division. The centre is the corner plus
  // half the side plus one, so 43 and 53.
  const KnobGeometry k = placeKnob(10, 20, 100, 80, 64, 64);
  EXPECT_EQ(k.side, 64);
  EXPECT_EQ(k.radiusX, (64 - 8 - 7) / 2);
  EXPECT_EQ(k.radiusY, k.radiusX);
  EXPECT_EQ(k.centreX, 10 + 32 + 1);
  EXPECT_EQ(k.centreY, 20 + 32 + 1);
  struct Case {
    int32_t degrees, x, y;
  };
  const Case marks[] = {{0, k.centreX, k.centreY - k.radiusY},
                        {90, k.centreX + k.radiusX, k.centreY},
                        {180, k.centreX, k.centreY + k.radiusY},
                        {270, k.centreX - k.radiusX, k.centreY}};
  for (const Case& c : marks) {
    SCOPED_TRACE(c.degrees);
    const Point p = markCentre(k, c.degrees);
    EXPECT_NEAR(p.x, c.x, 1);
    EXPECT_NEAR(p.y, c.y, 1);
    // The mark's angle read back from the pointer is the one drawn.
    EXPECT_NEAR(angleFromPointer(p.x - k.centreX, p.y - k.centreY), c.degrees % 360, 1);
  }
}

TEST(PopUpPlacement, EachPlacementOpensWhereItShould) {
  using namespace qz::popups;
  // Every case starts from this input and changes only the placement and the window's left edge.
  PlacementInput base;
  base.windowLeft = 100;
  base.windowTop = 50;
  base.buttonLeft = 20;
  base.buttonTop = 30;
  base.buttonWidth = 40;
  base.buttonHeight = 16;
  base.pointerX = 25;
  base.pointerY = 35;
  base.shownWidth = 80;
  base.screenWidth = 1024;
  struct Case {
    const char* name;
    uint32_t placement;
    int32_t windowLeft;
    int32_t x, y;
    bool anchored, line;
  };
  // Traced with the base numbers: the pointer opens at 100+25, 50+35; over the button at 100+20,
  // 50+30; right of it at 120+40. With the window at 920, opening right would end at 1060, past
  // the 1024 screen, so it opens left at 920+20-80. Below is 80+16. Centred takes off half the
  // shown width (40) and half the button height (8). Any unknown value opens at the pointer with a
  // line under it.
  const Case cases[] = {
      {"0 at the pointer", 0, 100, 125, 85, false, false},
      {"1 over the button", 1, 100, 120, 80, false, false},
      {"4 over the button", 4, 100, 120, 80, false, false},
      {"2 right of the button", 2, 100, 160, 80, false, false},
      {"2 near the right edge opens on the left", 2, 920, 920 + 20 - 80, 80, false, false},
      {"8 below the button", 8, 100, 120, 96, false, false},
      {"16 grows up from the button", 16, 100, 120, 80, true, false},
      {"32 centred on the pointer", 32, 100, 100 + 25 - 40, 50 + 30 - 8, false, false},
      {"other: a line under the pointer", 0x12345, 100, 125, 85, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementInput in = base;
    in.placement = c.placement;
    in.windowLeft = c.windowLeft;
    const Placement p = placePopUp(in);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.anchoredAbove, c.anchored);
    EXPECT_EQ(p.lineUnderPointer, c.line);
  }
}

// Each parameter is a locale name. The suite is skipped where that locale cannot be made.
class MeasureUnits : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Copied into a string, because the next setlocale call may overwrite the text it returns.
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    if (!qztest::useLocale(GetParam())) GTEST_SKIP() << GetParam() << " cannot be made here";
    // A locale other than C must really print 1.5 as "1,5", or the cases would not test a decimal
    // comma.
    if (std::string(GetParam()) != "C") {
      char probe[16];
      std::snprintf(probe, sizeof probe, "%.1f", 1.5);
      ASSERT_STREQ(probe, "1,5") << "the locale writes a decimal comma";
    }
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  std::string saved_;
};

TEST_P(MeasureUnits, ConversionsPrintAndReadTheSameInEveryLocale) {
  using namespace qz::measure;
  struct Case {
    double value;
    int32_t from, to;
    double resolution;
    int decimals;
    const char* text;
  };
  // 144 pixels at 72 dpi is 2 inches. 300 pixels at 300 dpi is one inch, 25.4 mm, printed as "25"
  // with no decimals. The expected text uses a point in both locales.
  const Case cases[] = {
      {144, kPixels, kInches, 72, 6, "2.000000"},
      {10, kMillimetres, kCentimetres, 72, 6, "1.000000"},
      {1, kInches, kMillimetres, 72, 3, "25.400"},
      {300, kPixels, kMillimetres, 300, 0, "25"},
      {72, kPixels, kInches, 0, 3, "1.000"},  // no resolution: 72 dpi, never a division by zero
      {72, kPixels, kInches, -5, 3, "1.000"},
      {5, 9, kCentimetres, 72, 3, "0.500"},   // a unit outside 1..5 is taken as it stands (millimetres)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.from << "->" << c.to);
    const double converted = convert(c.value, c.from, c.to, c.resolution);
    EXPECT_EQ(formatFixed(converted, c.decimals), c.text);
    // Printed to 9 decimals and read back, the round trip must land within 1e-6 of the starting
    // value.
    const auto back = readTypedNumber(formatFixed(converted, 9), NumberForm::Fraction);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(convert(*back, c.to, c.from, c.resolution), c.value, 1e-6);
    // Converted there and back without printing, exact to 1e-9.
    EXPECT_NEAR(convert(converted, c.to, c.from, c.resolution), c.value, 1e-9);
  }
  // A decimal comma, leading blanks and the field's unit are all taken together.
  EXPECT_EQ(readTypedNumber("  2,5 inches", NumberForm::Fraction, "inches"), 2.5);
  EXPECT_STREQ(unitSuffix(kCentimetres), " cm");
  EXPECT_STREQ(unitSuffix(kMillimetres), " mm");
  EXPECT_STREQ(unitSuffix(kInches), " inches");
  EXPECT_STREQ(unitSuffix(kPixels), " pixels");
  EXPECT_STREQ(unitSuffix(kDotsPerInch), " dpi");
}

INSTANTIATE_TEST_SUITE_P(Locales, MeasureUnits, testing::Values("C", "de_DE.UTF-8"));

// What a user types into a number field: a decimal point or a decimal
// comma where a fraction is taken, and nothing else but digits, a sign, the
// field's unit and blanks around; any other text is refused whole.
TEST(NumberText, TypedNumbersReadWholeOrNotAtAll) {
  using qz::measure::NumberForm;
  constexpr NumberForm kWhole = NumberForm::Whole, kFraction = NumberForm::Fraction;
  struct Case {
    const char* text;
    NumberForm form;
    const char* unit;
    std::optional<double> value;
  };
  // A point or a comma is taken only in a fraction; hex is taken only in a whole number. Whole
  // numbers must fit 32 signed bits, so 2147483647 and 0x7FFFFFFF are the largest that read. A
  // unit matches in any case, with or without a blank before it.
  const Case cases[] = {
      {"0,75", kFraction, "", 0.75},
      {"0.75", kFraction, "", 0.75},
      {" 21,0 ", kFraction, "", 21.0},
      {"29,7 cm", kFraction, "cm", 29.7},
      {"29,7cm", kFraction, "cm", 29.7},
      {"2.5 INCHES", kFraction, "inches", 2.5},
      {"640 pixels", kWhole, "pixels", 640},
      {",5", kFraction, "", 0.5},
      {"5.", kFraction, "", 5.0},
      {"-3", kWhole, "", -3},
      {"-3", kFraction, "", -3},
      {"+4,5", kFraction, "", 4.5},
      {"-0", kWhole, "", 0},
      {"010", kWhole, "", 10},  // decimal, not octal
      {"2147483647", kWhole, "", 2147483647.0},
      {"-2147483648", kWhole, "", -2147483648.0},
      // Refused: a mark in a whole number, a second mark, letters, nothing.
      {"1,024", kWhole, "", std::nullopt},
      {"1.5", kWhole, "", std::nullopt},
      {"2,5,1", kFraction, "", std::nullopt},
      {"1.000,5", kFraction, "", std::nullopt},
      {"12abc", kWhole, "", std::nullopt},
      {"12abc", kFraction, "", std::nullopt},
      {"1e3", kFraction, "", std::nullopt},
      {"0x10", kWhole, "", 16},
      {"-0x1F", kWhole, "", -31},
      {"0x10", kFraction, "", std::nullopt},
      {"0x", kWhole, "", std::nullopt},
      {"0x1g", kWhole, "", std::nullopt},
      {"0x80000000", kWhole, "", std::nullopt},
      {"1 024", kWhole, "", std::nullopt},
      {"- 3", kWhole, "", std::nullopt},
      {"--3", kWhole, "", std::nullopt},
      {"", kWhole, "", std::nullopt},
      {"   ", kFraction, "", std::nullopt},
      {"-", kWhole, "", std::nullopt},
      {",", kFraction, "", std::nullopt},
      {"cm", kFraction, "cm", std::nullopt},
      {"12 mm", kFraction, "cm", std::nullopt},  // another unit than the field's
      {"2147483648", kWhole, "", std::nullopt},   // beyond 32 bits
      {"99999999999", kWhole, "", std::nullopt},
      {"inf", kFraction, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << (c.form == kWhole ? " (whole)" : " (fraction)"));
    EXPECT_EQ(qz::measure::readTypedNumber(c.text, c.form, c.unit), c.value);
  }
  // Digits past what a double holds are not a number either.
  EXPECT_EQ(qz::measure::readTypedNumber(std::string(400, '9'), kFraction), std::nullopt);
}

}  // namespace
