// PNG loads and saves of the 6000 x 4000 pictures: loads beside the plain
// libpng decode into touched and into fresh memory, saves beside plain
// libpng and the peers (codec_peers.h), every side at zlib level 6 with the
// adaptive row filters.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "codec_bench.h"
#include "codec_peers.h"
#include "plain_codecs.h"

namespace {

using namespace qzbench;

void BM_PngLoad(benchmark::State& state) {
  UsePicture(Picture::Photo);
  const std::string path = PathFor("plain.png");
  PlainPngSave(path);
  Target touched(true), fresh(false);
  Measure(state, {{"qzio", [&] { QzioLoad(path); }, FreeLoaded},
                  {"touched", [&] { PlainPngLoad(path, touched); }},
                  {"fresh", [&] { PlainPngLoad(path, fresh); }, [&] { fresh.release(); }}});
}

void BM_PngSave(benchmark::State& state) {
  MeasureSave(state, CaseFor(SaveKind::Png), {"qzio", [] { QzioSave(PathFor("qzio.png"), "PNG"); }},
              {{"plain", [] { PlainPngSave(PathFor("plain.png")); }}});
}

const int kAllCores = int(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(BM_PngLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSave)->ArgNames({"picture", "cores"})->ArgsProduct({{0, 1}, {1, kAllCores}})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
