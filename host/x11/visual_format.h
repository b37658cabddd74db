// How an X visual lays out a pixel: where its red, green and blue bits lie,
// how many bits a pixel takes in an image and in which byte order. Our
// backing stores and the composed frame are 0x00RRGGBB words whatever the
// display; a display of 15 or 16 bits (VNC and remote servers often run at
// 16), 30 bits or a true-colour visual of 8 bits stores its pixels
// otherwise, so the frame is turned into the visual's layout as it is shown
// and what is read from the screen is turned back.
#pragma once

#include <array>
#include <cstdint>

#include "host/qz_export.h"

namespace qz::x11 {

class QZ_EXPORT VisualFormat {
 public:
  VisualFormat() = default;
  // The visual's masks, the bits a pixel takes in an image (8, 16, 24 or 32)
  // and whether the image stores the most significant byte first.
  VisualFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int bitsPerPixel, bool msbFirst);

  // False for a layout we cannot write: an empty, split or overlapping
  // mask, a mask beyond the pixel, a pixel size other than whole bytes.
  bool valid() const { return valid_; }
  // True when the visual stores pixels as our frame does, 0x00RRGGBB in
  // this machine's byte order: the frame is shown as it is.
  bool matchesFrame() const;
  int bytesPerPixel() const { return bitsPerPixel_ / 8; }

  uint32_t pack(uint32_t rgb) const {
    return redTable_[(rgb >> 16) & 0xFF] | greenTable_[(rgb >> 8) & 0xFF] | blueTable_[rgb & 0xFF];
  }
  uint32_t unpack(uint32_t pixel) const;
  // Writes `count` pixels as the visual's image stores them, bytesPerPixel() each.
  void packRow(const uint32_t* rgb, int count, uint8_t* out) const;

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint32_t maximum() const { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
  };
  static Channel channelOf(uint32_t mask);
  static void fillTable(const Channel& c, std::array<uint32_t, 256>* table);
  static uint32_t expand(const Channel& c, uint32_t pixel);

  Channel red_, green_, blue_;
  int bitsPerPixel_ = 32;
  bool msbFirst_ = false;
  bool valid_ = false;
  // Each 8-bit value of a channel, already scaled and shifted into place.
  std::array<uint32_t, 256> redTable_{}, greenTable_{}, blueTable_{};
};

}  // namespace qz::x11
