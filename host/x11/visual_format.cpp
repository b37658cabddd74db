/*
 * Converts between 0x00RRGGBB words and an X visual's pixel layout. The constructor checks the
 * masks and pixel size and fills the three channel tables only for a valid layout; pack() ORs
 * those tables together, unpack() scales each channel back to 8 bits, and packRow() writes packed
 * pixels in the image's byte order.
 */
#include "host/x11/visual_format.h"

#include <bit>
#include <cstring>

namespace qz::x11 {

VisualFormat::VisualFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int bitsPerPixel,
                           bool msbFirst)
    : red_(channelOf(redMask)), green_(channelOf(greenMask)), blue_(channelOf(blueMask)),
      bitsPerPixel_(bitsPerPixel), msbFirst_(msbFirst) {
  const bool wholeBytes = bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
  const uint64_t pixelMask = (uint64_t{1} << bitsPerPixel) - 1;
  const bool disjoint = (redMask & greenMask) == 0 && (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
  // This catches a mask beyond the pixel: a 16-bit pixel with red mask 0xFF0000 has bits outside
  // pixelMask 0xFFFF.
  valid_ = wholeBytes && disjoint && red_.bits > 0 && green_.bits > 0 && blue_.bits > 0 &&
           ((uint64_t{redMask} | greenMask | blueMask) & ~pixelMask) == 0;
  // An invalid layout keeps all-zero tables, so pack() then gives 0.
  if (!valid_) return;
  fillTable(red_, &redTable_);
  fillTable(green_, &greenTable_);
  fillTable(blue_, &blueTable_);
}

// A mask of one run of set bits; a split or empty one gives no bits.
VisualFormat::Channel VisualFormat::channelOf(uint32_t mask) {
  Channel c;
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  const uint32_t run = mask >> c.shift;
  // run & (run + 1) is zero only when run is all ones: mask 0xF800 shifts to 0x1F, and 0x1F & 0x20
  // is 0; a split mask 0x0F0F leaves 0xF0F, which fails.
  if ((run & (run + 1)) != 0) return c;  // not one run
  c.mask = mask;
  c.bits = std::popcount(mask);
  return c;
}

// Scaled with rounding, so that full intensity stays full and each level
// lands on the nearest the channel holds.
void VisualFormat::fillTable(const Channel& c, std::array<uint32_t, 256>* table) {
  const uint64_t maximum = c.maximum();
  for (uint32_t v = 0; v < 256; ++v)
    (*table)[v] = static_cast<uint32_t>((v * maximum + 127) / 255) << c.shift;
}

uint32_t VisualFormat::expand(const Channel& c, uint32_t pixel) {
  const uint64_t maximum = c.maximum();
  const uint64_t value = (pixel & c.mask) >> c.shift;
  // Adding half the maximum rounds to the nearest level: the 5-bit value 16 becomes (4080 + 15) /
  // 31 = 132.
  return static_cast<uint32_t>((value * 255 + maximum / 2) / maximum);
}

bool VisualFormat::matchesFrame() const {
  return valid_ && bitsPerPixel_ == 32 && red_.mask == 0xFF0000 && green_.mask == 0xFF00 && blue_.mask == 0xFF &&
         msbFirst_ == (std::endian::native == std::endian::big);
}

uint32_t VisualFormat::unpack(uint32_t pixel) const {
  if (!valid_) return 0;
  return expand(red_, pixel) << 16 | expand(green_, pixel) << 8 | expand(blue_, pixel);
}

void VisualFormat::packRow(const uint32_t* rgb, int count, uint8_t* out) const {
  const int bytes = bytesPerPixel();
  // The usual displays (16 and 32 bits in this machine's order) store whole words.
  if (msbFirst_ == (std::endian::native == std::endian::big) && (bytes == 2 || bytes == 4)) {
    for (int i = 0; i < count; ++i, out += bytes) {
      const uint32_t p = pack(rgb[i]);
      if (bytes == 2) {
        const uint16_t half = static_cast<uint16_t>(p);
        std::memcpy(out, &half, 2);
      } else {
        std::memcpy(out, &p, 4);
      }
    }
    return;
  }
  for (int i = 0; i < count; ++i, out += bytes) {
    const uint32_t p = pack(rgb[i]);
    for (int b = 0; b < bytes; ++b) {
      // With msbFirst the highest byte goes first: the 24-bit pixel 0x123456 is written as 12 34
      // 56, otherwise as 56 34 12.
      const int shift = msbFirst_ ? 8 * (bytes - 1 - b) : 8 * b;
      out[b] = static_cast<uint8_t>(p >> shift);
    }
  }
}

}  // namespace qz::x11
