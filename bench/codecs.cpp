// Loads and saves a 6000 x 4000 photo-like picture as baseline and
// progressive JPEG, PNG, TIFF and GIF through the library and through the plain
// libraries with the same settings, each side run five times in turn (or
// QZ_BENCH_RUNS times); every figure is printed as its minimum and median in
// milliseconds.
//
// Loads are reported twice on the plain side: decoding into memory already
// touched (the cost of the codec alone) and into fresh memory (the codec and
// the page faults of a new picture). The library always decodes into new
// planes, as a load does. JPEG loads also time the program's own open
// (Qz__LoadImageA: buffer, planes, paint layer, first composite) and its
// peak memory beside the document's planes. TIFF's plain side uses libtiff's
// strip calls with strips of 64 KiB, and saves are also timed against
// tiffcp copying the plain file. Every save ends with its file on the disk.
// Saves run on the photo and on a smoother picture, beside GraphicsMagick,
// ImageMagick and libvips writing the same file (see "saves beside the
// peers" below).
//
// The cold open (BM_ColdOpen) is the first open in a fresh process, as a
// user opens a photo: each figure is a child process of its own, beside
// GraphicsMagick, ImageMagick and libvips each in a fresh process on the
// same file (see the section below).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <vips/vips8>

#include "bench_library.h"
#include "bench_process.h"
#include "image/image_shell.h"
#include "image/qz_image.h"
#include "qzio/qzio.h"


namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr size_t kPictureBytes = size_t(kWidth) * kHeight * 3;
// Rounds per figure; QZ_BENCH_RUNS asks for another count (a quick look).
const int kRuns = std::getenv("QZ_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("QZ_BENCH_RUNS"))) : 5;
constexpr uint32_t kQuiet = 4;
constexpr uint32_t kSetProgressive = 7033;
constexpr uint32_t kTiffCompressionChanged = 7023;

// Smooth shapes, edges and a little grain, so the codecs see what a camera
// gives them rather than a gradient or noise.
const std::vector<uint8_t>& SourcePicture() {
  static const std::vector<uint8_t> rgb = [] {
    std::vector<uint8_t> p(kPictureBytes);
    std::mt19937 grain(5);
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          double v = 120 + 70 * std::sin(x * 0.0023 + c) * std::cos(y * 0.0019 - 0.5 * c) +
                     30 * std::sin((x * 0.7 + y) * 0.011 * (c + 1));
          if ((x / 700 + y / 500) % 3 == 0) v *= 0.6;  // hard edges
          v += int(grain() % 7) - 3;
          p[(size_t(y) * kWidth + x) * 3 + size_t(c)] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    return p;
  }();
  return rgb;
}

// The same shapes without grain but for a least-significant flicker, as a
// well-exposed photograph of sky and skin gives a codec.
const std::vector<uint8_t>& SmoothPicture() {
  static const std::vector<uint8_t> rgb = [] {
    std::vector<uint8_t> p(kPictureBytes);
    std::mt19937 grain(7);
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          const double v = 128 + 60 * std::sin(x * 0.0021 + c) * std::cos(y * 0.0017 - c) +
                           40 * std::sin((x + y) * 0.0009 * (c + 1)) + int(grain() % 3) - 1;
          p[(size_t(y) * kWidth + x) * 3 + size_t(c)] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    return p;
  }();
  return rgb;
}

// The picture the saves write: 0 the photo above, 1 the smooth one.
int gPictureIndex = 0;
const char* const kPictureNames[] = {"photo", "smooth"};

const std::vector<uint8_t>& CurrentPicture() { return gPictureIndex ? SmoothPicture() : SourcePicture(); }

struct WorkFolderHolder {
  std::string path;
  WorkFolderHolder() {
    path = (std::filesystem::temp_directory_path() / "qzbench-XXXXXX").string();
    if (!mkdtemp(path.data())) std::abort();
  }
  ~WorkFolderHolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string PathFor(const char* name) {
  static const WorkFolderHolder folder;
  return folder.path + "/" + name;
}

// The library's buffer, holding the current picture.
QZIO_ImageBuffer* SourceBuffer() {
  static QZIO_ImageBuffer* buffer = [] {
    QZIO_ImageBuffer* b = QZIO_AllocBuffer(kWidth, kHeight, 24, 0, kQzioFormatRGBPlanes);
    if (!b) std::abort();
    return b;
  }();
  static int holds = -1;
  if (holds != gPictureIndex) {
    QZIO_SetBufferData(buffer, 0, 0, kWidth, kHeight, kWidth * 3, kQzioLayoutRGB, CurrentPicture().data());
    holds = gPictureIndex;
  }
  return buffer;
}

void SetProgressive(bool on) {
  Qz_Object* format = Qz_CreateObject("JPEGQZIO");
  if (!format) std::abort();
  Qz_DoMethod(format, kSetProgressive, on ? 1 : 0);
  Qz_DisposeObject(format);
}

void Sync(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) std::abort();
  close(fd);
}

// Where a plain decode writes: one buffer touched once and kept, or new
// memory each time (a block this large is always a fresh mapping).
class Target {
 public:
  explicit Target(bool touched) : touched_(touched) {
    if (touched_) {
      kept_.reset(new uint8_t[kPictureBytes + kWidth * 4]);
      std::memset(kept_.get(), 1, kPictureBytes + kWidth * 4);
    }
  }
  uint8_t* get() {
    if (touched_) return kept_.get();
    fresh_.reset(new uint8_t[kPictureBytes + kWidth * 4]);
    return fresh_.get();
  }
  void release() { fresh_.reset(); }

 private:
  bool touched_;
  std::unique_ptr<uint8_t[]> kept_, fresh_;
};

// --- plain library calls ---------------------------------------------------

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
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  const uint8_t* rgb = CurrentPicture().data();
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(c.next_scanline) * kWidth * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(file);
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
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint8_t* rgb = CurrentPicture().data();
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

void PlainTiffSave(const std::string& path, uint16_t compression = COMPRESSION_NONE) {
  TIFF* tif = TIFFOpen(path.c_str(), "wm");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  const uint32_t rows = std::max<uint32_t>(1, 65536 / (kWidth * 3));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
  const uint8_t* rgb = CurrentPicture().data();
  for (uint32_t y = 0; y < kHeight; y += rows) {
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
    const tmsize_t got = TIFFReadEncodedStrip(tif, s, out + at, -1);
    if (got < 0) std::abort();
    at += got;
  }
  TIFFClose(tif);
}

void Tiffcp(const std::string& from, const std::string& to) {
  if (std::system(("tiffcp '" + from + "' '" + to + "'").c_str()) != 0) std::abort();
  Sync(to);
}

// --- the library, and the program's open -----------------------------------

void QzioSave(const std::string& path, const char* format) {
  QZIO_Header header{};
  header.buffer = SourceBuffer();
  header.fileName = path.c_str();
  uint32_t flags = kQzioQuiet;
  if (QZIO_SaveBufferA(&header, path.c_str(), format, nullptr, &flags) != kQzioSuccess) std::abort();
}

// The last load's buffer, freed outside the timing as the plain side's memory is.
QZIO_ImageBuffer* gLoaded = nullptr;

void QzioLoad(const std::string& path) {
  gLoaded = QZIO_AutoLoadBufferA(path.c_str(), kQzioQuiet, nullptr);
  if (!gLoaded) std::abort();
}

void FreeLoaded() {
  QZIO_FreeBuffer(gLoaded);
  gLoaded = nullptr;
}

// The peak memory of the last open above what was resident before it, and
// the document's own planes (background, composite, paint layer) in MiB.
double gOpenPeakMiB = 0, gDocumentPlanesMiB = 0;
Qz_Image* gOpened = nullptr;

void ProgramOpen(const std::string& path) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = qzbench::ResidentKiB();
  gOpened = Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQzLoadNoView | kQuiet, nullptr);
  if (!gOpened) std::abort();
  gOpenPeakMiB = double(qzbench::PeakKiB() - before) / 1024;
  const double plane = double(Qz_PlaneRowBytes(gOpened->width, 8)) * gOpened->height / (1 << 20);
  gDocumentPlanesMiB = plane * 7;  // r, g, b, their background, the paint layer's transparency
}

void CloseOpened() {
  Qz_DisposeObject(&gOpened->object);
  gOpened = nullptr;
}

// --- timing -----------------------------------------------------------------

struct Side {
  const char* name;
  std::function<void()> run;
  std::function<void()> after = [] {};  // untimed clean-up
  // When set, the run's figure in milliseconds instead of its wall time (a
  // peer program's time less its own reading of the picture).
  std::function<double()> figure = nullptr;
};

// Runs the sides in turn kRuns times; reports each side's minimum and
// median, and the medians' ratios of the first side to the others.
void Measure(benchmark::State& state, const std::vector<Side>& sides) {
  qzbench::StartImageLibrary();
  CurrentPicture();
  SourceBuffer();
  std::vector<std::vector<double>> times(sides.size());
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run)
      for (size_t s = 0; s < sides.size(); ++s) {
        const auto start = std::chrono::steady_clock::now();
        sides[s].run();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        times[s].push_back(sides[s].figure ? sides[s].figure() : wall);
        sides[s].after();
      }
    state.SetIterationTime(0.001);
  }
  std::vector<double> medians;
  for (size_t s = 0; s < sides.size(); ++s) {
    std::vector<double>& t = times[s];
    std::sort(t.begin(), t.end());
    medians.push_back(t[t.size() / 2]);
    state.counters[std::string(sides[s].name) + "_min"] = t.front();
    state.counters[std::string(sides[s].name) + "_med"] = medians.back();
  }
  for (size_t s = 1; s < sides.size(); ++s)
    state.counters[std::string(sides[0].name) + "/" + sides[s].name] = medians[0] / medians[s];
}

void BM_JpegLoad(benchmark::State& state) {
  gPictureIndex = 0;
  const bool progressive = state.range(0) != 0;
  qzbench::StartImageLibrary();
  const std::string path = PathFor(progressive ? "progressive.jpg" : "baseline.jpg");
  PlainJpegSave(path, progressive);
  Target touched(true), fresh(false);
  Measure(state, {{"qzio", [&] { QzioLoad(path); }, FreeLoaded},
                  {"touched", [&] { PlainJpegLoad(path, touched); }},
                  {"fresh", [&] { PlainJpegLoad(path, fresh); }, [&] { fresh.release(); }},
                  {"open", [&] { ProgramOpen(path); }, CloseOpened}});
  // The open against the plain decode into touched memory.
  state.counters["open/touched"] = state.counters["open_med"] / state.counters["touched_med"];
  state.counters["open_peak_MiB"] = gOpenPeakMiB;
  state.counters["planes_MiB"] = gDocumentPlanesMiB;
}


void BM_PngLoad(benchmark::State& state) {
  gPictureIndex = 0;
  const std::string path = PathFor("plain.png");
  PlainPngSave(path);
  Target touched(true), fresh(false);
  Measure(state, {{"qzio", [&] { QzioLoad(path); }, FreeLoaded},
                  {"touched", [&] { PlainPngLoad(path, touched); }},
                  {"fresh", [&] { PlainPngLoad(path, fresh); }, [&] { fresh.release(); }}});
}


void BM_TiffLoad(benchmark::State& state) {
  gPictureIndex = 0;
  const std::string path = PathFor("plain.tif");
  PlainTiffSave(path);
  Target touched(true), fresh(false);
  Measure(state, {{"qzio", [&] { QzioLoad(path); }, FreeLoaded},
                  {"touched", [&] { PlainTiffLoad(path, touched); }},
                  {"fresh", [&] { PlainTiffLoad(path, fresh); }, [&] { fresh.release(); }}});
}


// --- saves beside the peers --------------------------------------------------
//
// Every save is timed beside the plain library with our settings and beside
// the peers writing the same picture with the same settings, each to a file
// in the same folder, synced to the disk:
//   - GraphicsMagick and ImageMagick as programs: a run is the process
//     reading the picture (a binary PPM in memory-backed storage) and writing
//     the file, less the same process reading it into nothing in the same
//     round, so the figure is their save alone;
//   - libvips on the picture in memory.
// `cores` is the threads the peers may use (1, or every core); ours takes
// what it takes. Counters: each side's median and minimum, qzio/<side> the
// ratio of the medians (below 1: ours faster), <side>_MB the file's size and
// size/<side> ours over the peer's.

std::string MemoryFolder() {
  static const std::string folder = [] {
    std::string f = (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : PathFor("")) + "/qzsave-XXXXXX";
    if (!mkdtemp(f.data())) std::abort();
    return f;
  }();
  return folder;
}

// The current picture as a PPM in memory-backed storage (written once each).
std::string PicturePpm() {
  const std::string path = MemoryFolder() + "/" + kPictureNames[gPictureIndex] + ".ppm";
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(CurrentPicture().data()), std::streamsize(kPictureBytes));
  }
  return path;
}

void RemovePictureFiles() {
  std::error_code ignored;
  std::filesystem::remove_all(MemoryFolder(), ignored);
}

double ProcessMs(const std::vector<std::string>& words, const std::vector<std::string>& environment) {
  const auto start = std::chrono::steady_clock::now();
  if (!qzbench::RunProcess(words, nullptr, environment)) std::abort();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

enum class SaveKind { Png, Jpeg, ProgressiveJpeg, Tiff, DeflateTiff };

struct SaveCase {
  SaveKind kind;
  const char* extension;
  std::vector<std::string> magickOptions;  // the same for both programs
};

SaveCase CaseFor(SaveKind kind) {
  switch (kind) {
    // Zlib level 6 and the adaptive row filters, as ours.
    case SaveKind::Png: return {kind, "png", {"-quality", "65"}};
    // Quality 90 with 2 x 2 chroma, as libjpeg's defaults give ours.
    case SaveKind::Jpeg: return {kind, "jpg", {"-quality", "90", "-sampling-factor", "2x2"}};
    case SaveKind::ProgressiveJpeg:
      return {kind, "jpg", {"-quality", "90", "-sampling-factor", "2x2", "-interlace", "Plane"}};
    case SaveKind::Tiff: return {kind, "tif", {"-compress", "None"}};
    // Deflate without the horizontal predictor, as ours unless asked for it.
    case SaveKind::DeflateTiff: return {kind, "tif", {"-compress", "Zip", "-define", "tiff:predictor=1"}};
  }
  std::abort();
}

// A magick program's save less its reading, from the same round.
Side MagickSide(const char* name, std::vector<std::string> program, const char* threadLimit, const SaveCase& c,
                int cores, std::shared_ptr<double> figure) {
  const std::string in = PicturePpm(), out = PathFor((std::string(name) + "." + c.extension).c_str());
  std::vector<std::string> reading = program, saving = program;
  const std::vector<std::string> limit = {"-limit", threadLimit, std::to_string(cores)};
  reading.insert(reading.end(), limit.begin(), limit.end());
  saving.insert(saving.end(), limit.begin(), limit.end());
  reading.insert(reading.end(), {in, "null:"});
  saving.push_back(in);
  saving.insert(saving.end(), c.magickOptions.begin(), c.magickOptions.end());
  saving.push_back(out);
  const std::vector<std::string> environment = {"OMP_NUM_THREADS=" + std::to_string(cores)};
  return {name,
          [=] {
            const double read = ProcessMs(reading, environment);
            const auto start = std::chrono::steady_clock::now();
            ProcessMs(saving, environment);
            Sync(out);
            *figure = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - read;
          },
          [] {}, [figure] { return *figure; }};
}

Side VipsSide(const SaveCase& c, int cores) {
  static const bool started = [] {
    if (VIPS_INIT("quillantrix-bench")) std::abort();
    vips_cache_set_max(0);
    return true;
  }();
  (void)started;
  const std::string out = PathFor((std::string("vips.") + c.extension).c_str());
  return {"vips", [=] {
            vips_concurrency_set(cores);
            const std::vector<uint8_t>& rgb = CurrentPicture();
            vips::VImage picture =
                vips::VImage::new_from_memory(const_cast<uint8_t*>(rgb.data()), rgb.size(), kWidth, kHeight, 3,
                                              VIPS_FORMAT_UCHAR);
            switch (c.kind) {
              case SaveKind::Png: picture.pngsave(out.c_str(), vips::VImage::option()->set("compression", 6)); break;
              case SaveKind::Jpeg:
              case SaveKind::ProgressiveJpeg:
                picture.jpegsave(out.c_str(), vips::VImage::option()
                                                  ->set("Q", 90)
                                                  ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON)
                                                  ->set("interlace", c.kind == SaveKind::ProgressiveJpeg));
                break;
              case SaveKind::Tiff:
                picture.tiffsave(out.c_str(), vips::VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_NONE));
                break;
              case SaveKind::DeflateTiff:
                picture.tiffsave(out.c_str(), vips::VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)
                                                  ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_NONE));
                break;
            }
            Sync(out);
          }};
}

double FileMB(const std::string& path) { return double(std::filesystem::file_size(path)) / 1e6; }

// Ours, the plain library's, then the peers'; sizes and their ratios after.
void MeasureSave(benchmark::State& state, const SaveCase& c, Side ours, Side plain, std::vector<Side> extra = {}) {
  gPictureIndex = int(state.range(0));
  const int cores = int(state.range(1));
  qzbench::StartImageLibrary();
  state.SetLabel(kPictureNames[gPictureIndex]);
  std::vector<Side> sides = {std::move(ours), std::move(plain)};
  for (Side& s : extra) sides.push_back(std::move(s));
  sides.push_back(MagickSide("gm", {"/usr/bin/gm", "convert"}, "threads", c, cores, std::make_shared<double>()));
  sides.push_back(MagickSide("im", {"/usr/bin/convert"}, "thread", c, cores, std::make_shared<double>()));
  sides.push_back(VipsSide(c, cores));
  Measure(state, sides);
  const double oursMB = FileMB(PathFor((std::string("qzio.") + c.extension).c_str()));
  state.counters["qzio_MB"] = oursMB;
  for (const char* peer : {"plain", "gm", "im", "vips"}) {
    const double mb = FileMB(PathFor((std::string(peer) + "." + c.extension).c_str()));
    state.counters[std::string(peer) + "_MB"] = mb;
    state.counters[std::string("size/") + peer] = oursMB / mb;
  }
}

void SetTiffCompression(bool deflate) {
  Qz_Object* format = Qz_CreateObject("TIFFQZIO");
  if (!format) std::abort();
  Qz_DoMethod(format, kTiffCompressionChanged, deflate ? 3 : 0);
  Qz_DisposeObject(format);
}

void BM_JpegSave(benchmark::State& state) {
  const bool progressive = state.range(2) != 0;
  qzbench::StartImageLibrary();
  SetProgressive(progressive);
  MeasureSave(state, CaseFor(progressive ? SaveKind::ProgressiveJpeg : SaveKind::Jpeg),
              {"qzio", [] { QzioSave(PathFor("qzio.jpg"), "JPEG"); }},
              {"plain", [=] { PlainJpegSave(PathFor("plain.jpg"), progressive); }});
}

void BM_PngSave(benchmark::State& state) {
  MeasureSave(state, CaseFor(SaveKind::Png), {"qzio", [] { QzioSave(PathFor("qzio.png"), "PNG"); }},
              {"plain", [] { PlainPngSave(PathFor("plain.png")); }});
}

void BM_TiffSave(benchmark::State& state) {
  const bool deflate = state.range(2) != 0;
  qzbench::StartImageLibrary();
  SetTiffCompression(deflate);
  const uint16_t compression = deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE;
  std::vector<Side> extra;
  if (!deflate) {
    PlainTiffSave(PathFor("source.tif"));
    extra.push_back({"tiffcp", [] { Tiffcp(PathFor("source.tif"), PathFor("copy.tif")); }});
  }
  MeasureSave(state, CaseFor(deflate ? SaveKind::DeflateTiff : SaveKind::Tiff),
              {"qzio", [] { QzioSave(PathFor("qzio.tif"), "TIFF"); }},
              {"plain", [=] { PlainTiffSave(PathFor("plain.tif"), compression); }}, std::move(extra));
}

// GIF's peers are tools: ImageMagick reducing the same picture (written as
// PPM beforehand) to 256 colours, and giftopnm reading our file.
void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

void MegapixelsPerSecond(benchmark::State& state, const char* side) {
  const double seconds = state.counters[std::string(side) + "_med"] / 1000;
  state.counters[std::string(side) + "_MP/s"] = double(kWidth) * kHeight / 1e6 / seconds;
}

void BM_GifLoad(benchmark::State& state) {
  gPictureIndex = 0;
  qzbench::StartImageLibrary();
  const std::string path = PathFor("qzio.gif");
  QzioSave(path, "GIF");
  Measure(state, {{"qzio", [&] { QzioLoad(path); }, FreeLoaded},
                  {"giftopnm", [&] { Shell("giftopnm '" + path + "' > /dev/null"); }}});
  MegapixelsPerSecond(state, "qzio");
  MegapixelsPerSecond(state, "giftopnm");
}

void BM_GifSave(benchmark::State& state) {
  gPictureIndex = 0;
  qzbench::StartImageLibrary();
  const std::string source = PathFor("source.ppm");
  {
    std::ofstream out(source, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(SourcePicture().data()), std::streamsize(kPictureBytes));
  }
  Measure(state, {{"qzio", [] { QzioSave(PathFor("qzio.gif"), "GIF"); }},
                  {"convert", [&] {
                     Shell("convert '" + source + "' -colors 256 '" + PathFor("magick.gif") + "'");
                     Sync(PathFor("magick.gif"));
                   }}});
  MegapixelsPerSecond(state, "qzio");
  MegapixelsPerSecond(state, "convert");
}

// The row conversions alone, over the whole picture in touched memory.
void BM_RowConversions(benchmark::State& state) {
  gPictureIndex = 0;
  std::vector<uint8_t> interleaved(kPictureBytes, 1);
  Measure(state, {{"split", [] {
                     QZIO_SetBufferData(SourceBuffer(), 0, 0, kWidth, kHeight, kWidth * 3, kQzioLayoutRGB,
                                        SourcePicture().data());
                   }},
                  {"join", [&] {
                     QZIO_GetBufferData(SourceBuffer(), 0, 0, kWidth, kHeight, kWidth * 3, kQzioLayoutRGB,
                                        interleaved.data());
                   }}});
}


// --- the cold open: the first open in a fresh process -----------------------
//
// Each figure is a new process: this program run again with --cold-open,
// which starts the library (not timed), opens the file once and writes the
// open's time and page faults on its standard output. The peers are the
// whole process of GraphicsMagick and ImageMagick reading the file into
// nothing and of libvips averaging its pixels; ours is given both as the
// open alone and as the whole child process, start-up and exit included.
// Every child starts after a pause, as a user's open comes after a while:
// memory the last process gave back is then no longer at hand, and a first
// touch costs what it costs a user.

constexpr const char* kColdFlag = "--cold-open=";
constexpr auto kColdPause = std::chrono::seconds(1);

struct ColdFigure {
  double wallMs = -1;   // the whole process
  double openMs = -1;   // the open alone, as the child measured it
  double minorFaults = 0;
};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The child's side: one open of `path` by `side`, then its figures.
int ColdOpenChild(const std::string& side, const std::string& path) {
  if (side != "plain") qzbench::StartImageLibrary();
  Target fresh(false);
  const long faultsBefore = MinorFaults();
  const auto start = std::chrono::steady_clock::now();
  if (side == "qzio") {
    QzioLoad(path);
  } else if (side == "open") {
    if (!Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQzLoadNoView | kQuiet, nullptr)) return 1;
  } else if (side == "plain") {
    const std::string ext = path.substr(path.rfind('.') + 1);
    if (ext == "jpg") PlainJpegLoad(path, fresh);
    else if (ext == "png") PlainPngLoad(path, fresh);
    else PlainTiffLoad(path, fresh);
  } else {
    return 2;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f %ld\n", ms, MinorFaults() - faultsBefore);
  std::fflush(stdout);
  return 0;
}

// Runs words as a process, its output read when asked, after the pause when
// asked; the figure's wall time is negative when it failed.
ColdFigure RunCold(const std::vector<std::string>& words, bool readsFigures, bool afterPause) {
  ColdFigure figure;
  if (afterPause) std::this_thread::sleep_for(kColdPause);
  std::string text;
  const auto start = std::chrono::steady_clock::now();
  if (!qzbench::RunProcess(words, readsFigures ? &text : nullptr)) return figure;
  figure.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (readsFigures && std::sscanf(text.c_str(), "%lf %lf", &figure.openMs, &figure.minorFaults) != 2)
    figure.wallMs = -1;
  return figure;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// kRuns rounds of every side in turn, on the picture and on an 8 x 8 file of
// the same kind (a process's start-up and exit, with next to no decoding);
// medians as counters, and ours against the fastest peer: the open alone
// against the peer's process less its start-up, and process against process.
void MeasureCold(benchmark::State& state, const std::string& path, const std::string& tinyPath) {
  const std::string self = qzbench::SelfPath();
  struct ColdSide {
    const char* name;
    std::function<std::vector<std::string>(const std::string&)> words;
    bool ours;
    std::vector<double> wall, open, faults, startup;
  };
  auto ours = [&](const char* side) {
    return [side, self](const std::string& file) {
      return std::vector<std::string>{self, std::string(kColdFlag) + side, file};
    };
  };
  std::vector<ColdSide> sides = {
      {"open", ours("open"), true, {}, {}, {}, {}},
      {"qzio", ours("qzio"), true, {}, {}, {}, {}},
      {"plain", ours("plain"), true, {}, {}, {}, {}},
      {"gm", [](const std::string& f) { return std::vector<std::string>{"/usr/bin/gm", "convert", f, "null:"}; },
       false, {}, {}, {}, {}},
      {"im", [](const std::string& f) { return std::vector<std::string>{"/usr/bin/convert", f, "null:"}; },
       false, {}, {}, {}, {}},
      {"vips", [](const std::string& f) { return std::vector<std::string>{"/usr/bin/vips", "avg", f}; },
       false, {}, {}, {}, {}},
  };
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run)
      for (ColdSide& side : sides) {
        const ColdFigure f = RunCold(side.words(path), side.ours, true);
        const ColdFigure tiny = RunCold(side.words(tinyPath), side.ours, false);
        if (f.wallMs < 0 || tiny.wallMs < 0) {
          state.SkipWithError((std::string(side.name) + " did not run").c_str());
          return;
        }
        side.wall.push_back(f.wallMs);
        side.open.push_back(f.openMs);
        side.faults.push_back(f.minorFaults);
        side.startup.push_back(tiny.wallMs);
      }
    state.SetIterationTime(0.001);
  }
  double fastestProcess = 1e300, fastestDecode = 1e300;
  for (const ColdSide& side : sides) {
    const std::string name = side.name;
    state.counters[name + "_process"] = Median(side.wall);
    state.counters[name + "_startup"] = Median(side.startup);
    if (side.ours) {
      state.counters[name + "_cold"] = Median(side.open);
      state.counters[name + "_faults"] = Median(side.faults);
    } else {
      fastestProcess = std::min(fastestProcess, Median(side.wall));
      fastestDecode = std::min(fastestDecode, Median(side.wall) - Median(side.startup));
    }
  }
  state.counters["open/peer_less_startup"] = state.counters["open_cold"] / fastestDecode;
  state.counters["open_process/peer_process"] = state.counters["open_process"] / fastestProcess;
}

// The same picture in the four files a photograph most often comes in.
void BM_ColdOpen(benchmark::State& state) {
  gPictureIndex = 0;
  static const char* const kTinyOptions[] = {"", "", "-compress None", "-compress LZW"};
  static const char* const kNames[] = {"cold.jpg", "cold.png", "cold.tif", "cold-lzw.tif"};
  const int file = int(state.range(0));
  const std::string path = PathFor(kNames[file]), tinyPath = PathFor((std::string("tiny-") + kNames[file]).c_str());
  switch (file) {
    case 0: PlainJpegSave(path, false); break;
    case 1: PlainPngSave(path); break;
    case 2: PlainTiffSave(path); break;
    default: PlainTiffSave(path, COMPRESSION_LZW); break;
  }
  Shell(std::string("/usr/bin/gm convert -size 8x8 xc:gray ") + kTinyOptions[file] + " '" + tinyPath + "'");
  state.SetLabel(kNames[file]);
  MeasureCold(state, path, tinyPath);
}

BENCHMARK(BM_ColdOpen)->ArgName("file")->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoad)->ArgName("progressive")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
const int kAllCores = int(std::max(1u, std::thread::hardware_concurrency()));
BENCHMARK(BM_JpegSave)->ArgNames({"picture", "cores", "progressive"})->ArgsProduct({{0, 1}, {1, kAllCores}, {0, 1}})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSave)->ArgNames({"picture", "cores"})->ArgsProduct({{0, 1}, {1, kAllCores}})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffSave)->ArgNames({"picture", "cores", "deflate"})->ArgsProduct({{0, 1}, {1, kAllCores}, {0, 1}})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifSave)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowConversions)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The child of a cold-open figure, or the benchmarks.
int main(int argc, char** argv) {
  return qzbench::MainWithChildren(argc, argv, kColdFlag, ColdOpenChild, RemovePictureFiles);
}
