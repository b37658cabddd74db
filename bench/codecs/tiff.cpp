// TIFF loads and saves of the 6000 x 4000 pictures: loads beside libtiff's
// strip calls with strips of 64 KiB, saves (uncompressed and deflate) beside
// the plain libtiff save, tiffcp copying the plain file (uncompressed), and
// the peers (codec_peers.h).
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <string>
#include <thread>

#include "bench_library.h"
#include "codec_bench.h"
#include "codec_peers.h"
#include "plain_codecs.h"

namespace {

using namespace qzbench;

// The option id passed to SetFormatOption for the TIFFQZIO class, with the compression value
// written beside it in BM_TiffSave.
constexpr uint32_t kTiffCompressionChanged = 7023;

// Runs tiffcp through the shell with each path in single quotes, so a path with spaces stays one
// argument, then calls Sync on the copy, so this side's time ends after that call too.
void Tiffcp(const std::string& from, const std::string& to) {
  Shell("tiffcp '" + from + "' '" + to + "'");
  Sync(to);
}

// Saves an uncompressed plain file first, then times three loads of it: qzio, and the plain loader
// into a Target built with true and one built with false, the last released after each load.
void BM_TiffLoad(benchmark::State& state) {
  UsePicture(Picture::Photo);
  const std::string path = PathFor("plain.tif");
  PlainTiffSave(path, COMPRESSION_NONE);
  Target touched(true), fresh(false);
  Measure(state, {{"qzio", [&] { QzioLoad(path); }, FreeLoaded},
                  {"touched", [&] { PlainTiffLoad(path, touched); }},
                  {"fresh", [&] { PlainTiffLoad(path, fresh); }, [&] { fresh.release(); }}});
}

void BM_TiffSave(benchmark::State& state) {
  // range(0) is the picture, range(1) the cores and range(2) deflate, in ArgsProduct's order.
  const bool deflate = state.range(2) != 0;
  StartImageLibrary();
  SetFormatOption("TIFFQZIO", kTiffCompressionChanged, deflate ? 3 : 0);  // 3: deflate
  const uint16_t compression = deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE;
  std::vector<Side> plain = {{"plain", [=] { PlainTiffSave(PathFor("plain.tif"), compression); }}};
  // tiffcp only copies, so it is added for the uncompressed save alone; its source is saved here,
  // before measuring, from the picture range(0) selects.
  if (!deflate) {
    UsePicture(Picture(state.range(0)));
    PlainTiffSave(PathFor("source.tif"), COMPRESSION_NONE);
    plain.push_back({"tiffcp", [] { Tiffcp(PathFor("source.tif"), PathFor("tiffcp.tif")); }});
  }
  MeasureSave(state, CaseFor(deflate ? SaveKind::DeflateTiff : SaveKind::Tiff),
              {"qzio", [] { QzioSave(PathFor("qzio.tif"), "TIFF"); }}, std::move(plain));
}

// hardware_concurrency may answer 0; the max keeps the count at 1 or more.
const int kAllCores = int(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(BM_TiffLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// 2 x 2 x 2 = 8 runs: both pictures, one and all cores, uncompressed and deflate, one manually
// timed iteration each.
BENCHMARK(BM_TiffSave)->ArgNames({"picture", "cores", "deflate"})->ArgsProduct({{0, 1}, {1, kAllCores}, {0, 1}})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
