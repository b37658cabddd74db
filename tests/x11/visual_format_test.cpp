// The pixel layouts of X visuals: our 0x00RRGGBB pixels written as each
// layout stores them and read back, and the choice of the visual the host
// window draws with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/x11/visual_choice.h"
#include "host/x11/visual_format.h"

namespace {

using qz::x11::VisualFormat;

// One channel of `rgb` (shift 16, 8 or 0) at the nearest of the levels a
// channel of that many bits holds, and that level read back to 8 bits.
uint32_t level(uint32_t rgb, int shift, int bits) {
  // Rounds the 8-bit channel to the nearest of maximum+1 levels: 0x80 with 5 bits gives
  // (128*31+127)/255 = 16.
  const uint32_t maximum = (1u << bits) - 1;
  return (((rgb >> shift) & 0xFF) * maximum + 127) / 255;
}
// Widens a level back to 8 bits with rounding, so 0x80 at 5 bits comes back as (16*255+15)/31 =
// 132, that is 0x84; this, not the input, is what unpack must return.
uint32_t shown(uint32_t rgb, int shift, int bits) {
  const uint32_t maximum = (1u << bits) - 1;
  return (level(rgb, shift, bits) * 255 + maximum / 2) / maximum;
}

// One layout, with its masks given twice: as masks for VisualFormat, and as shifts and bit counts
// for the expected values.
struct Layout {
  const char* name;
  uint32_t red, green, blue;
  int redShift, greenShift, blueShift;
  int redBits, greenBits, blueBits;
  int bitsPerPixel;
  bool msbFirst;
};

// The 8-bit row puts blue in the top two bits, and the packed 24-bit row has three-byte pixels,
// the one pixel size here that is not a power of two.
const Layout kLayouts[] = {
    {"8-bit true colour (blue high)", 0x7, 0x38, 0xC0, 0, 3, 6, 3, 3, 2, 8, false},
    {"15-bit", 0x7C00, 0x3E0, 0x1F, 10, 5, 0, 5, 5, 5, 16, false},
    {"16-bit", 0xF800, 0x7E0, 0x1F, 11, 5, 0, 5, 6, 5, 16, false},
    {"16-bit, most significant byte first", 0xF800, 0x7E0, 0x1F, 11, 5, 0, 5, 6, 5, 16, true},
    {"24-bit packed in three bytes", 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 8, 8, 8, 24, false},
    {"24-bit in 32-bit pixels", 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 8, 8, 8, 32, false},
    {"24-bit in 32-bit pixels, most significant byte first", 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 8, 8, 8, 32, true},
    {"24-bit blue high", 0xFF, 0xFF00, 0xFF0000, 0, 8, 16, 8, 8, 8, 32, false},
    {"30-bit", 0x3FF00000, 0xFFC00, 0x3FF, 20, 10, 0, 10, 10, 10, 32, false},
};

// Beside pure channels, values next to 0, 0xFF and the middle of a channel, where rounding to few
// bits decides the level.
const uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456,
                             0x808080, 0xC8641E, 0x010203, 0xFEFDFC, 0x7F8081};

TEST(VisualFormat, PixelsAreWrittenInTheVisualsLayoutAndReadBack) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    const VisualFormat format(l.red, l.green, l.blue, l.bitsPerPixel, l.msbFirst);
    ASSERT_TRUE(format.valid());
    const int bytes = l.bitsPerPixel / 8;
    EXPECT_EQ(format.bytesPerPixel(), bytes);
    // One spare byte past the 11 packed pixels, filled with 0xAB like the rest, must still hold
    // 0xAB after packRow; at 3 bytes a pixel the row is 34 bytes.
    std::vector<uint8_t> row(sizeof kColours / sizeof kColours[0] * bytes + 1, 0xAB);
    format.packRow(kColours, static_cast<int>(sizeof kColours / sizeof kColours[0]), row.data());
    EXPECT_EQ(row.back(), 0xAB) << "written past the row";
    for (std::size_t i = 0; i < sizeof kColours / sizeof kColours[0]; ++i) {
      const uint32_t rgb = kColours[i];
      SCOPED_TRACE(testing::Message() << std::hex << rgb);
      // The expected pixel is each channel's level at its shift: 0xC8641E in 5-6-5 gives levels
      // 24, 25 and 4, so 24<<11 | 25<<5 | 4 = 0xC324.
      const uint32_t pixel = level(rgb, 16, l.redBits) << l.redShift | level(rgb, 8, l.greenBits) << l.greenShift |
                             level(rgb, 0, l.blueBits) << l.blueShift;
      EXPECT_EQ(format.pack(rgb), pixel);
      uint32_t stored = 0;
      for (int b = 0; b < bytes; ++b) {
        // Byte b of the pixel in the row: with msbFirst the first byte is the most significant, so
        // 0xC324 is stored as C3 24, otherwise as 24 C3.
        const int shift = l.msbFirst ? 8 * (bytes - 1 - b) : 8 * b;
        stored |= static_cast<uint32_t>(row[i * bytes + b]) << shift;
      }
      EXPECT_EQ(stored, pixel);
      const uint32_t back = shown(rgb, 16, l.redBits) << 16 | shown(rgb, 8, l.greenBits) << 8 | shown(rgb, 0, l.blueBits);
      EXPECT_EQ(format.unpack(pixel), back);
      // Full intensity and black stay exact at every depth.
      if (rgb == 0xFFFFFF || rgb == 0 || rgb == 0xFF0000 || rgb == 0x0000FF) {
        EXPECT_EQ(back, rgb);
      }
    }
  }
}

// Only 0x00RRGGBB in 32-bit pixels with the least significant byte first matches; each other line
// differs from it in byte order, pixel size, channel order or channel width.
TEST(VisualFormat, OnlyTheFramesOwnLayoutIsShownUnconverted) {
  EXPECT_TRUE(VisualFormat(0xFF0000, 0xFF00, 0xFF, 32, false).matchesFrame());
  EXPECT_FALSE(VisualFormat(0xFF0000, 0xFF00, 0xFF, 32, true).matchesFrame());
  EXPECT_FALSE(VisualFormat(0xFF0000, 0xFF00, 0xFF, 24, false).matchesFrame());
  EXPECT_FALSE(VisualFormat(0xFF, 0xFF00, 0xFF0000, 32, false).matchesFrame());
  EXPECT_FALSE(VisualFormat(0xF800, 0x7E0, 0x1F, 16, false).matchesFrame());
  EXPECT_FALSE(VisualFormat(0x3FF00000, 0xFFC00, 0x3FF, 32, false).matchesFrame());
}

// Refused: a channel without bits, masks that share bits, a mask whose bits are not contiguous, a
// mask wider than the pixel, and pixels that are not a whole number of bytes.
TEST(VisualFormat, LayoutsItCannotWriteAreRefused) {
  struct Case {
    const char* name;
    uint32_t red, green, blue;
    int bitsPerPixel;
  };
  const Case cases[] = {
      {"no red", 0, 0x7E0, 0x1F, 16},
      {"overlapping masks", 0xFF00, 0x7E0, 0x1F, 16},
      {"split mask", 0xF801, 0x7E0, 0x1E, 16},
      {"mask beyond the pixel", 0xFF0000, 0xFF00, 0xFF, 16},
      {"pixel of 4 bits", 0x1, 0x2, 0x4, 4},
      {"pixel of 12 bits", 0xF00, 0xF0, 0xF, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(VisualFormat(c.red, c.green, c.blue, c.bitsPerPixel, false).valid());
  }
}

// An XVisualInfo with only the fields the cases set; every other field is zero.
XVisualInfo visual(VisualID id, int visualClass, int depth, unsigned long red, unsigned long green,
                   unsigned long blue) {
  XVisualInfo v{};
  v.visualid = id;
  v.c_class = visualClass;
  v.depth = depth;
  v.red_mask = red;
  v.green_mask = green;
  v.blue_mask = blue;
  return v;
}

TEST(VisualChoice, TheDefaultWhenTrueColourElseTheDeepestTrueColourOne) {
  const XVisualInfo pseudo8 = visual(0x21, PseudoColor, 8, 0, 0, 0);
  const XVisualInfo gray8 = visual(0x22, StaticGray, 8, 0, 0, 0);
  const XVisualInfo direct16 = visual(0x23, DirectColor, 16, 0xF800, 0x7E0, 0x1F);
  const XVisualInfo true8 = visual(0x24, TrueColor, 8, 0x7, 0x38, 0xC0);
  const XVisualInfo true16 = visual(0x25, TrueColor, 16, 0xF800, 0x7E0, 0x1F);
  const XVisualInfo true24 = visual(0x26, TrueColor, 24, 0xFF0000, 0xFF00, 0xFF);
  const XVisualInfo alpha32 = visual(0x27, TrueColor, 32, 0xFF0000, 0xFF00, 0xFF);
  struct Case {
    const char* name;
    std::vector<XVisualInfo> visuals;
    VisualID defaultVisual;
    VisualID chosen;  // 0: none
  };
  // The default visual is taken when it is TrueColor; otherwise the deepest TrueColor one, but a
  // 32-bit one only when no other TrueColor visual exists; PseudoColor, StaticGray and DirectColor
  // are never taken, and with none left the result is null.
  const Case cases[] = {
      {"true-colour default", {true16, true24}, 0x25, 0x25},
      {"colour-mapped default with a true-colour visual", {pseudo8, gray8, true8}, 0x21, 0x24},
      {"the deepest true-colour one", {pseudo8, true8, true16, true24}, 0x21, 0x26},
      {"colour before alpha", {pseudo8, alpha32, true16}, 0x21, 0x25},
      {"an alpha visual when it is the only one", {pseudo8, alpha32}, 0x21, 0x27},
      {"only colour-mapped and direct colour", {pseudo8, gray8, direct16}, 0x21, 0},
      {"no visuals", {}, 0x21, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const XVisualInfo* chosen =
        qz::x11::chooseVisual(c.visuals.data(), static_cast<int>(c.visuals.size()), c.defaultVisual);
    // A null result reads as visual ID 0, the cases' mark for none.
    EXPECT_EQ(chosen ? chosen->visualid : 0, c.chosen);
  }
  EXPECT_EQ(qz::x11::describeVisual(8, PseudoColor), "8-bit PseudoColor");
}

}  // namespace
