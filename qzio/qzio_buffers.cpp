// Image buffers: allocation in the seven memory layouts, release of a buffer
// with everything it owns, conversion to three planes, and the rectangle
// copies in and out of a buffer in the pixel layouts formats read and write.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "objects/qz_planes.h"
#include "platform/memory_budget.h"
#include "qzio/load_problem.h"
#include "qzio/qzio.h"
#include "qzio/pages_ahead.h"
#include "qzio/qzio_internal.h"
#include "qzio/pixel_rows.h"

namespace qzio {
namespace {

// Zeroed bytes added after the last row of every one-block allocation; they are not counted in the
// size checked against the memory budget.
constexpr uint64_t kExtraBytes = 1024;  // slack after the rows of a one-block format
// One-block formats larger than 2^40 bytes are refused before the memory budget is even asked.
constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 40;

// Rounds up to a multiple of 64, e.g. 100 becomes 128 and 64 stays 64. A result that cannot fit 32
// bits comes back as 0, which the allocator treats as a failed layout.
uint32_t RoundUp64(uint64_t n) {
  const uint64_t r = (n + 63) & ~uint64_t(63);
  return r > UINT32_MAX ? 0 : static_cast<uint32_t>(r);
}

// These two formats are held as separate planes from the image-data allocator in planeTables, not
// as one calloc block.
bool IsPlanarFormat(uint32_t format) {
  return format == kQzioFormatRGBPlanes || format == kQzioFormatFourPlanes;
}

// Bits to bytes: depth bitplanes (plane n holds bit n) become one index byte
// a pixel. Planes beyond what the buffer holds read as 0.
void PlanarToChunky(const QZIO_ImageBuffer* src, uint32_t firstPlane, uint32_t planes, uint8_t* dest,
                    uint32_t destBytesPerRow) {
  for (uint32_t y = 0; y < src->height; ++y) {
    uint8_t* out = dest + uint64_t(y) * destBytesPerRow;
    std::memset(out, 0, src->width);
    for (uint32_t p = 0; p < planes; ++p) {
      const uint32_t plane = firstPlane + p;
      // Skipping a missing plane leaves that bit 0 in every output byte, so depth 3 read with 8
      // planes gives indices 0 to 7 only.
      if (plane >= src->depth || plane >= 32 || !src->bitplanes[plane]) continue;
      const uint8_t* row = src->bitplanes[plane] + uint64_t(y) * src->bytesPerRow;
      for (uint32_t x = 0; x < src->width; ++x) {
        // Bit 7 of byte x/8 is pixel 0 of the row, so pixel 10 is bit 5 of byte 1.
        if (row[x >> 3] & (0x80u >> (x & 7))) out[x] |= uint8_t(1u << p);
      }
    }
  }
}

// Builds a new three-plane buffer from a grey, indexed or four-plane source; any other format, or
// a source without pixels, gives null and allocates nothing.
QZIO_ImageBuffer* ConvertToPlanes(QZIO_ImageBuffer* src) {
  const uint32_t w = src->width, h = src->height;
  switch (src->format) {
    case kQzioFormatGrey: {
      if (!src->grey) return nullptr;
      QZIO_ImageBuffer* out = AllocBufferQuiet(w, h, 8, 0, kQzioFormatRGBPlanes);
      if (!out) return nullptr;
      for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* g = src->grey + uint64_t(y) * src->bytesPerRow;
        const uint64_t o = uint64_t(y) * out->bytesPerRow;
        std::memcpy(out->red + o, g, w);
        std::memcpy(out->green + o, g, w);
        std::memcpy(out->blue + o, g, w);
      }
      return out;
    }
    case kQzioFormatIndexed: {
      if (!src->index) return nullptr;
      QZIO_ImageBuffer* out = AllocBufferQuiet(w, h, 24, 0, kQzioFormatRGBPlanes);
      if (!out) return nullptr;
      for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* in = src->index + uint64_t(y) * src->bytesPerRow;
        const uint64_t o = uint64_t(y) * out->bytesPerRow;
        for (uint32_t x = 0; x < w; ++x) {
          // Colourmap entries hold red in bits 0-7, green in 8-15 and blue in 16-23, so 0x00FF8000
          // gives R 0, G 128, B 255.
          const uint32_t c = src->colourmap[in[x]];
          out->red[o + x] = uint8_t(c);
          out->green[o + x] = uint8_t(c >> 8);
          out->blue[o + x] = uint8_t(c >> 16);
        }
      }
      return out;
    }
    case kQzioFormatFourPlanes: {
      if (!src->fourPlanes[0]) return nullptr;
      QZIO_ImageBuffer* out = AllocBufferQuiet(w, h, 24, 0, kQzioFormatRGBPlanes);
      if (!out) return nullptr;
      for (uint32_t y = 0; y < h; ++y) {
        // Only the first of the four planes is read, and it is copied into each of R, G and B.
        const uint8_t* p = src->fourPlanes[0] + uint64_t(y) * src->bytesPerRow;
        const uint64_t o = uint64_t(y) * out->bytesPerRow;
        std::memcpy(out->red + o, p, w);
        std::memcpy(out->green + o, p, w);
        std::memcpy(out->blue + o, p, w);
      }
      return out;
    }
    default:
      return nullptr;
  }
}

// The sums are taken in 64 bits so that a huge x or y cannot wrap round; x 0xFFFFFFFF with width 2
// is refused instead of becoming 1.
bool InsideBuffer(const QZIO_ImageBuffer* b, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  return uint64_t(x) + w <= b->width && uint64_t(y) + h <= b->height;
}

}  // namespace

// The stride used when the caller leaves bytesPerRow at 0; 0 means the format has no layout.
// Packed buffers have no default and need the caller's row size.
uint32_t DefaultBytesPerRow(uint32_t format, uint32_t width) {
  switch (format) {
    case kQzioFormatRGBPlanes:
    case kQzioFormatGrey:
    case kQzioFormatIndexed:
    case kQzioFormatFourPlanes:
      return RoundUp64(width);
    case kQzioFormatInterleaved:
      return RoundUp64(uint64_t(width) * 3);
    case kQzioFormatBitplanes:
      // Rows of whole 16-bit words: width 10 gives 2 bytes, width 17 gives 4, width 1 gives 2.
      return static_cast<uint32_t>(((uint64_t(width) + 15) / 8) & ~uint64_t(1));
    default:
      return 0;
  }
}

uint8_t** AllocPlane(uint32_t width, uint32_t rows) {
  // The allocator takes signed 32-bit sizes, so larger values are refused here instead of turning
  // negative.
  if (width == 0 || width > INT32_MAX || rows > INT32_MAX) return nullptr;
  return Qz_AllocImageData(static_cast<int32_t>(width), static_cast<int32_t>(rows), 8);
}

void FreePlane(uint8_t** plane) { Qz_FreeImageData(plane); }

QZIO_ImageBuffer* NewBuffer() {
  auto* b = static_cast<QZIO_ImageBuffer*>(std::calloc(1, sizeof(QZIO_ImageBuffer)));
  // The layer list is set up at once so QZIO_FreeBuffer can walk it even when allocation fails
  // later.
  if (b) NewList(&b->layers);
  return b;
}

// Asks the process's memory budget for room; on refusal the size wanted and the free amount are
// reported before answering false.
bool MemoryForBuffer(uint64_t bytes, uint32_t width, uint32_t height) {
  uint64_t free = 0;
  if (qz::memory::roomFor(bytes, &free)) return true;
  qz::codec::reportShortOfMemory(width, height, bytes, free);
  return false;
}

// Gives the buffer pixel memory for its format and sets bytesPerRow and the format's pointers. On
// failure nothing stays allocated and bytesPerRow is left as it was.
bool AllocBufferMemQuiet(QZIO_ImageBuffer* b) {
  if (!b || b->width == 0 || b->height == 0) return false;
  const uint32_t format = b->format;
  uint32_t bpr = b->bytesPerRow;
  if (IsPlanarFormat(format)) {
    // The planes come at the allocator's stride; a wider row asked for is honoured.
    const uint32_t planeWidth = bpr > b->width ? bpr : b->width;
    if (planeWidth > INT32_MAX) return false;
    // bytesPerRow becomes the allocator's own row size, so later row addressing as first row plus
    // y times bytesPerRow follows that stride.
    bpr = static_cast<uint32_t>(Qz_PlaneRowBytes(static_cast<int32_t>(planeWidth), 8));
  } else if (bpr == 0) {
    bpr = DefaultBytesPerRow(format, b->width);
  }
  if (bpr == 0) return false;

  if (IsPlanarFormat(format)) {
    const int planes = format == kQzioFormatRGBPlanes ? 3 : 4;
    const int firstSlot = format == kQzioFormatRGBPlanes ? 0 : 3;
    uint64_t needed = 0;
    // The whole need, one block size times three or four planes, is checked against the budget
    // before the first plane is taken.
    if (bpr > INT32_MAX || b->height > INT32_MAX ||
        !MulSize(Qz_PlaneBlockBytes(int32_t(bpr), int32_t(b->height), 8), uint64_t(planes), &needed) ||
        !MemoryForBuffer(needed, b->width, b->height))
      return false;
    for (int i = 0; i < planes; ++i) {
      uint8_t** t = AllocPlane(bpr, b->height);
      if (!t) {
        // Planes taken before the failing one are released, so the buffer is left without any
        // plane.
        for (int j = 0; j < i; ++j) {
          FreePlane(b->planeTables[firstSlot + j]);
          b->planeTables[firstSlot + j] = nullptr;
        }
        return false;
      }
      // Format 1 fills slots 0-2 and format 13 slots 3-6, the order QZIO_ImageBuffer documents.
      b->planeTables[firstSlot + i] = t;
    }
    b->bytesPerRow = bpr;
    if (format == kQzioFormatRGBPlanes) {
      b->red = b->planeTables[0][0];
      b->green = b->planeTables[1][0];
      b->blue = b->planeTables[2][0];
    } else {
      for (int i = 0; i < 4; ++i) b->fourPlanes[i] = b->planeTables[3 + i][0];
    }
    return true;
  }

  uint64_t bytes = 0;
  switch (format) {
    case kQzioFormatInterleaved:
    case kQzioFormatPacked:
    case kQzioFormatGrey:
      if (!MulSize(bpr, b->height, &bytes)) return false;
      break;
    case kQzioFormatIndexed:
      // Each indexed row gets 64 bytes over its stride: width 100 and height 10 give (128 + 64) ×
      // 10 = 1920 bytes.
      if (!MulSize(uint64_t(bpr) + 64, b->height, &bytes)) return false;
      break;
    case kQzioFormatBitplanes:
      if (b->depth == 0 || b->depth > 32) return false;
      // The bitplanes follow one another in the block: width 10, height 4, depth 3 gives a 2-byte
      // stride, 24 bytes, and planes starting at 0, 8 and 16.
      if (!MulSize(uint64_t(bpr) * b->depth, b->height, &bytes)) return false;
      break;
    default:
      return false;
  }
  if (bytes > kMaxBlockBytes || !MemoryForBuffer(bytes, b->width, b->height)) return false;
  // calloc leaves every pixel 0, so rows never written stay black or index 0.
  auto* mem = static_cast<uint8_t*>(std::calloc(1, bytes + kExtraBytes));
  if (!mem) return false;
  b->pixelMemory = mem;
  b->bytesPerRow = bpr;
  switch (format) {
    case kQzioFormatInterleaved: b->interleaved = mem; break;
    case kQzioFormatPacked: b->packed = mem; break;
    case kQzioFormatGrey: b->grey = mem; break;
    case kQzioFormatIndexed: b->index = mem; break;
    case kQzioFormatBitplanes:
      for (uint32_t n = 0; n < b->depth; ++n) b->bitplanes[n] = mem + uint64_t(n) * b->height * bpr;
      break;
  }
  return true;
}

// Makes and fills a buffer without any requester; on failure the half-made buffer is freed through
// the normal release path.
QZIO_ImageBuffer* AllocBufferQuiet(uint32_t width, uint32_t height, uint32_t depth, uint32_t bytesPerRow,
                                   uint32_t format) {
  QZIO_ImageBuffer* b = NewBuffer();
  if (!b) return nullptr;
  b->width = width;
  b->height = height;
  b->depth = depth;
  b->bytesPerRow = bytesPerRow;
  b->format = format;
  if (!AllocBufferMemQuiet(b)) {
    QZIO_FreeBuffer(b);
    return nullptr;
  }
  return b;
}

struct PagesAhead::State {
  // Start address of each plane's first row; the planes are walked side by side.
  std::vector<uintptr_t> firsts;
  uint64_t planeBytes = 0, bandBytes = 0;
  std::atomic<bool> stop{false};
  std::thread thread;

  // Band by band, as the writer goes down; a kernel without the call, or a
  // range it refuses, ends the work early and changes nothing.
  void run() {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The stop flag is only looked at between bands, so the destructor waits for at most one band
    // across all planes.
    for (uint64_t at = 0; at < planeBytes && !stop.load(std::memory_order_relaxed); at += bandBytes) {
      const uint64_t band = std::min(bandBytes, planeBytes - at);
      for (const uintptr_t first : firsts) {
        // madvise wants a page-aligned start: with 4096-byte pages a first row at 0x10010 starts
        // at 0x10000 and the length grows by the 0x10 before it.
        const uintptr_t from = (first + at) & ~(page - 1);
        if (madvise(reinterpret_cast<void*>(from), first + at + band - from, MADV_POPULATE_WRITE) != 0) return;
      }
    }
  }
};

PagesAhead::PagesAhead(uint8_t* const* firstRows, int count, size_t rowBytes, uint32_t rows) {
  start(firstRows, count, rowBytes, rows);
}

void PagesAhead::start(uint8_t* const* firstRows, int count, size_t rowBytes, uint32_t rows) {
  // Smaller planes fault in less time than a thread takes to start.
  constexpr uint64_t kWorthBytes = uint64_t(8) << 20;
  constexpr uint32_t kBandRows = 64;
  const uint64_t planeBytes = uint64_t(rowBytes) * rows;
  // Planes are prepared in the background only past 8 MiB in total; three planes of 1024-byte rows
  // and 2000 rows (6,144,000 bytes) get no thread.
  if (!firstRows || count <= 0 || planeBytes * uint64_t(count) < kWorthBytes) return;
  auto* state = new (std::nothrow) State;
  if (!state) return;
  for (int i = 0; i < count; ++i)
    if (firstRows[i]) state->firsts.push_back(reinterpret_cast<uintptr_t>(firstRows[i]));
  state->planeBytes = planeBytes;
  // A band is 64 rows of one plane; each band is populated in every plane before the next band.
  state->bandBytes = uint64_t(rowBytes) * kBandRows;
  try {
    state->thread = std::thread([state] { state->run(); });
  } catch (const std::system_error&) {
    delete state;  // no thread: the writer touches its pages itself
    return;
  }
  // state_ is set only once the thread runs, so the destructor has something to join exactly when
  // a thread was started.
  state_ = state;
}

namespace {
// The first rows of a buffer's separate planes, and how many there are.
int FirstRowsOfPlanes(const QZIO_ImageBuffer* b, uint8_t* firsts[4]) {
  if (!b || !IsPlanarFormat(b->format)) return 0;
  const int planes = b->format == kQzioFormatRGBPlanes ? 3 : 4;
  const int firstSlot = b->format == kQzioFormatRGBPlanes ? 0 : 3;
  for (int i = 0; i < planes; ++i) {
    // A plane table missing in the middle counts as no planes at all, so a partly made buffer gets
    // no thread.
    if (!b->planeTables[firstSlot + i]) return 0;
    firsts[i] = b->planeTables[firstSlot + i][0];
  }
  return planes;
}
}  // namespace

PagesAhead::PagesAhead(const QZIO_ImageBuffer* b) {
  uint8_t* firsts[4] = {};
  const int count = FirstRowsOfPlanes(b, firsts);
  if (count > 0) start(firsts, count, b->bytesPerRow, b->height);
}

// Stops the thread, waits for it and frees its state; the planes must outlive this object because
// the thread writes into them until the join.
PagesAhead::~PagesAhead() {
  if (!state_) return;
  state_->stop.store(true, std::memory_order_relaxed);
  state_->thread.join();
  delete state_;
}

}  // namespace qzio

using namespace qzio;

QZ_EXTERN_C_BEGIN

QZIO_ImageBuffer* QZIO_AllocBuffer(uint32_t width, uint32_t height, uint32_t depth, uint32_t bytesPerRow,
                                   uint32_t format) {
  // Every failure, whatever its cause, is shown as the no-memory message.
  QZIO_ImageBuffer* b = AllocBufferQuiet(width, height, depth, bytesPerRow, format);
  if (!b) QZIO_ErrorNumberRequest(kQzioNoMemory);
  return b;
}

int32_t QZIO_AllocBufferMem(QZIO_ImageBuffer* buffer) {
  if (!buffer) return 0;
  if (AllocBufferMemQuiet(buffer)) return 1;
  // An unknown layout fails without a word; anything else was memory.
  const bool known = buffer->format == kQzioFormatPacked ? buffer->bytesPerRow != 0
                                                         : DefaultBytesPerRow(buffer->format, 1) != 0;
  if (known) QZIO_ErrorNumberRequest(kQzioNoMemory);
  return 0;
}

// Every pixel pointer is cleared so a later QZIO_AllocBufferMem starts fresh; width, height,
// format and bytesPerRow stay, so it gets the same stride.
void QZIO_FreeBufferMem(QZIO_ImageBuffer* b) {
  if (!b) return;
  std::free(b->pixelMemory);
  b->pixelMemory = nullptr;
  for (auto& t : b->planeTables) {
    FreePlane(t);
    t = nullptr;
  }
  std::memset(b->bitplanes, 0, sizeof b->bitplanes);
  b->interleaved = b->packed = b->red = b->green = b->blue = b->grey = b->index = nullptr;
  std::memset(b->fourPlanes, 0, sizeof b->fourPlanes);
}

void QZIO_FreeBuffer(QZIO_ImageBuffer* b) {
  if (!b) return;
  // Unlinks the buffer from any layer list it sits in before it is freed.
  Remove(&b->node);
  if (b->header) {
    // Only the probe and the record are freed; the header's stream is not closed here.
    std::free(b->header->probe);
    std::free(b->header);
  }
  QZIO_FreeBufferMem(b);
  QZIO_FreeBuffer(b->firstAttached);
  QZIO_FreeBuffer(b->secondAttached);
  QZIO_FreeBuffer(b->mask);
  // A buffer that never had a list made (NewBuffer always makes one) has a
  // zero head; only walk a list that was set up.
  if (b->layers.lh_Head) {
    // Each freed layer unlinks itself, so the head moves on until it is the list's tail node,
    // whose successor is null.
    while (b->layers.lh_Head->ln_Succ) {
      auto* layer = reinterpret_cast<QZIO_ImageBuffer*>(b->layers.lh_Head);
      QZIO_FreeBuffer(layer);  // unlinks itself first
    }
  }
  DisposeObject(b->settings.mode);
  std::free(b->settings.modeText);
  std::free(b);
}

QZIO_ImageBuffer* QZIO_ConvertBufferFormat(QZIO_ImageBuffer* src, uint32_t target) {
  if (!src) return nullptr;
  if (src->format == kQzioFormatBitplanes) {
    if (!src->pixelMemory) return nullptr;
    // Up to 8 planes become colourmap indices; the colourmap goes with them so the indexed
    // conversion looks up the right colours.
    if (src->depth <= 8) {
      QZIO_ImageBuffer* chunky = AllocBufferQuiet(src->width, src->height, src->depth, 0, kQzioFormatIndexed);
      if (!chunky) return nullptr;
      PlanarToChunky(src, 0, src->depth, chunky->index, chunky->bytesPerRow);
      std::memcpy(chunky->colourmap, src->colourmap, sizeof chunky->colourmap);
      QZIO_ImageBuffer* out = QZIO_ConvertBufferFormat(chunky, target);
      // The result gets the source's colourmap too, since ConvertToPlanes does not copy it.
      if (out) std::memcpy(out->colourmap, src->colourmap, sizeof out->colourmap);
      QZIO_FreeBuffer(chunky);
      return out;
    }
    QZIO_ImageBuffer* planes = AllocBufferQuiet(src->width, src->height, src->depth, 0, kQzioFormatRGBPlanes);
    if (!planes) return nullptr;
    // Deeper buffers take bits 0-7 as red, 8-15 as green and 16-23 as blue; bits past the depth
    // read 0, so depth 16 leaves blue all 0.
    PlanarToChunky(src, 0, 8, planes->red, planes->bytesPerRow);
    PlanarToChunky(src, 8, 8, planes->green, planes->bytesPerRow);
    PlanarToChunky(src, 16, 8, planes->blue, planes->bytesPerRow);
    std::memcpy(planes->colourmap, src->colourmap, sizeof planes->colourmap);
    if (target == kQzioFormatRGBPlanes) return planes;
    // For any other target the format-1 buffer is passed on, and the target check below then
    // answers null.
    QZIO_ImageBuffer* out = QZIO_ConvertBufferFormat(planes, target);
    if (out) std::memcpy(out->colourmap, src->colourmap, sizeof out->colourmap);
    QZIO_FreeBuffer(planes);
    return out;
  }
  // Only three planes are produced, and only from grey, indexed or four-plane sources; a format-1
  // source also gives null.
  if (target != kQzioFormatRGBPlanes) return nullptr;
  return ConvertToPlanes(src);
}

int32_t QZIO_SetBufferData(QZIO_ImageBuffer* b, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                           uint32_t srcBytesPerRow, uint32_t layout, const void* source) {
  if (!b) return 0;
  // Grey and indexed buffers take only their own layout, copied byte for byte; no conversion
  // between them.
  if (b->format == kQzioFormatGrey || b->format == kQzioFormatIndexed) {
    const uint32_t wanted = b->format == kQzioFormatGrey ? kQzioLayoutGrey : kQzioLayoutIndex;
    if (layout != wanted) return 0;
    // An empty rectangle succeeds even when the buffer has no pixels or source is null.
    if (width == 0 || height == 0) return 1;
    uint8_t* base = b->format == kQzioFormatGrey ? b->grey : b->index;
    if (!base || !source || !InsideBuffer(b, x, y, width, height)) return 0;
    const auto* in = static_cast<const uint8_t*>(source);
    for (uint32_t r = 0; r < height; ++r)
      std::memcpy(base + uint64_t(y + r) * b->bytesPerRow + x, in + uint64_t(r) * srcBytesPerRow, width);
    return 1;
  }
  if (b->format != kQzioFormatRGBPlanes) return 0;
  // The layout is checked before the empty-rectangle case, so an unknown layout answers 0 even for
  // width 0.
  switch (layout) {
    case kQzioLayoutRGB: case kQzioLayoutRGBX: case kQzioLayoutRGB565: case kQzioLayoutGrey:
    case kQzioLayoutIndex: case kQzioLayoutBGR: case kQzioLayoutBGRX: case kQzioLayoutXBGR:
    case kQzioLayoutNibbles:
      break;
    default:
      return 0;
  }
  if (width == 0 || height == 0) return 1;
  if (!b->red || !source || !InsideBuffer(b, x, y, width, height)) return 0;
  const auto* in = static_cast<const uint8_t*>(source);
  const PixelRowKernels& rows = pixelRowKernels();
  for (uint32_t r = 0; r < height; ++r) {
    const uint8_t* s = in + uint64_t(r) * srcBytesPerRow;
    const uint64_t o = uint64_t(y + r) * b->bytesPerRow + x;
    uint8_t* R = b->red + o;
    uint8_t* G = b->green + o;
    uint8_t* B = b->blue + o;
    switch (layout) {
      case kQzioLayoutRGB:
        rows.splitPixels(s, 3, R, G, B, width);
        break;
      case kQzioLayoutRGBX:
        rows.splitPixels(s, 4, R, G, B, width);
        break;
      case kQzioLayoutRGB565:
        for (uint32_t i = 0; i < width; ++i, s += 2) {
          const uint32_t v = s[0] | (uint32_t(s[1]) << 8);
          // Each field is scaled to 0-255: red 31 gives 255, red 16 gives 131, green 32 gives 129.
          R[i] = uint8_t(((v >> 11) & 31) * 255 / 31);
          G[i] = uint8_t(((v >> 5) & 63) * 255 / 63);
          B[i] = uint8_t((v & 31) * 255 / 31);
        }
        break;
      case kQzioLayoutGrey:
        std::memcpy(R, s, width);
        std::memcpy(G, s, width);
        std::memcpy(B, s, width);
        break;
      case kQzioLayoutIndex:
        for (uint32_t i = 0; i < width; ++i) {
          const uint32_t c = b->colourmap[s[i]];
          R[i] = uint8_t(c), G[i] = uint8_t(c >> 8), B[i] = uint8_t(c >> 16);
        }
        break;
      case kQzioLayoutBGR:
        rows.splitPixels(s, 3, B, G, R, width);
        break;
      case kQzioLayoutBGRX:
        rows.splitPixels(s, 4, B, G, R, width);
        break;
      case kQzioLayoutXBGR:
        // The first byte of each 4-byte pixel is skipped.
        for (uint32_t i = 0; i < width; ++i, s += 4) B[i] = s[1], G[i] = s[2], R[i] = s[3];
        break;
      case kQzioLayoutNibbles:
        for (uint32_t i = 0; i < width; ++i) {
          const uint8_t byte = s[i >> 1];
          // Pixel i sits in byte i/2, even pixels in the high nibble: byte 0x3A gives index 3 then
          // index 10.
          const uint32_t c = b->colourmap[(i & 1) ? (byte & 15) : (byte >> 4)];
          R[i] = uint8_t(c), G[i] = uint8_t(c >> 8), B[i] = uint8_t(c >> 16);
        }
        break;
    }
  }
  return 1;
}

// Reads format 1 and, since grey documents reach savers as format 9, grey
// buffers too (R = G = B = grey), so no saver writes rows it never filled.
int32_t QZIO_GetBufferData(QZIO_ImageBuffer* b, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                           uint32_t dstBytesPerRow, uint32_t layout, void* target) {
  if (!b) return 0;
  if (b->format != kQzioFormatRGBPlanes && b->format != kQzioFormatGrey) return 0;
  switch (layout) {
    case kQzioLayoutRGB: case kQzioLayoutRGBX: case kQzioLayoutIndex: case kQzioLayoutBGR:
    case kQzioLayoutRGBInverseMask: case kQzioLayoutRGBMask:
      break;
    default:
      return 0;
  }
  if (width == 0 || height == 0) return 1;
  const bool grey = b->format == kQzioFormatGrey;
  // A grey buffer is read through its grey plane for all three channels.
  if ((grey ? !b->grey : !b->red) || !target || !InsideBuffer(b, x, y, width, height)) return 0;
  auto* out = static_cast<uint8_t*>(target);
  const PixelRowKernels& rows = pixelRowKernels();
  const SourceMask sourceMask(b);
  for (uint32_t r = 0; r < height; ++r) {
    uint8_t* d = out + uint64_t(r) * dstBytesPerRow;
    const uint64_t o = uint64_t(y + r) * b->bytesPerRow + x;
    const uint8_t* R = grey ? b->grey + o : b->red + o;
    const uint8_t* G = grey ? b->grey + o : b->green + o;
    const uint8_t* B = grey ? b->grey + o : b->blue + o;
    switch (layout) {
      case kQzioLayoutRGB:
        rows.joinPixels(R, G, B, d, 3, width);
        break;
      case kQzioLayoutRGBX:
        rows.joinPixels(R, G, B, d, 4, width);
        break;
      case kQzioLayoutIndex:
        // The index layout copies the green plane, which for a grey buffer is the grey byte
        // itself.
        std::memcpy(d, G, width);
        break;
      case kQzioLayoutBGR:
        rows.joinPixels(B, G, R, d, 3, width);
        break;
      case kQzioLayoutRGBInverseMask:
      case kQzioLayoutRGBMask:
        for (uint32_t i = 0; i < width; ++i, d += 4) {
          const int m = sourceMask.at(x + i, y + r);
          // A negative answer means no mask value, taken as 255: the mask layout then gives 255
          // and the inverse layout 0. A mask of 200 gives 55 in the inverse layout.
          const uint8_t mask = m < 0 ? 255 : uint8_t(m);
          d[0] = R[i], d[1] = G[i], d[2] = B[i];
          d[3] = layout == kQzioLayoutRGBMask ? mask : uint8_t(255 - mask);
        }
        break;
    }
  }
  return 1;
}

int32_t QZIO_ComputeBestColourmapA(QZIO_ImageBuffer* b, uint32_t colours, QzWord, const TagItem*) {
  if (!b) return 0;
  // At most 256 entries are written; entries from colours on keep their old values.
  if (colours > 256) colours = 256;
  // Entry i is grey i in every channel, e.g. entry 128 is 0x808080.
  for (uint32_t i = 0; i < colours; ++i) b->colourmap[i] = i | (i << 8) | (i << 16);
  return 1;
}

int32_t ChunkyTo8Planes(const void*, uint32_t, void*, uint32_t) { return 0; }

QZ_EXTERN_C_END
