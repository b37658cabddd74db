// Plain libjpeg, libpng and libtiff calls on the current picture.
#include "plain_codecs.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codec_bench.h"

namespace qzbench {
namespace {

constexpr uint32_t kWidth = kPictureWidth;
constexpr uint32_t kHeight = kPictureHeight;

const std::vector<uint8_t>& Rgb() { return PictureRgb(CurrentPicture()); }

}  // namespace

Target::Target(bool touched) : touched_(touched) {
  // A touched target keeps one buffer, written once here so its pages are mapped before timing,
  // and every load reuses it.
  if (touched_) {
    // The buffer is the picture plus kWidth * 4 = 24,000 more bytes.
    kept_.reset(new uint8_t[kPictureBytes + kWidth * 4]);
    std::memset(kept_.get(), 1, kPictureBytes + kWidth * 4);
  }
}

uint8_t* Target::get() {
  if (touched_) return kept_.get();
  // An untouched target allocates anew on each call, freeing the previous buffer, so each load
  // writes into fresh memory.
  fresh_.reset(new uint8_t[kPictureBytes + kWidth * 4]);
  return fresh_.get();
}

void PlainJpegSave(const std::string& path, bool progressive) {
  FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, file);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so it must follow the lines above; for RGB input it
  // gives YCbCr with 2 x 2 chroma.
  jpeg_set_defaults(&c);
  // TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  const uint8_t* rgb = Rgb().data();
  while (c.next_scanline < c.image_height) {
    // Each row points straight into the picture; the const_cast is only for JSAMPROW's type.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(c.next_scanline) * kWidth * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(file);
  // Called after fclose, so the whole file is flushed before the timing ends; the loads do not
  // sync.
  Sync(path);
}

void PlainJpegLoad(const std::string& path, Target& target) {
  FILE* file = std::fopen(path.c_str(), "rb");
  jpeg_decompress_struct d;
  jpeg_error_mgr errors;
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, file);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  uint8_t* out = target.get();
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out + size_t(d.output_scanline) * d.output_width * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(file);
}

void PlainPngSave(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_compression_level(png, 6);
  // PNG_FILTER_TYPE_DEFAULT leaves the choice of each row's filter to libpng.
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint8_t* rgb = Rgb().data();
  for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, rgb + size_t(y) * kWidth * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  Sync(path);
}

void PlainPngLoad(const std::string& path, Target& target) {
  FILE* file = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_read_info(png, info);
  // Sixteen-bit samples are cut to 8 and palette or low-depth pixels expanded;
  // png_read_update_info must follow, so that rowbytes describes the expanded rows.
  png_set_strip_16(png);
  png_set_expand(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  uint8_t* out = target.get();
  for (uint32_t y = 0; y < png_get_image_height(png, info); ++y) png_read_row(png, out + rowBytes * y, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
}

void PlainTiffSave(const std::string& path, uint16_t compression) {
  // "m" turns off memory-mapping.
  TIFF* tif = TIFFOpen(path.c_str(), "wm");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  // 65536 / 18000 = 3 rows per strip, 54,000 bytes; at least 1 for any width.
  const uint32_t rows = std::max<uint32_t>(1, 65536 / (kWidth * 3));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
  const uint8_t* rgb = Rgb().data();
  for (uint32_t y = 0; y < kHeight; y += rows) {
    // 4000 rows make 1334 strips, the last holding 4000 - 3999 = 1 row.
    const uint32_t n = std::min(rows, kHeight - y);
    TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), const_cast<uint8_t*>(rgb + size_t(y) * kWidth * 3),
                          tmsize_t(n) * kWidth * 3);
  }
  TIFFClose(tif);
  Sync(path);
}

void PlainTiffLoad(const std::string& path, Target& target) {
  TIFF* tif = TIFFOpen(path.c_str(), "rm");
  uint8_t* out = target.get();
  const tstrip_t strips = TIFFNumberOfStrips(tif);
  tmsize_t at = 0;
  for (tstrip_t s = 0; s < strips; ++s) {
    // -1 reads the whole strip; the strips go back to back, so contiguous RGB files rebuild the
    // rows in order, and a failed strip aborts.
    const tmsize_t got = TIFFReadEncodedStrip(tif, s, out + at, -1);
    if (got < 0) std::abort();
    at += got;
  }
  TIFFClose(tif);
}

}  // namespace qzbench
