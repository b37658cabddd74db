// The codec benchmarks' pictures, library, files and timing.
#include "codec_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "bench_library.h"
#include "objects/qz_object.h"

namespace qzbench {
namespace {

// Starts as Photo until a benchmark calls UsePicture; SourceBuffer and the saves read it.
Picture gPicture = Picture::Photo;

// Smooth shapes, edges and a little grain, so the codecs see what a camera
// gives them rather than a gradient or noise.
std::vector<uint8_t> MakePhoto() {
  std::vector<uint8_t> p(kPictureBytes);
  // A fixed seed, so every run of the program gets the same grain.
  std::mt19937 grain(5);
  for (uint32_t y = 0; y < kPictureHeight; ++y)
    for (uint32_t x = 0; x < kPictureWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        // Each channel is a sum of two waves, phase-shifted by c so R, G and B differ; the value
        // stays near 120 before the clamp.
        double v = 120 + 70 * std::sin(x * 0.0023 + c) * std::cos(y * 0.0019 - 0.5 * c) +
                   30 * std::sin((x * 0.7 + y) * 0.011 * (c + 1));
        // Tiles 700 by 500 pixels in size, where the tile sum is a multiple of 3, are darkened to
        // 60%, which gives the hard edges.
        if ((x / 700 + y / 500) % 3 == 0) v *= 0.6;  // hard edges
        // grain() % 7 - 3 adds a value in -3..3.
        v += int(grain() % 7) - 3;
        // Interleaved RGB: pixel (x=1, y=0) channel 2 lands at byte (0 * 6000 + 1) * 3 + 2 = 5.
        p[(size_t(y) * kPictureWidth + x) * 3 + size_t(c)] = uint8_t(std::clamp(v, 0.0, 255.0));
      }
  return p;
}

// The same shapes without grain but for a least-significant flicker, as a
// well-exposed photograph of sky and skin gives a codec.
std::vector<uint8_t> MakeSmooth() {
  std::vector<uint8_t> p(kPictureBytes);
  std::mt19937 grain(7);
  for (uint32_t y = 0; y < kPictureHeight; ++y)
    for (uint32_t x = 0; x < kPictureWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const double v = 128 + 60 * std::sin(x * 0.0021 + c) * std::cos(y * 0.0017 - c) +
                         40 * std::sin((x + y) * 0.0009 * (c + 1)) + int(grain() % 3) - 1;
        p[(size_t(y) * kPictureWidth + x) * 3 + size_t(c)] = uint8_t(std::clamp(v, 0.0, 255.0));
      }
  return p;
}

struct WorkFolderHolder {
  std::string path;
  WorkFolderHolder() {
    path = (std::filesystem::temp_directory_path() / "qzbench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed; without a folder
    // no benchmark can write, hence the abort.
    if (!mkdtemp(path.data())) std::abort();
  }
  ~WorkFolderHolder() {
    std::error_code ignored;
    // Errors are ignored, since this runs at exit.
    std::filesystem::remove_all(path, ignored);
  }
};

// The last load's buffer, freed outside the timing as the plain side's memory is.
QZIO_ImageBuffer* gLoaded = nullptr;

}  // namespace

const std::vector<uint8_t>& PictureRgb(Picture picture) {
  // Each picture is 6000 * 4000 * 3 = 72,000,000 bytes and is made only on the first request for
  // it.
  static const std::vector<uint8_t> photo = MakePhoto();
  if (picture == Picture::Photo) return photo;
  static const std::vector<uint8_t> smooth = MakeSmooth();
  return smooth;
}

const char* PictureName(Picture picture) { return picture == Picture::Photo ? "photo" : "smooth"; }

void UsePicture(Picture picture) { gPicture = picture; }

Picture CurrentPicture() { return gPicture; }

QZIO_ImageBuffer* SourceBuffer() {
  // Allocated once, for the program's life.
  static QZIO_ImageBuffer* buffer = [] {
    QZIO_ImageBuffer* b = QZIO_AllocBuffer(kPictureWidth, kPictureHeight, 24, 0, kQzioFormatRGBPlanes);
    if (!b) std::abort();
    return b;
  }();
  // -1 matches no picture, so the first call always copies; afterwards the 72 MB copy happens only
  // when the picture changes.
  static int holds = -1;
  if (holds != int(gPicture)) {
    QZIO_SetBufferData(buffer, 0, 0, kPictureWidth, kPictureHeight, kPictureWidth * 3, kQzioLayoutRGB,
                       PictureRgb(gPicture).data());
    holds = int(gPicture);
  }
  return buffer;
}

void SetFormatOption(const char* className, uint32_t method, uint32_t value) {
  Qz_Object* format = Qz_CreateObject(className);
  if (!format) std::abort();
  Qz_DoMethod(format, method, value);
  Qz_DisposeObject(format);
}

std::string PathFor(const std::string& name) {
  // Created on first use and removed with its contents when the program exits.
  static const WorkFolderHolder folder;
  return folder.path + "/" + name;
}

void Sync(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Aborts if the file cannot be opened or flushed.
  if (fd < 0 || fsync(fd) != 0) std::abort();
  close(fd);
}

void Shell(const std::string& command) {
  // A non-zero result from system, whether a failed start or a failed command, aborts the program.
  if (std::system(command.c_str()) != 0) std::abort();
}

void QzioSave(const std::string& path, const char* format) {
  QZIO_Header header{};
  header.buffer = SourceBuffer();
  header.fileName = path.c_str();
  uint32_t flags = kQzioQuiet;
  if (QZIO_SaveBufferA(&header, path.c_str(), format, nullptr, &flags) != kQzioSuccess) std::abort();
}

void QzioLoad(const std::string& path) {
  // The buffer is kept in gLoaded until FreeLoaded; each load must be followed by FreeLoaded
  // before the next, as the pointer is overwritten.
  gLoaded = QZIO_AutoLoadBufferA(path.c_str(), kQzioQuiet, nullptr);
  if (!gLoaded) std::abort();
}

void FreeLoaded() {
  QZIO_FreeBuffer(gLoaded);
  gLoaded = nullptr;
}

void Measure(benchmark::State& state, const std::vector<Side>& sides) {
  StartImageLibrary();
  // Fills the buffer before timing, so the first timed save does not pay for the copy.
  SourceBuffer();
  std::vector<std::vector<double>> times(sides.size());
  for (auto _ : state) {
    for (int run = 0; run < RunsPerFigure(); ++run)
      for (size_t s = 0; s < sides.size(); ++s) {
        const auto start = std::chrono::steady_clock::now();
        sides[s].run();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A side with a figure reports that figure instead of the wall time; after() then runs
        // outside the timed span.
        times[s].push_back(sides[s].figure ? sides[s].figure() : wall);
        sides[s].after();
      }
    // The figures are the counters below, not the benchmark's own time.
    state.SetIterationTime(0.001);
  }
  std::vector<double> medians;
  for (size_t s = 0; s < sides.size(); ++s) {
    std::vector<double>& t = times[s];
    std::sort(t.begin(), t.end());
    // The middle of the sorted times: 10, 11, 12, 13, 14 gives 12; an even count takes the upper
    // middle.
    medians.push_back(t[t.size() / 2]);
    state.counters[sides[s].name + "_min"] = t.front();
    state.counters[sides[s].name + "_med"] = medians.back();
  }
  // The first side's median over each other's: 50 ms against 100 ms gives 0.5.
  for (size_t s = 1; s < sides.size(); ++s) state.counters[sides[0].name + "/" + sides[s].name] = medians[0] / medians[s];
}

void MegapixelsPerSecond(benchmark::State& state, const std::string& side) {
  // Needs Measure to have set <side>_med. 24 megapixels with a 200 ms median gives 24 / 0.2 = 120
  // MP/s.
  const double seconds = state.counters[side + "_med"] / 1000;
  state.counters[side + "_MP/s"] = double(kPictureWidth) * kPictureHeight / 1e6 / seconds;
}

int RunsPerFigure() {
  // Read once; "0" or a non-number gives atoi 0, which is raised to 1.
  static const int runs = std::getenv("QZ_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("QZ_BENCH_RUNS"))) : 5;
  return runs;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An empty list gives 0; {1, 2, 3, 4} gives 3.
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace qzbench
