// GIF loads and saves of the 6000 x 4000 photo, and the row conversions
// every save and load goes through. The load is set beside giftopnm reading
// our file; the save (reduction to 256 colours, dithering at the default
// strength, LZW) beside GraphicsMagick and ImageMagick reducing the same
// picture with -colors 256 (codec_peers.h), with 1 worker and with one a
// core, the peers given as many threads.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "bench_library.h"
#include "codec_bench.h"
#include "codec_peers.h"

namespace {

using namespace qzbench;

void BM_GifLoad(benchmark::State& state) {
  UsePicture(Picture::Photo);
  StartImageLibrary();
  const std::string path = PathFor("qzio.gif");
  QzioSave(path, "GIF");
  Measure(state, {{"qzio", [&] { QzioLoad(path); }, FreeLoaded},
                  {"giftopnm", [&] { Shell("giftopnm '" + path + "' > /dev/null"); }}});
  MegapixelsPerSecond(state, "qzio");
  MegapixelsPerSecond(state, "giftopnm");
}

void BM_GifSave(benchmark::State& state) {
  MeasureSave(state, CaseFor(SaveKind::Gif), {"qzio", [] { QzioSave(PathFor("qzio.gif"), "GIF"); }});
  for (const char* side : {"qzio", "gm", "im"}) MegapixelsPerSecond(state, side);
}

// The row conversions alone, over the whole picture in touched memory.
void BM_RowConversions(benchmark::State& state) {
  UsePicture(Picture::Photo);
  std::vector<uint8_t> interleaved(kPictureBytes, 1);
  Measure(state, {{"split", [] {
                     QZIO_SetBufferData(SourceBuffer(), 0, 0, kPictureWidth, kPictureHeight, kPictureWidth * 3,
                                        kQzioLayoutRGB, PictureRgb(Picture::Photo).data());
                   }},
                  {"join", [&] {
                     QZIO_GetBufferData(SourceBuffer(), 0, 0, kPictureWidth, kPictureHeight, kPictureWidth * 3,
                                        kQzioLayoutRGB, interleaved.data());
                   }}});
}

const int kAllCores = int(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(BM_GifLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifSave)->ArgNames({"picture", "cores"})->ArgsProduct({{0}, {1, kAllCores}})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowConversions)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
