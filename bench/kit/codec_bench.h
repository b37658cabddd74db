// The codec benchmarks' common ground (bench/codecs/): the 6000 x 4000
// pictures they load and save, the library started with the formats they
// use, files in a folder of their own, and the timing of several sides of
// one figure in turn.
//
// Each figure runs every side in turn five times (or QZ_BENCH_RUNS times)
// and reports each side's minimum and median in milliseconds, and the ratio
// of the first side's median to each other's:
//   qzbench::Measure(state, {{"qzio", [&] { qzbench::QzioLoad(path); }, qzbench::FreeLoaded},
//                            {"plain", [&] { PlainPngLoad(path, target); }}});
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qzio/qzio.h"

namespace qzbench {

inline constexpr uint32_t kPictureWidth = 6000;
inline constexpr uint32_t kPictureHeight = 4000;
inline constexpr size_t kPictureBytes = size_t{kPictureWidth} * kPictureHeight * 3;

// The pictures, R, G, B row after row: 0 a photo (smooth shapes, hard edges
// and grain), 1 a smoother one (sky and skin, a least-significant flicker).
enum class Picture { Photo = 0, Smooth = 1 };
const std::vector<uint8_t>& PictureRgb(Picture picture);
const char* PictureName(Picture picture);
// The picture the saves write, set by each benchmark.
void UsePicture(Picture picture);
Picture CurrentPicture();

// The library's 24-bit buffer holding the current picture.
QZIO_ImageBuffer* SourceBuffer();

// Sets a format class's option (`method` of its class, as the save-options
// gadgets do), aborting when the class is not registered.
void SetFormatOption(const char* className, uint32_t method, uint32_t value);

// A file in the benchmarks' own folder, removed with it at the end.
std::string PathFor(const std::string& name);
// Flushes the file to the disk.
void Sync(const std::string& path);
// Runs a shell command line, aborting when it fails.
void Shell(const std::string& command);

// The library's save of the current picture in `format` (quietly), and its
// load of a file; the loaded buffer is freed outside the timing.
void QzioSave(const std::string& path, const char* format);
void QzioLoad(const std::string& path);
void FreeLoaded();

struct Side {
  std::string name;
  std::function<void()> run;
  std::function<void()> after = [] {};  // untimed clean-up
  // When set, the run's figure in milliseconds instead of its wall time (a
  // peer program's time less its own reading of the picture).
  std::function<double()> figure = nullptr;
};

// Runs the sides in turn kRuns times; <side>_min and <side>_med for each,
// <first>/<side> the ratio of the medians (below 1: the first is faster).
void Measure(benchmark::State& state, const std::vector<Side>& sides);
// <side>_MP/s from the side's median.
void MegapixelsPerSecond(benchmark::State& state, const std::string& side);

double Median(std::vector<double> values);
// The rounds of each figure: 5, or QZ_BENCH_RUNS for a quick look.
int RunsPerFigure();

}  // namespace qzbench
