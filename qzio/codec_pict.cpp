// Macintosh PICT codec core. After 512 bytes of application header: the
// picture size (16-bit), the frame (top, left, bottom, right) and the
// opcode stream, big-endian. Version 1 opcodes are bytes; version 2 opcodes
// are words at even positions. Coordinates drawn with are taken relative to
// the frame's top-left corner.
#include "qzio/codec_pict.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/byte_order.h"
#include "platform/packbits.h"
#include "qzio/load_problem.h"
#include "qzio/pict_opcodes.h"

namespace qz::codec {
namespace {

// Offsets below are from the start of the file or, for the encoder, from where its output starts;
// the 16-bit picture size sits at this offset and the reader seeks past it without using it.
constexpr size_t kAppHeaderBytes = 512;
// The frame follows the 2-byte picture size, so it starts at 514; the version mark after it starts
// 8 bytes later, at 522.
constexpr size_t kFrameAt = kAppHeaderBytes + 2;
constexpr size_t kVersionAt = kFrameAt + 8;
// Version 1 reads opcodes as bytes, and the byte 0xFF widens to 0x00FF, so this one constant
// matches the end mark in both versions.
constexpr uint16_t kEndOfPicture = 0x00FF;
// A pen-drawn picture may cover more pixels than its file has bytes; beyond
// this many a byte the frame is taken for damage.
constexpr uint64_t kMostPixelsPerByte = 1024;
// 16383 pixels at 2 bytes each give 32766 row bytes, which still leaves bit 15 free for the pixmap
// flag that the encoder sets.
constexpr uint32_t kMostWriteWidth = 0x7FFF / 2;

// Half-open rectangle: rows top..bottom-1 and columns left..right-1. An intersection of disjoint
// rectangles comes out inverted, which empty() reports and which makes the fill loops run zero
// times.
struct Rect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  Rect intersect(const Rect& o) const {
    return {std::max(top, o.top), std::max(left, o.left), std::min(bottom, o.bottom), std::min(right, o.right)};
  }
  bool empty() const { return right <= left || bottom <= top; }
};

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};
// The pen hands apply() only these two colours as its source, and a 1-bit bitmap's table is
// {kWhite, kBlack}.
constexpr Colour kBlack{0, 0, 0}, kWhite{255, 255, 255};

// Reads the size, frame and version; 0 when it is not a picture.
uint32_t Qz__ReadHeader(std::span<const uint8_t> head, Rect& frame, size_t& opcodesAt) {
  ByteReader r(head);
  r.seek(kFrameAt);
  frame.top = r.s16be(), frame.left = r.s16be(), frame.bottom = r.s16be(), frame.right = r.s16be();
  uint8_t byte = r.u8();
  if (byte == 0) byte = r.u8();
  if (byte != 0x11) return 0;
  const uint8_t version = r.u8();
  // Version 2 needs the byte 0xFF after its 02; any other byte means the file is not taken as a
  // picture.
  if (version == 2 && r.u8() < 0xFF) return 0;
  if (r.failed() || (version != 1 && version != 2) || frame.empty()) return 0;
  opcodesAt = r.position();
  return version;
}

// The transfer modes a copy or the pen changes a pixel by.
class Transfer {
 public:
  Colour fore = kBlack, back = kWhite, op = kBlack;

  // `s` is the source pixel and `d` points at three RGB bytes. The op colour gives each of the
  // arithmetic modes its per-channel weight or limit. In mode 32 with op 0 the weight is 0 and
  // (256*dc)>>8 leaves the destination as it was. With op 128, s=0 and d=255, the result is 127.
  void apply(uint32_t mode, Colour s, uint8_t* d) const {
    const bool black = s == kBlack;
    auto each = [&](auto f) {
      d[0] = static_cast<uint8_t>(f(s.r, d[0], op.r));
      d[1] = static_cast<uint8_t>(f(s.g, d[1], op.g));
      d[2] = static_cast<uint8_t>(f(s.b, d[2], op.b));
    };
    // Modes that never call `each` decide only by whether the source is black. The default case
    // also serves pen mode 0 and any unlisted number: black pattern bits paint the fore colour and
    // white bits the back colour.
    switch (mode) {
    case 1: if (black) put(d, fore); break;
    case 2: each([](int sc, int dc, int) { return dc ^ (~sc & 0xFF); }); break;
    case 3:
    case 4: if (black) put(d, back); break;
    case 5:
    case 7: break;
    case 6: each([](int sc, int dc, int) { return dc ^ sc; }); break;
    case 32: each([](int sc, int dc, int w) { return (((256 - w) * dc) >> 8) + ((sc * w) >> 8); }); break;
    case 33: each([](int sc, int dc, int w) { return std::min(sc + dc, w); }); break;
    case 34: each([](int sc, int dc, int) { return (dc + sc) & 0xFF; }); break;
    case 35: each([](int sc, int dc, int w) { return std::max(dc - sc, w); }); break;
    // The source replaces the destination unless it equals the back colour, which therefore acts
    // as transparent.
    case 36: if (!(s == back)) put(d, s); break;
    case 37: each([](int sc, int dc, int) { return std::max(dc, sc); }); break;
    case 38: each([](int sc, int dc, int) { return (dc - sc) & 0xFF; }); break;
    case 39: each([](int sc, int dc, int) { return std::min(dc, sc); }); break;
    default: put(d, black ? fore : back); break;
    }
  }

 private:
  static void put(uint8_t* d, Colour c) { d[0] = c.r, d[1] = c.g, d[2] = c.b; }
};

class PictReader {
 public:
  // `rgb` must already hold width*height*3 bytes. The reader keeps a reference to it and writes
  // into it directly, so it must outlive the reader.
  PictReader(std::span<const uint8_t> file, const Rect& frame, std::vector<uint8_t>& rgb)
      : r_(file), frame_(frame), width_(frame.width()), height_(frame.height()), rgb_(rgb) {
    clip_ = {0, 0, height_, width_};  // each picture starts clipped to its frame
    // With every pattern bit set, fill() hands apply() a black source for each pixel, so until
    // opcode 0x09 arrives the pen paints solid fore colour.
    penPattern_.fill(0xFF);
  }

  // Runs the opcodes from `at`; 1, 8 or 2. `ended` says whether the end mark came.
  uint32_t run(size_t at, uint32_t version, bool& ended) {
    r_.seek(at);
    ended = false;
    // The loop ends in three ways: stop() changes status_, a read runs past the data, or the end
    // mark arrives. Only the end mark sets `ended`.
    while (status_ == kOk) {
      // Version 2 opcodes start at even offsets, so after an odd-sized item (for example 3 bytes
      // from an even position) one pad byte is skipped.
      if (version == 2 && (r_.position() & 1)) r_.skip(1);
      const uint16_t opcode = version == 2 ? r_.u16be() : r_.u8();
      if (r_.failed()) break;
      if (opcode == kEndOfPicture) {
        ended = true;
        break;
      }
      handle(opcode);
      if (r_.failed()) break;
    }
    return status_;
  }

 private:
  void stop(const std::string& why) {
    // Only the first problem is reported. Setting status_ also ends run()'s loop once the current
    // opcode returns.
    if (status_ != kOk) return;
    reportDamage("PICT: " + why);
    status_ = kNotThisFormat;
  }
  // Fields come vertical first (top, left, bottom, right). When the read fails, callers check
  // r_.failed() before using the result.
  Rect rect() {
    Rect out;
    out.top = r_.s16be(), out.left = r_.s16be(), out.bottom = r_.s16be(), out.right = r_.s16be();
    return out;
  }
  // Picture coordinates from file coordinates.
  int32_t px(int32_t h) const { return h - frame_.left; }
  int32_t py(int32_t v) const { return v - frame_.top; }
  // Skips a word-sized item whose size counts its own word.
  void skipSized() {
    const uint16_t size = r_.u16be();
    if (r_.failed()) return;
    if (size < 2) return stop("an item's size (" + std::to_string(size) + ") is smaller than itself");
    // For example, a size of 2 skips nothing more, while sizes 0 and 1 cannot count their own word
    // and stop the reading.
    r_.skip(size - 2u);
  }
  Colour colour16() {
    Colour c;
    // Only the high byte of each 16-bit component is kept, so 0xFFFF becomes 255 and 0x8000
    // becomes 128.
    c.r = static_cast<uint8_t>(r_.u16be() >> 8), c.g = static_cast<uint8_t>(r_.u16be() >> 8);
    c.b = static_cast<uint8_t>(r_.u16be() >> 8);
    return c;
  }
  void pattern(std::array<uint8_t, 8>& into) {
    const std::span<const uint8_t> bytes = r_.bytes(8);
    // On a short read the previous pattern stays in place.
    if (!r_.failed()) std::copy(bytes.begin(), bytes.end(), into.begin());
  }

  // One pixel filled with the pen pattern through the pen mode, in picture coordinates.
  void fill(int32_t x, int32_t y) {
    // The clip is checked first and then the picture, so a clip reaching past the frame still
    // cannot write outside `rgb_`.
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The pattern is anchored to picture coordinates, not to the shape, with the leftmost pixel in
    // the high bit. For x=9, y=10 this reads row 2, shift 6.
    const bool set = penPattern_[y & 7] >> (7 - (x & 7)) & 1;
    transfer_.apply(penMode_, set ? kBlack : kWhite, &rgb_[(size_t(y) * width_ + x) * 3]);
  }
  void fillRect(const Rect& area) {
    const Rect a = area.intersect(clip_).intersect({0, 0, height_, width_});
    for (int32_t y = a.top; y < a.bottom; ++y)
      for (int32_t x = a.left; x < a.right; ++x) fill(x, y);
  }
  void stamp(int32_t x, int32_t y) { fillRect({y, x, y + penHeight_, x + penWidth_}); }
  void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The pen position moves even when the pen is too small to draw, so a following 0x21 or 0x23
    // starts from the new point.
    penX_ = x1, penY_ = y1;
    if (penWidth_ <= 0 && penHeight_ <= 0) return;
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham stepping. For (0,0) to (3,1), dx=3, dy=1 and error starts at 2, which stamps
    // (0,0), (1,0), (2,1) and (3,1).
    int32_t error = dx - dy;
    for (;;) {
      stamp(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int32_t twice = 2 * error;
      if (twice > -dy) error -= dy, x0 += sx;
      if (twice < dx) error += dx, y0 += sy;
    }
  }
  // Four bands: penHeight rows at the top and bottom, and penWidth columns at the left and right.
  // The min/max clamps keep each band inside f, so a pen larger than the rectangle fills it whole.
  // Corner pixels get painted more than once.
  void frameRect(const Rect& f) {
    if (penWidth_ <= 0 && penHeight_ <= 0) return;
    fillRect({f.top, f.left, std::min(f.bottom, f.top + penHeight_), f.right});
    fillRect({std::max(f.top, f.bottom - penHeight_), f.left, f.bottom, f.right});
    fillRect({f.top, f.left, f.bottom, std::min(f.right, f.left + penWidth_)});
    fillRect({f.top, std::max(f.left, f.right - penWidth_), f.bottom, f.right});
  }
  Rect toPicture(const Rect& f) const { return {py(f.top), px(f.left), py(f.bottom), px(f.right)}; }

  // A scan-line fill of the polygon's inside (even-odd), any number of points.
  void paintPoly() {
    const uint16_t size = r_.u16be();
    if (r_.failed()) return;
    // The size counts its own word and the 8-byte bounding box, so 10 is a polygon with no points.
    // Each point adds 4 bytes, and a leftover of 1 to 3 bytes is skipped.
    if (size < 10) return stop("a polygon's size (" + std::to_string(size) + ") is smaller than its header");
    rect();  // bounding box
    std::vector<std::pair<int32_t, int32_t>> points;
    for (uint32_t i = 0; i < (size - 10u) / 4; ++i) {
      const int32_t v = r_.s16be(), h = r_.s16be();
      points.emplace_back(px(h), py(v));
    }
    r_.skip((size - 10u) % 4);
    if (r_.failed() || points.size() < 3) return;
    int32_t top = points[0].second, bottom = top;
    for (const auto& p : points) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
    // Rows outside the picture are dropped here, and fillRect clips the columns.
    top = std::max(top, 0), bottom = std::min(bottom, height_);
    std::vector<int32_t> crossings;
    for (int32_t y = top; y < bottom; ++y) {
      crossings.clear();
      for (size_t i = 0; i < points.size(); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[(i + 1) % points.size()];
        // An edge counts on row y only when exactly one end is at or above y. Horizontal edges
        // therefore never count, and a vertex shared by two edges is counted once.
        if ((y0 <= y) == (y1 <= y)) continue;  // the edge does not cross this row
        // The product is taken in 64 bits because both factors can approach 65535 apart. Example:
        // triangle (0,0),(4,0),(0,4) on row 1 gives crossings 3 and 0, so columns 0..2 are filled.
        crossings.push_back(x0 + static_cast<int32_t>(int64_t{y - y0} * (x1 - x0) / (y1 - y0)));
      }
      std::sort(crossings.begin(), crossings.end());
      // Even-odd rule: the sorted crossings pair up as [start, end) spans, and any odd last
      // crossing is left unused.
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) fillRect({y, crossings[i], y + 1, crossings[i + 1]});
    }
  }

  // `bounds` is in the map's own coordinates. `rowBytes` is the file's value without the pixmap
  // flag. `colours` is indexed by pixel value; its defaults describe a 1-bit bitmap.
  struct PixMap {
    uint32_t rowBytes = 0;
    Rect bounds;
    uint16_t packType = 0, pixelType = 0, pixelSize = 1, componentCount = 1, componentSize = 1;
    std::vector<Colour> colours;
  };

  // Reads from bounds onward: the caller has already consumed the row-bytes word, and for 0x9A
  // also the base address.
  void pixMapFields(PixMap& map) {
    map.bounds = rect();
    r_.skip(2);  // version
    map.packType = r_.u16be();
    r_.skip(12);  // pack size, resolutions
    map.pixelType = r_.u16be(), map.pixelSize = r_.u16be();
    map.componentCount = r_.u16be(), map.componentSize = r_.u16be();
    r_.skip(12);  // plane bytes, colour table handle, reserved
  }
  void colourTable(PixMap& map) {
    r_.skip(4);  // seed
    // `size` is the last index, so it holds one less than the number of entries.
    const uint16_t flags = r_.u16be(), size = r_.u16be();
    if (r_.failed()) return;
    // Indices that no entry names keep black.
    map.colours.assign(size_t{size} + 1, kBlack);
    for (uint32_t i = 0; i <= size && !r_.failed(); ++i) {
      const uint16_t value = r_.u16be();
      const Colour c = colour16();
      // When flag bit 15 is set, entries are taken in order and their values ignored. Otherwise
      // each entry's value picks its slot, and values above `size` are dropped.
      const uint32_t index = (flags & 0x8000) ? i : value;
      if (index <= size) map.colours[index] = c;
    }
  }

  // Reads every row of the map's bounds; each unpacked row goes to `row`.
  template <typename Row>
  void pixelRows(const PixMap& map, Row row) {
    const int32_t width = map.bounds.width(), height = map.bounds.height();
    if (width <= 0 || height <= 0) return;
    // Bits are rounded up to whole bytes: 10 pixels at 4 bits give (40+7)/8 = 5 bytes.
    size_t unpackedBytes = (size_t(width) * map.pixelSize + 7) / 8;
    if (map.pixelSize == 32) {
      // Pack type 1 keeps 4 bytes a pixel, 2 drops the pad byte, the packed
      // kinds hold one run a component.
      unpackedBytes = size_t(width) * (map.packType == 1 ? 4 : map.packType == 2 ? 3 : map.componentCount);
    }
    // A row-bytes value of 0 falls back to the unpacked size, so the reader still advances by
    // whole rows.
    const uint32_t fileRowBytes = map.rowBytes ? map.rowBytes : uint32_t(unpackedBytes);
    // Pictures of an earlier writer give 16-bit pixels 4 row bytes a pixel
    // and always pack with word counts; no other writer does either.
    const bool ours = map.pixelSize == 16 && fileRowBytes == 4u * uint32_t(width);
    // Rows under 8 bytes are stored raw. Packed rows start with a byte count, or with a word count
    // when row bytes exceed 250.
    const bool packed = fileRowBytes >= 8 || ours;
    const bool wideCount = fileRowBytes > 250 || ours;
    // The 4 spare zero bytes let pixel() read a little past a short row without leaving the
    // buffer.
    std::vector<uint8_t> unpacked(std::max<size_t>(unpackedBytes, fileRowBytes) + 4, 0);
    for (int32_t y = 0; y < height && !r_.failed(); ++y) {
      // Cleared on every row so that a run ending early leaves zeros rather than the previous row.
      std::fill(unpacked.begin(), unpacked.end(), 0);
      if (!packed) {
        const std::span<const uint8_t> bytes = r_.bytes(fileRowBytes);
        if (r_.failed()) return;
        std::memcpy(unpacked.data(), bytes.data(), std::min<size_t>(bytes.size(), unpacked.size()));
      } else {
        const uint32_t count = wideCount ? r_.u16be() : r_.u8();
        const std::span<const uint8_t> packed = r_.bytes(count);
        if (r_.failed()) return;
        size_t position = 0;
        // Unpacking is capped at unpackedBytes. 16-bit pixels repeat in 2-byte units, so a run
        // repeats whole pixels.
        packbits::unpackRow(packed, position, {unpacked.data(), unpackedBytes}, map.pixelSize == 16 ? 2 : 1);
      }
      // `y` counts from 0 at bounds.top. Every row is read even when the caller draws none of it,
      // so the reader ends up past the pixel data.
      row(y, unpacked.data());
    }
  }

  // Bitmaps and pixmaps, packed or not, copied into the picture.
  void copyBits(bool region, bool direct) {
    PixMap map;
    if (direct) r_.skip(4);  // base address
    const uint16_t rowBytes = r_.u16be();
    // Bit 15 of row bytes marks a pixmap; a 0x9A copy is always one.
    const bool isPixMap = direct || (rowBytes & 0x8000);
    if (isPixMap) {
      pixMapFields(map);
      if (direct) {
        if (map.pixelSize != 16 && map.pixelSize != 32) return stop("a direct pixmap of " + std::to_string(map.pixelSize) + " bits cannot be read");
      } else {
        if (map.pixelType != 0 || map.componentCount != 1 || map.pixelSize != map.componentSize)
          return stop("a pixmap of a kind that cannot be read");
        colourTable(map);
      }
    } else {
      map.bounds = rect();
      map.colours = {kWhite, kBlack};
    }
    map.rowBytes = rowBytes & 0x7FFF;
    // Source stays in map coordinates; target moves to picture coordinates.
    const Rect source = rect(), target = toPicture(rect());
    const uint16_t mode = r_.u16be() & ~64u;  // dithering is not done
    // Opcodes 0x91 and 0x99 carry a mask region after the mode. It is skipped, so masked copies
    // draw as if unmasked.
    if (region) skipSized();
    // Stops here if pixMapFields/colourTable ran out of data or stop() was called above.
    if (r_.failed() || status_ != kOk) return;
    if (map.pixelSize != 1 && map.pixelSize != 2 && map.pixelSize != 4 && map.pixelSize != 8 &&
        map.pixelSize != 16 && map.pixelSize != 32)
      return stop("pixels of " + std::to_string(map.pixelSize) + " bits cannot be read");
    // No scaling: a copy to a rectangle of another size draws nothing.
    const bool sameSize = source.width() == target.width() && source.height() == target.height();
    const Rect visible = target.intersect(clip_).intersect({0, 0, height_, width_});
    const int32_t width = map.bounds.width();
    // Rows outside the source, or falling off the visible target, are still read by pixelRows but
    // not drawn. Example: bounds.top 10, source.top 20, target.top 0 puts map row 10 (sy 20) on
    // picture row 0.
    pixelRows(map, [&](int32_t row, const uint8_t* bytes) {
      const int32_t sy = map.bounds.top + row;  // in the map's coordinates
      const int32_t y = target.top + (sy - source.top);
      if (!sameSize || sy < source.top || sy >= source.bottom || y < visible.top || y >= visible.bottom) return;
      for (int32_t x = visible.left; x < visible.right; ++x) {
        const int32_t sx = source.left + (x - target.left);
        if (sx < map.bounds.left || sx >= map.bounds.right) continue;
        const Colour s = pixel(map, bytes, sx - map.bounds.left, width);
        uint8_t* d = &rgb_[(size_t(y) * width_ + x) * 3];
        // Mode 0 keeps the source colour exactly. apply()'s default case would turn it into fore
        // or back colour only.
        if (mode == 0) {
          d[0] = s.r, d[1] = s.g, d[2] = s.b;
        } else {
          transfer_.apply(mode, s, d);
        }
      }
    });
  }
  static Colour pixel(const PixMap& map, const uint8_t* row, int32_t x, int32_t width) {
    switch (map.pixelSize) {
    case 16: {
      const uint32_t v = uint32_t{row[x * 2]} << 8 | row[x * 2 + 1];
      // Five bits per channel, with bit 15 ignored. Each channel is shifted up 3, so 31 becomes
      // 248.
      return {uint8_t((v >> 10 & 31) << 3), uint8_t((v >> 5 & 31) << 3), uint8_t((v & 31) << 3)};
    }
    case 32:
      if (map.packType == 1 || map.packType == 2) {
        const int32_t step = map.packType == 2 ? 3 : 4, skip = map.packType == 2 ? 0 : 1;
        // Pack type 1 leads each pixel with a pad byte; pack type 2 keeps only R, G, B.
        return {row[x * step + skip], row[x * step + skip + 1], row[x * step + skip + 2]};
      } else {
        const int32_t first = map.componentCount == 4 ? width : 0;  // an alpha run comes first
        // The other kinds hold whole runs, each `width` bytes long: alpha if there are 4
        // components, then red, green and blue.
        return {row[first + x], row[first + width + x], row[first + 2 * width + x]};
      }
    default: {
      const uint32_t perByte = 8 / map.pixelSize;
      // Pixels fill a byte from its high bits down. At 2 bits, x=5 is byte 1 with perByte 4 and
      // shift 4, so it reads bits 5..4.
      const uint32_t shift = 8 - map.pixelSize * (1 + x % perByte);
      const uint32_t index = row[x / perByte] >> shift & ((1u << map.pixelSize) - 1);
      // A value past the colour table gives black.
      return index < map.colours.size() ? map.colours[index] : kBlack;
    }
    }
  }

  void pixPattern() {
    const uint16_t type = r_.u16be();
    r_.skip(8);
    // A type 2 pattern ends 5 bytes after the 8-byte fallback pattern.
    if (type == 2) return r_.skip(5);
    if (type != 1) return stop("a pixel pattern of type " + std::to_string(type) + " cannot be read");
    PixMap map;
    map.rowBytes = r_.u16be() & 0x7FFF;
    pixMapFields(map);
    colourTable(map);
    if (map.pixelSize == 0 || map.pixelSize > 8 || r_.failed()) return stop("a pixel pattern cannot be read");
    // The pattern's pixels are read only to move past them and are not used for drawing.
    pixelRows(map, [](int32_t, const uint8_t*) {});
  }

  void handle(uint16_t opcode) {
    if (opcode > kPictLastTableOpcode) return skipHigh(opcode);
    switch (opcode) {
    case 0x01: {
      const uint16_t size = r_.u16be();
      if (size < 10) return stop("a clip region's size (" + std::to_string(size) + ") is too small");
      // A 10-byte region is just its bounding box, so it becomes the clip. Larger regions are
      // skipped and leave the clip unchanged.
      if (size == 10) {
        clip_ = toPicture(rect());
      } else {
        r_.skip(size - 2u);
      }
      return;
    }
    case 0x02: { std::array<uint8_t, 8> back; return pattern(back); }
    case 0x07: penHeight_ = r_.s16be(), penWidth_ = r_.s16be(); return;
    case 0x08: {
      const uint16_t mode = r_.u16be();
      // Pattern modes 8..14 become copy modes 0..6, so for example 9 takes mode 1's case in
      // apply().
      penMode_ = mode >= 8 && mode <= 14 ? mode - 8 : mode;
      return;
    }
    case 0x09: return pattern(penPattern_);
    case 0x0A: { std::array<uint8_t, 8> fillPattern; return pattern(fillPattern); }
    case 0x12:
    case 0x13:
    case 0x14: return pixPattern();
    case 0x1A: transfer_.fore = colour16(); return;
    case 0x1B: transfer_.back = colour16(); return;
    case 0x1F: transfer_.op = colour16(); return;
    case 0x20: {
      // Points are stored vertical first.
      const int32_t y0 = py(r_.s16be()), x0 = px(r_.s16be());
      const int32_t y1 = py(r_.s16be()), x1 = px(r_.s16be());
      if (!r_.failed()) line(x0, y0, x1, y1);
      return;
    }
    case 0x21: {
      const int32_t y1 = py(r_.s16be()), x1 = px(r_.s16be());
      if (!r_.failed()) line(penX_, penY_, x1, y1);
      return;
    }
    case 0x22: {
      const int32_t y0 = py(r_.s16be()), x0 = px(r_.s16be());
      // The offsets are signed, so 0xFF moves one pixel left or up.
      const int8_t dh = static_cast<int8_t>(r_.u8()), dv = static_cast<int8_t>(r_.u8());
      if (!r_.failed()) line(x0, y0, x0 + dh, y0 + dv);
      return;
    }
    case 0x23: {
      const int8_t dh = static_cast<int8_t>(r_.u8()), dv = static_cast<int8_t>(r_.u8());
      if (!r_.failed()) line(penX_, penY_, penX_ + dh, penY_ + dv);
      return;
    }
    // Text is not drawn. Each text opcode skips its position bytes and then the text after its
    // length byte; the length is read only after the skip.
    case 0x28: r_.skip(4); return r_.skip(r_.u8());
    case 0x29:
    case 0x2A: r_.skip(1); return r_.skip(r_.u8());
    case 0x2B: r_.skip(2); return r_.skip(r_.u8());
    case 0x30:
    case 0x31:
      // Kept for the 0x38/0x39 forms, which reuse the previous rectangle.
      lastRect_ = toPicture(rect());
      if (r_.failed()) return;
      [[fallthrough]];
    case 0x38:
    case 0x39:
      // Odd opcodes paint the rectangle and even ones frame it.
      return (opcode & 1) ? fillRect(lastRect_) : frameRect(lastRect_);
    case 0x71: return paintPoly();
    case 0x90: return copyBits(false, false);
    case 0x91: return copyBits(true, false);
    // Packed and unpacked copies share one path, because pixelRows decides packing from the row
    // bytes.
    case 0x98: return copyBits(false, false);
    case 0x99: return copyBits(true, false);
    case 0x9A: return copyBits(false, true);
    case 0xA1: r_.skip(2); return skipWord();
    default: break;
    }
    // The remaining opcodes are not drawn. Their size comes from the table, either fixed or read
    // from the data.
    const int16_t length = kPictOpcodes[opcode].length;
    if (length == kPictWordLength) return skipWord();
    if (length == kPictByRule) return skipSized();  // the polygon and region forms
    r_.skip(size_t(length));
  }
  // Unlike skipSized, this length does not count its own word.
  void skipWord() { r_.skip(r_.u16be()); }
  void skipHigh(uint16_t opcode) {
    // 0x0C00 is the version 2 header: 24 bytes, the same number pictEncode writes after it.
    if (opcode == 0x0C00) return r_.skip(24);
    if (opcode <= 0x00AF) return skipWord();
    if (opcode <= 0x00CF) return;
    if (opcode <= 0x00FE) return r_.skip(r_.u32be());
    // Two data bytes for each unit of the high byte, so 0x0300 skips 6.
    if (opcode <= 0x7FFF) return r_.skip(2u * (opcode >> 8));
    if (opcode <= 0x80FF) return;
    r_.skip(r_.u32be());
  }

  ByteReader r_;
  Rect frame_;
  int32_t width_, height_;
  std::vector<uint8_t>& rgb_;
  // Either kOk or, after stop(), kNotThisFormat.
  uint32_t status_ = kOk;
  Transfer transfer_;
  // Both in picture coordinates.
  Rect clip_, lastRect_;
  std::array<uint8_t, 8> penPattern_{};
  // Pen position is in picture coordinates. The pen size defaults to 1x1, so lines draw before any
  // 0x07.
  int32_t penX_ = 0, penY_ = 0, penWidth_ = 1, penHeight_ = 1;
  uint32_t penMode_ = 0;
};

}  // namespace

uint32_t pictIdentify(std::span<const uint8_t> head, uint64_t fileSize, ImageInfo& info) {
  Rect frame;
  size_t opcodesAt = 0;
  if (!Qz__ReadHeader(head, frame, opcodesAt)) return kNotThisFormat;
  // The frame is known to be non-empty, so both sides are positive before the casts.
  if (uint32_t(frame.width()) > kMaxSide || uint32_t(frame.height()) > kMaxSide) return kNotThisFormat;
  // A frame that would need more than kMostPixelsPerByte pixels for each byte of the file is
  // refused as cut short.
  if (!fileCanHold(uint64_t(frame.width()) * uint64_t(frame.height()), kMostPixelsPerByte, fileSize))
    return reportTooShort("PICT", uint32_t(frame.width()), uint32_t(frame.height()));
  info = trueColourInfo(uint32_t(frame.width()), uint32_t(frame.height()));
  return kOk;
}

uint32_t pictDecode(std::span<const uint8_t> file, PixelRows& rows) {
  Rect frame;
  size_t opcodesAt = 0;
  const uint32_t version = Qz__ReadHeader(file, frame, opcodesAt);
  if (!version) return kNotThisFormat;
  const uint32_t width = uint32_t(frame.width()), height = uint32_t(frame.height());
  std::vector<uint8_t> rgb;
  try {
    // Starts white, so whatever the opcodes leave unpainted shows as white.
    rgb.assign(size_t{width} * height * 3, 255);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  bool ended = false;
  PictReader reader(file, frame, rgb);
  const uint32_t status = reader.run(opcodesAt, version, ended);
  // A picture without an end mark still returns kOk with what was drawn; only the report marks it
  // partial.
  if (status == kOk && !ended) reportPartial("PICT: the picture ends before its end mark");
  // Rows are stored even after stop(), so the caller gets the partial image together with the
  // failing status.
  for (uint32_t y = 0; y < height; ++y) {
    if (!rows.store(y, kLayoutRGB, rgb.data() + size_t{y} * width * 3)) return kNoMemory;
    if (!rows.progress(y + 1, height)) return kCancelled;
  }
  return status;
}

uint32_t pictEncode(uint32_t width, uint32_t height, uint32_t depth, PixelRows& rows, std::vector<uint8_t>& out) {
  if (depth != 24) return kNotHandled;
  // Row bytes, 2 a pixel, must fit 15 bits beside the pixmap flag.
  if (width == 0 || height == 0 || width > kMostWriteWidth || height > 32767) return kBadArguments;
  const size_t start = out.size();
  ByteWriter w(out);
  // The 512-byte application header is left all zeros.
  out.resize(start + kAppHeaderBytes, 0);
  const uint16_t wide = static_cast<uint16_t>(width), high = static_cast<uint16_t>(height);
  // Only the low 16 bits of the size are written at the end, and the reader never uses them.
  w.putU16be(0);  // picture size, filled in at the end
  for (uint16_t v : {uint16_t(0), uint16_t(0), high, wide}) w.putU16be(v);
  w.putU16be(0x0011), w.putU16be(0x02FF);
  w.putU16be(0x0C00);
  w.putU32be(0xFFFFFFFFu), w.putU32be(0), w.putU32be(0);
  w.putU16be(wide), w.putU16be(0), w.putU16be(high), w.putU16be(0), w.putU32be(0);
  // A clip region of size 10, which the reader takes as a rectangular clip.
  w.putU16be(0x0001), w.putU16be(10);
  for (uint16_t v : {uint16_t(0), uint16_t(0), high, wide}) w.putU16be(v);
  w.putU16be(0x009A);
  // Base address for the 0x9A copy, which the reader skips.
  w.putU32be(0x000000FF);
  const uint32_t rowBytes = width * 2;
  w.putU16be(static_cast<uint16_t>(rowBytes | 0x8000));
  for (uint16_t v : {uint16_t(0), uint16_t(0), high, wide}) w.putU16be(v);
  w.putU16be(0), w.putU16be(3), w.putU32be(0);              // version, pack type, pack size
  w.putU32be(0x00480000), w.putU32be(0x00480000);            // 72 dpi
  w.putU16be(16), w.putU16be(16), w.putU16be(3), w.putU16be(5);  // type, size, components, component size
  // Plane bytes, table handle and reserved: the 12 bytes pixMapFields skips.
  w.putU32be(0), w.putU32be(0), w.putU32be(0);
  for (int i = 0; i < 2; ++i)
    for (uint16_t v : {uint16_t(0), uint16_t(0), high, wide}) w.putU16be(v);
  // Mode 0 with bit 64 set. The reader clears that bit and copies the pixels unchanged.
  w.putU16be(0x0040);
  std::vector<uint8_t> rgb(size_t{width} * 3);
  for (uint32_t y = 0; y < height; ++y) {
    if (!rows.fetch(y, kLayoutRGB, rgb.data())) return kBadArguments;
    // As QuickDraw reads them: rows under 8 bytes unpacked, else literal
    // runs of up to 128 pixels after a byte count (a word above 250 bytes).
    const bool packed = rowBytes >= 8;
    if (packed) {
      // Each run of up to 128 pixels adds one flag byte. Width 300 gives 600 row bytes plus 3, so
      // a word count of 603. At most 250 row bytes, 125 pixels give 251, which still fits the byte
      // count.
      const uint32_t count = rowBytes + (width + 127) / 128;
      if (rowBytes > 250) {
        w.putU16be(static_cast<uint16_t>(count));
      } else {
        w.putU8(static_cast<uint8_t>(count));
      }
    }
    for (uint32_t x = 0; x < width; ++x) {
      // A flag of n-1 marks a literal run of n pixels, and each pixel is a 2-byte unit.
      if (packed && x % 128 == 0) w.putU8(static_cast<uint8_t>(std::min<uint32_t>(128, width - x) - 1));
      const uint8_t* p = &rgb[size_t{x} * 3];
      // Each channel keeps its top 5 bits, so (255,128,0) becomes 0x7E00.
      w.putU16be(static_cast<uint16_t>((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)));
    }
    if (!rows.progress(y + 1, height)) return kCancelled;
  }
  // Pads to an even length from `start`, so the end mark sits at an even position as version 2
  // opcodes require.
  if ((out.size() - start) & 1) w.putU8(0);
  w.putU16be(kEndOfPicture);
  const size_t size = out.size() - start - kAppHeaderBytes;
  out[start + kAppHeaderBytes] = static_cast<uint8_t>(size >> 8);
  out[start + kAppHeaderBytes + 1] = static_cast<uint8_t>(size);
  return kOk;
}

}  // namespace qz::codec
