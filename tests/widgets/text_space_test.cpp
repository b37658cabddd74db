/*
 * Exercises the Text and Space gadgets on the test canvas. Most tests create an object, attach it,
 * measure it or place it with placeAt, draw it, then check pixels through at() or ink() before
 * disposing of it. Text tests cover sizes derived from label lines, mode and rotation; number
 * formatting into labels; wrapping; block alignment; and drawing by selected, disabled and
 * fixed-width state. Space tests cover fixed and minimum sizes and the etched separator. Because
 * the font is a fixed 8 x 13, every expected size is a multiple of kW or kH.
 */
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "gadgets/qz_widgets.h"

namespace {

using TextSpace = qztest::Canvas;

// The fixed-metric test font: 8 x 13.
constexpr int kW = 8, kH = 13;

TEST_F(TextSpace, TextMeasuresItsLines) {
  struct Case {
    const char* label;
    QzWord mode, turns;
    int nominalW, nominalH, maxW, maxH;
  };
  // "one\nthree\nx" is as wide as "three" (5 x 8 = 40) and 3 x 13 = 39 high. In mode 4 the nominal
  // width shrinks to 8 and the maximum height becomes 1280. Turns 1 and 3 swap width and height;
  // turns 2 keeps them.
  const Case cases[] = {
      {"one\nthree\nx", 1, 0, 5 * kW, 3 * kH, 1280, 3 * kH},
      {"", 1, 0, 0, kH, 1280, kH},
      {"ab\n\r", 1, 0, 2 * kW, kH, 1280, kH},  // a closing line break + return opens no line
      {"ab\r\ncd", 0, 0, 2 * kW, 2 * kH, 1280, 2 * kH},
      {"one two three", 4, 0, 8, kH, 1280, 1280},
      {"abc", 1, 1, kH, 3 * kW, kH, 3 * kW},
      {"abc", 1, 3, kH, 3 * kW, kH, 3 * kW},
      {"abc", 1, 2, 3 * kW, kH, 1280, kH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.label << "\" mode " << c.mode << " turns " << c.turns);
    Qz_Object* t = attach(Qz_CreateObject("Text", kRootSetLabel, c.label, kTextSetMode, c.mode,
                                          kTextSetRotation, c.turns));
    ASSERT_NE(t, nullptr);
    Qz_DoMethod(t, kRootMeasure);
    const Qz_LayoutBox* b = box(t);
    EXPECT_EQ(b->width, c.nominalW);
    EXPECT_EQ(b->minWidth, c.nominalW);
    EXPECT_EQ(b->height, c.nominalH);
    EXPECT_EQ(b->minHeight, c.nominalH);
    EXPECT_EQ(b->maxWidth, c.maxW);
    EXPECT_EQ(b->maxHeight, c.maxH);
    Qz_DisposeObject(t);
  }
}

TEST_F(TextSpace, FormattedTextShowsTheNumberAndNeverObeysAForeignFormat) {
  struct Case {
    const char* label;
    int32_t number;
    const char* shown;
  };
  const Case cases[] = {
      {"%ld%%", 50, "50%"},       {"%d px", -7, "-7 px"},     {"%04lx", 255, "00ff"},
      {"", 5, ""},                {"%s%n", 5, "%s%n"},        {"%d and %d", 1, "%d and %d"},
      {"%999d", 1, "%999d"},      {"100%", 3, "100%"},
      // The unsigned conversions show the 32-bit word.
      {"%lx", -1, "ffffffff"},    {"%X", -2, "FFFFFFFE"},     {"%lu", -1, "4294967295"},
      {"#%06lX", -1, "#FFFFFFFF"}, {"%u", 7, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char out[64];
    // The output buffer always has room here; the truncation case follows below.
    qz::widgets::formatNumber(c.label, c.number, out, sizeof out);
    EXPECT_STREQ(out, c.shown);
  }
  char small[4];
  // A 4-byte buffer holds 3 bytes plus the terminator. The second two-byte character would be
  // split, so it is dropped whole.
  qz::widgets::formatNumber("\xC3\xA9\xC3\xA9", 0, small, sizeof small);  // "éé" cut to 3 bytes
  EXPECT_STREQ(small, "\xC3\xA9") << "a cut never splits a character";

  Qz_Object* t = attach(Qz_CreateObject("Text", kRootSetLabel, "%ld%%", kTextSetNumber, 50));
  Qz_DoMethod(t, kRootMeasure);
  // "50%" is three characters, so 24 pixels.
  EXPECT_EQ(box(t)->width, 3 * kW);
  EXPECT_EQ(Qz_DoMethod(t, kTextGetNumber), 50u);
  Qz_DisposeObject(t);

  // A -1 in hexadecimal measures as its eight digits.
  Qz_Object* hex = attach(Qz_CreateObject("Text", kRootSetLabel, "%lx", kTextSetNumber, -1));
  Qz_DoMethod(hex, kRootMeasure);
  // "ffffffff" is eight characters, so 64 pixels.
  EXPECT_EQ(box(hex)->width, 8 * kW);
  Qz_DisposeObject(hex);
}

TEST_F(TextSpace, WrappedTextBreaksAtTheLastFittingSpace) {
  Qz_Object* t = attach(Qz_CreateObject("Text", kRootSetLabel, "one two three", kTextSetMode, 4));
  // Room for "one two" and one more character, not for "one two t...".
  placeAt(t, 10, 10, 8 * kW, 3 * kH);
  Qz_DoMethod(t, kRootDraw);
  // The test expects the first line to begin one pixel below the box's top edge, at 10 + 1.
  const int row0 = 11, row1 = 11 + kH;
  EXPECT_GT(ink(10, row0, 10 + 7 * kW, row0 + kH), 0);
  // The eighth character cell, x 66 to 74, must stay empty.
  EXPECT_EQ(ink(10 + 7 * kW, row0, 10 + 8 * kW, row0 + kH), 0) << "the space and 't' stay off row 0";
  EXPECT_GT(ink(10, row1, 10 + kW, row1 + kH), 0) << "'three' starts row 1 at the left edge";
  // "three" is five characters, so cells 5 to 7 of row 1 stay empty.
  EXPECT_EQ(ink(10 + 5 * kW, row1, 10 + 8 * kW, row1 + kH), 0);
  Qz_DisposeObject(t);
}

TEST_F(TextSpace, LinesOfABlockShareOneLeftEdgeAndTheBlockIsCentred) {
  Qz_Object* t = attach(Qz_CreateObject("Text", kRootSetLabel, "ab\nabcd", kTextSetMode, 0));
  Qz_DoMethod(t, kRootMeasure);
  placeAt(t, 0, 0, 100, 2 * kH + 2);
  Qz_DoMethod(t, kRootDraw);
  // The block is as wide as "abcd": (100 - 32) / 2 = 34.
  const int x = (100 - 4 * kW) / 2;
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const int y = 1 + row * kH;
    EXPECT_EQ(ink(0, y, x, y + kH), 0);
    EXPECT_GT(ink(x, y, x + kW, y + kH), 0);
  }
  // "ab" ends at x + 16, so nothing is drawn from there to the box's right edge on row 0.
  EXPECT_EQ(ink(x + 2 * kW, 1, 100, 1 + kH), 0) << "the short line is left-aligned in the block";
  EXPECT_GT(ink(x + 3 * kW, 1 + kH, x + 4 * kW, 1 + 2 * kH), 0);
  Qz_DisposeObject(t);
}

TEST_F(TextSpace, TextDrawingByStateAndPlacement) {
  // Draws one text on a cleared canvas and returns a 120 x 60 snapshot of its pixels, so two
  // renders can be compared whole.
  auto render = [&](const char* label, QzWord mode, bool selected, int x, int y, int w, int h) {
    clear();
    Qz_Object* t = attach(Qz_CreateObject("Text", kRootSetLabel, label, kTextSetMode, mode));
    Qz_DoMethod(t, kRootMeasure);
    placeAt(t, x, y, w, h);
    Qz_DoMethod(t, selected ? kRootSelect : kRootDeselect);
    Qz_DoMethod(t, kRootDraw);
    std::vector<uint32_t> out;
    for (int yy = 0; yy < 60; ++yy)
      for (int xx = 0; xx < 120; ++xx) out.push_back(at(xx, yy));
    Qz_DisposeObject(t);
    return out;
  };
  // Transparent mode: a selected text on a display without direct colours looks unselected.
  EXPECT_EQ(render("Hi", 0, true, 5, 5, 60, 20), render("Hi", 0, false, 5, 5, 60, 20));
  // Opaque and selected: the box is filled with pen 3.
  render("Hi", 1, true, 5, 5, 60, 20);
  // (6, 6) and (64, 24) lie just inside the corners of the box at 5..64 by 5..24.
  EXPECT_EQ(at(6, 6), Qz_ResolvePen(3));
  EXPECT_EQ(at(64, 24), Qz_ResolvePen(3));
  // A text placed at the very corner of a borderless window is still shown.
  render("Hi", 0, false, 0, 0, 40, kH + 2);
  EXPECT_GT(ink(0, 0, 40, kH + 2), 0);
  // A box without room is one not placed: nothing.
  render("Hi", 1, false, 5, 5, 0, 20);
  // With zero width nothing at all may reach the canvas, not even the opaque fill.
  EXPECT_EQ(ink(0, 0, 120, 60), 0);
  // Disabled: the drawing info's disabled pen.
  clear();
  Qz_Object* t = attach(Qz_CreateObject("Text", kRootSetLabel, "H", kTextSetMode, 0));
  Qz_DoMethod(t, kRootDisable);
  placeAt(t, 0, 0, kW, kH + 2);
  Qz_DoMethod(t, kRootDraw);
  bool sawDisabledPen = false;
  for (int y = 0; y < kH + 2; ++y)
    for (int x = 0; x < kW; ++x) sawDisabledPen |= at(x, y) == Qz_ResolvePen(info.disabledPen);
  EXPECT_TRUE(sawDisabledPen);
  Qz_DisposeObject(t);
}

// A text of fixed width keeps it whatever its label, and a label too long
// for it shows what fits inside the box, never over what lies beside it.
TEST_F(TextSpace, AFixedWidthTextKeepsItsWidthAndDrawsInsideIt) {
  Qz_Object* t = attach(Qz_CreateObject("Text", kRootSetLabel, "ab", kFixWidth, 5 * kW));
  Qz_DoMethod(t, kRootMeasure);
  EXPECT_EQ(box(t)->width, 5 * kW);
  EXPECT_EQ(box(t)->maxWidth, 5 * kW);
  // The new label is measured again, but the fixed width must hold.
  Qz_DoMethod(t, kRootSetLabel, "a label far too long");
  Qz_DoMethod(t, kRootMeasure);
  EXPECT_EQ(box(t)->width, 5 * kW);
  placeAt(t, 40, 0, 5 * kW, kH + 2);
  Qz_DoMethod(t, kRootDraw);
  // No ink to the left of the box or to the right of x 80, yet ink inside it.
  EXPECT_EQ(ink(0, 0, 40, kH + 2), 0);
  EXPECT_EQ(ink(40 + 5 * kW, 0, 320, kH + 2), 0);
  EXPECT_GT(ink(40, 0, 40 + 5 * kW, kH + 2), 0);
  Qz_DisposeObject(t);
}

TEST_F(TextSpace, SpaceSizes) {
  struct Case {
    QzWord fixedW, fixedH, minW, minH;
    int w, h, minWidth, minHeight, maxWidth, maxHeight;
  };
  // A fixed width of 0xFFFF yields width and maximum width 0. A fixed height of 4 together with a
  // minimum width of 5 gives a 5 x 4 box whose maximum width stays 1280.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 1, 1, 1, 1280, 1280},
      {0xFFFF, 0, 0, 0, 0, 1, 0, 1, 0, 1280},
      {10, 0, 0, 0, 10, 1, 10, 1, 10, 1280},
      {0, 4, 5, 0, 5, 4, 5, 4, 1280, 4},
      {0, 0, 3, 7, 3, 7, 3, 7, 1280, 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixedW << " " << c.fixedH << " " << c.minW << " " << c.minH);
    Qz_Object* s = Qz_CreateObject("Space", kSpaceSetMinWidth, c.minW, kSpaceSetMinHeight, c.minH);
    if (c.fixedW) Qz_DoMethod(s, kFixWidth, c.fixedW);
    if (c.fixedH) Qz_DoMethod(s, kFixHeight, c.fixedH);
    Qz_DoMethod(s, kRootMeasure);
    const Qz_LayoutBox* b = box(s);
    EXPECT_EQ(b->width, c.w);
    EXPECT_EQ(b->height, c.h);
    EXPECT_EQ(b->minWidth, c.minWidth);
    EXPECT_EQ(b->minHeight, c.minHeight);
    EXPECT_EQ(b->maxWidth, c.maxWidth);
    EXPECT_EQ(b->maxHeight, c.maxHeight);
    Qz_DisposeObject(s);
  }
  // One size value sets both maximums to 6.
  Qz_Object* both = Qz_CreateObject("Space", kSpaceSetSize, 6);
  Qz_DoMethod(both, kRootMeasure);
  EXPECT_EQ(box(both)->maxWidth, 6);
  EXPECT_EQ(box(both)->maxHeight, 6);
  Qz_DisposeObject(both);
}

TEST_F(TextSpace, EtchedSpaceDrawsASeparatorAcrossItsMiddle) {
  Qz_Object* s = attach(Qz_CreateObject("Space", kFixHeight, 4, kSpaceSetEtched, 1));
  EXPECT_EQ(Qz_DoMethod(s, kSpaceGetEtched), 1u);
  placeAt(s, 10, 20, 50, 4);
  Qz_DoMethod(s, kRootDraw);
  // With the box at (10, 20) and 50 x 4, the dark pen sits at (11, 21). Pen 2 fills row 22 at x 11
  // and 57, while x 10 and 58 stay white.
  EXPECT_EQ(at(11, 21), Qz_ResolvePen(info.darkPen));
  EXPECT_EQ(at(11, 22), Qz_ResolvePen(2));
  EXPECT_EQ(at(57, 22), Qz_ResolvePen(2));
  EXPECT_EQ(at(58, 22), qztest::kWhite);
  EXPECT_EQ(at(10, 22), qztest::kWhite);
  Qz_DisposeObject(s);
  // Not etched: nothing.
  clear();
  Qz_Object* plain = attach(Qz_CreateObject("Space", kFixHeight, 4));
  placeAt(plain, 10, 20, 50, 4);
  Qz_DoMethod(plain, kRootDraw);
  // Without etching, a space draws nothing anywhere in the checked area.
  EXPECT_EQ(ink(0, 0, 100, 40), 0);
  Qz_DisposeObject(plain);
}

}  // namespace
