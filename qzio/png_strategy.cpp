/*
 * Chooses between zlib's default strategy and Z_RLE by encoding a small sample of the picture both
 * ways and comparing the sizes. pngChooseStrategy gathers 16 bands of 4 rows, spread evenly from
 * top to bottom, into one contiguous buffer. EncodedSize writes that buffer through libpng as a
 * complete PNG at the save's level, keeping only a count of the bytes produced.
 */
#include "qzio/png_strategy.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstddef>
#include <vector>

namespace qz::codec {
namespace {

// Below this many pixels a save is quick whichever strategy packs it.
constexpr uint64_t kLeastPixelsToChoose = 512 * 512;
// The sample: this many bands of rows spread down the picture.
constexpr uint32_t kBands = 16;
constexpr uint32_t kRowsPerBand = 4;
// Run-length matching is kept while its file is at most this much larger.
constexpr double kLargestGrowth = 1.03;

// This is libpng's write callback: the io pointer is the counter given to png_set_write_fn, so
// output bytes are summed and then dropped.
void CountBytes(png_structp png, png_bytep, png_size_t length) {
  *static_cast<size_t*>(png_get_io_ptr(png)) += length;
}

void NoFlush(png_structp) {}

// The bytes libpng writes for the sample with `strategy`; 0 when it fails.
size_t EncodedSize(const std::vector<uint8_t>& sample, uint32_t width, uint32_t rowCount, int channels,
                   int level, int strategy) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  volatile size_t written = 0;
  // libpng errors longjmp back here, so the structs are freed on that path too and the failure
  // reads as size 0.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return 0;
  }
  size_t counted = 0;
  png_set_write_fn(png, &counted, CountBytes, NoFlush);
  png_set_compression_level(png, level);
  png_set_compression_strategy(png, strategy);
  png_set_IHDR(png, info, width, rowCount, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t rowBytes = size_t(width) * size_t(channels);
  for (uint32_t y = 0; y < rowCount; ++y) png_write_row(png, sample.data() + rowBytes * y);
  png_write_end(png, nullptr);
  written = counted;
  png_destroy_write_struct(&png, &info);
  return written;
}

}  // namespace

int pngChooseStrategy(PixelRows& rows, uint32_t width, uint32_t height, uint32_t layout, int channels,
                      int level) {
  // Requiring at least 64 rows keeps height - kRowsPerBand from wrapping below.
  if (level <= 0 || uint64_t(width) * height < kLeastPixelsToChoose || height < kBands * kRowsPerBand)
    return Z_DEFAULT_STRATEGY;
  const size_t rowBytes = size_t(width) * size_t(channels);
  std::vector<uint8_t> sample(rowBytes * kBands * kRowsPerBand);
  uint32_t at = 0;
  for (uint32_t band = 0; band < kBands; ++band) {
    // Tops run linearly from row 0 to height-4, so the last band ends on the bottom row. For
    // example, with height 100, band 5 starts at 96*5/15 = 32 and band 15 at 96.
    const uint32_t top = uint32_t(uint64_t(height - kRowsPerBand) * band / (kBands - 1));
    for (uint32_t r = 0; r < kRowsPerBand; ++r, ++at)
      if (!rows.fetch(top + r, layout, sample.data() + rowBytes * at)) return Z_DEFAULT_STRATEGY;
  }
  const size_t full = EncodedSize(sample, width, at, channels, level, Z_DEFAULT_STRATEGY);
  const size_t runs = EncodedSize(sample, width, at, channels, level, Z_RLE);
  if (full == 0 || runs == 0) return Z_DEFAULT_STRATEGY;
  // Z_RLE may cost up to 3%: with full = 10000, runs of 10300 picks Z_RLE and 10301 keeps the
  // default.
  return double(runs) <= double(full) * kLargestGrowth ? Z_RLE : Z_DEFAULT_STRATEGY;
}

}  // namespace qz::codec
