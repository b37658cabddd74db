// JPEG loads and saves of the 6000 x 4000 pictures, baseline and
// progressive. Loads are set beside the plain libjpeg decode into memory
// already touched (the codec alone) and into fresh memory (the codec and the
// page faults of a new picture), and the program's own open
// (Qz__LoadImageA: buffer, planes, paint layer, first composite) with its
// peak memory beside the document's planes. Saves are set beside plain
// libjpeg and the peers (codec_peers.h).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <thread>

#include "bench_library.h"
#include "bench_process.h"
#include "codec_bench.h"
#include "codec_peers.h"
#include "image/image_shell.h"
#include "image/qz_image.h"
#include "objects/qz_object.h"
#include "plain_codecs.h"

namespace {

using namespace qzbench;

constexpr uint32_t kQuiet = 4;
constexpr uint32_t kSetProgressive = 7033;

// The peak memory of the last open above what was resident before it, and
// the document's own planes (background, composite, paint layer) in MiB.
double gOpenPeakMiB = 0, gDocumentPlanesMiB = 0;
Qz_Image* gOpened = nullptr;

void ProgramOpen(const std::string& path) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = ResidentKiB();
  gOpened = Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQzLoadNoView | kQuiet, nullptr);
  if (!gOpened) std::abort();
  gOpenPeakMiB = double(PeakKiB() - before) / 1024;
  const double plane = double(Qz_PlaneRowBytes(gOpened->width, 8)) * gOpened->height / (1 << 20);
  gDocumentPlanesMiB = plane * 7;  // r, g, b, their background, the paint layer's transparency
}

void CloseOpened() {
  Qz_DisposeObject(&gOpened->object);
  gOpened = nullptr;
}

void BM_JpegLoad(benchmark::State& state) {
  UsePicture(Picture::Photo);
  const bool progressive = state.range(0) != 0;
  StartImageLibrary();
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

void BM_JpegSave(benchmark::State& state) {
  const bool progressive = state.range(2) != 0;
  StartImageLibrary();
  SetFormatOption("JPEGQZIO", kSetProgressive, progressive ? 1 : 0);
  MeasureSave(state, CaseFor(progressive ? SaveKind::ProgressiveJpeg : SaveKind::Jpeg),
              {"qzio", [] { QzioSave(PathFor("qzio.jpg"), "JPEG"); }},
              {{"plain", [=] { PlainJpegSave(PathFor("plain.jpg"), progressive); }}});
}

const int kAllCores = int(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(BM_JpegLoad)->ArgName("progressive")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSave)->ArgNames({"picture", "cores", "progressive"})->ArgsProduct({{0, 1}, {1, kAllCores}, {0, 1}})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
