// Photo CD packs made for tests, as the format lays them out: the planes of
// the three stored resolutions from their start sectors (two luma rows, then
// a row of each half-width chroma plane), then for the two largest the
// Huffman table sectors and residual streams (per row a sync of 23 one bits
// and a zero, a 16-bit header with the plane in the top 2 bits and the row
// in bits 1 to 13, one code a sample).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qztest::pcd {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kSector = 2048;

struct BitWriter {
  Bytes bytes;
  uint32_t used = 0;  // bits in the last byte
  void put(uint32_t value, uint32_t bits) {
    for (uint32_t i = bits; i-- > 0;) {
      if (used == 0) bytes.push_back(0);
      if (value >> i & 1) bytes.back() |= uint8_t(0x80 >> used);
      used = (used + 1) % 8;
    }
  }
  void row(uint32_t plane, uint32_t row, uint32_t samples, uint32_t code) {
    put(0x7FFFFF, 23), put(0, 1);
    put(plane << 14 | row << 1, 16);
    for (uint32_t i = 0; i < samples; ++i) put(code, 1);
  }
};

// One table: code 0 adds nothing, code 1 adds `delta`.
inline Bytes table(int8_t delta, uint8_t lengthByte = 0) {
  return {1, lengthByte, 0x00, 0x00, 0, lengthByte, 0x80, 0x00, uint8_t(delta)};
}

struct Pack {
  Bytes bytes;
  // Planes of every stored resolution: luma by `luma(x, y)`, chroma constant.
  template <typename Luma>
  Pack(Luma luma, uint8_t c1, uint8_t c2) : bytes(96 * kSector + 768 * 512 * 3 / 2, 0) {
    std::memcpy(bytes.data() + 2048, "PCD_IPI", 7);
    const uint32_t sectors[3] = {4, 23, 96}, widths[3] = {192, 384, 768};
    for (int i = 0; i < 3; ++i) {
      uint8_t* out = bytes.data() + sectors[i] * kSector;
      const uint32_t w = widths[i], h = w * 2 / 3;
      for (uint32_t pair = 0; pair < h / 2; ++pair) {
        for (uint32_t r = 0; r < 2; ++r)
          for (uint32_t x = 0; x < w; ++x) *out++ = luma(x, pair * 2 + r);
        out = std::fill_n(out, w / 2, c1);
        out = std::fill_n(out, w / 2, c2);
      }
    }
  }
  void pad() { bytes.resize((bytes.size() + kSector - 1) / kSector * kSector, 0); }
  void sector(const Bytes& content) {
    pad();
    const size_t at = bytes.size();
    bytes.resize(at + kSector, 0);
    std::copy(content.begin(), content.end(), bytes.begin() + at);
  }
  void stream(const BitWriter& bits) {
    bytes.insert(bytes.end(), bits.bytes.begin(), bits.bytes.end());
    pad();
  }
};

// Adds what the two largest resolutions read after the planes: the luma
// table (code 1 adds 5) with its stream, then the three tables (luma +5, C1
// +7, C2 -9) with theirs.
inline void addResiduals(Pack& p, const BitWriter& lumaRows, const BitWriter& fullRows) {
  p.bytes.resize(p.bytes.size() + 8192, 0);
  p.sector(table(5));
  p.stream(lumaRows);
  p.bytes.resize(p.bytes.size() + 24576, 0);
  Bytes three = table(5);
  for (int i = 0; i < 2; ++i) {
    const Bytes more = table(i == 0 ? 7 : -9);
    three.insert(three.end(), more.begin(), more.end());
  }
  p.sector(three);
  p.bytes.resize(p.bytes.size() + 2048, 0);
  p.stream(fullRows);
}

// A pack of flat planes with the given residual streams.
inline Pack fullPack(uint8_t y, uint8_t c1, uint8_t c2, const BitWriter& lumaRows, const BitWriter& fullRows) {
  Pack p([&](uint32_t, uint32_t) { return y; }, c1, c2);
  addResiduals(p, lumaRows, fullRows);
  return p;
}

// A stream that changes nothing: only its end row.
inline BitWriter endOnly(uint32_t height) {
  BitWriter b;
  b.row(0, height, 0, 0);
  return b;
}

}  // namespace qztest::pcd
