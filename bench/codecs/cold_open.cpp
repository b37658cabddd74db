// The cold open: the first open in a fresh process, as a user opens a photo,
// of the 6000 x 4000 photo as JPEG, PNG, TIFF and LZW TIFF. Each figure is a
// child process of its own, beside GraphicsMagick, ImageMagick and libvips
// each in a fresh process on the same file (see below). This file also
// holds the program's main, which runs the child of a figure when asked.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_library.h"
#include "bench_process.h"
#include "codec_bench.h"
#include "codec_peers.h"
#include "image/image_shell.h"
#include "plain_codecs.h"

namespace {

using namespace qzbench;

constexpr uint32_t kQuiet = 4;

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
  if (side != "plain") StartImageLibrary();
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
  if (!RunProcess(words, readsFigures ? &text : nullptr)) return figure;
  figure.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (readsFigures && std::sscanf(text.c_str(), "%lf %lf", &figure.openMs, &figure.minorFaults) != 2)
    figure.wallMs = -1;
  return figure;
}

// kRuns rounds of every side in turn, on the picture and on an 8 x 8 file of
// the same kind (a process's start-up and exit, with next to no decoding);
// medians as counters, and ours against the fastest peer: the open alone
// against the peer's process less its start-up, and process against process.
void MeasureCold(benchmark::State& state, const std::string& path, const std::string& tinyPath) {
  const std::string self = SelfPath();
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
    for (int run = 0; run < RunsPerFigure(); ++run)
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
  UsePicture(Picture::Photo);
  static const char* const kTinyOptions[] = {"", "", "-compress None", "-compress LZW"};
  static const char* const kNames[] = {"cold.jpg", "cold.png", "cold.tif", "cold-lzw.tif"};
  const int file = int(state.range(0));
  const std::string path = PathFor(kNames[file]), tinyPath = PathFor(std::string("tiny-") + kNames[file]);
  switch (file) {
    case 0: PlainJpegSave(path, false); break;
    case 1: PlainPngSave(path); break;
    case 2: PlainTiffSave(path, COMPRESSION_NONE); break;
    default: PlainTiffSave(path, COMPRESSION_LZW); break;
  }
  Shell(std::string("/usr/bin/gm convert -size 8x8 xc:gray ") + kTinyOptions[file] + " '" + tinyPath + "'");
  state.SetLabel(kNames[file]);
  MeasureCold(state, path, tinyPath);
}

BENCHMARK(BM_ColdOpen)->ArgName("file")->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The child of a cold-open figure, or the benchmarks.
int main(int argc, char** argv) {
  return qzbench::MainWithChildren(argc, argv, kColdFlag, ColdOpenChild, qzbench::RemovePictureFiles);
}
