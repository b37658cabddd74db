// The mode passes over the scene: the layer, the worker count, the timing;
// and the plain copy a point mode's pass is set beside.
#include "bench_modes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_scene.h"
#include "image/qz_compositor.h"
#include "image/strip_pool.h"

namespace qzbench {
namespace {

constexpr int32_t kDabSide = 25;

// One layer per mode for the program's life; only the mode being measured shows.
Qz_Image* LayerFor(const std::string& modeName, const uint8_t colour[3]) {
  static std::map<std::string, Qz_Image*> layers;
  auto [at, added] = layers.try_emplace(modeName, nullptr);
  if (added) at->second = AddSceneLayer(modeName.c_str(), int(layers.size()), colour);
  for (auto& [name, layer] : layers)
    if (layer) layer->visible = name == modeName ? 1 : 0;
  return at->second;
}

// The scene's pixels per second over the benchmark's iterations.
void CountScenePixels(benchmark::State& state) {
  state.counters["Mpixel"] = benchmark::Counter(double(kSceneWidth) * kSceneHeight * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// The scene with the mode's layer showing, composited once untimed (the
// first touch of the result planes) with the benchmark's worker count; null
// when it could not be made.
Qz_Image* PreparedScene(benchmark::State& state, const std::string& modeName, const uint8_t* colour) {
  Qz_Image* layer = LayerFor(modeName, colour);
  Qz_Image* doc = SceneDocument();
  if (!layer || !doc) {
    state.SkipWithError("could not build the scene");
    return nullptr;
  }
  Qz__SetCompositorWorkers(int32_t(state.range(0)));
  Qz_FullProcessImage(doc);
  return doc;
}

void FullPass(benchmark::State& state, const std::string& modeName, const uint8_t* colour) {
  Qz_Image* doc = PreparedScene(state, modeName, colour);
  if (!doc) return;
  for (auto _ : state) {
    Qz_FullProcessImage(doc);
    benchmark::DoNotOptimize(doc->r[kSceneHeight / 2][kSceneWidth / 2]);
  }
  Qz__SetCompositorWorkers(0);
  CountScenePixels(state);
}

// A dab's pass after the first: the square moves over the scene so that no
// two passes in a row read the same rows.
void DabPass(benchmark::State& state, const std::string& modeName, const uint8_t* colour) {
  Qz_Image* doc = PreparedScene(state, modeName, colour);
  if (!doc) return;
  int32_t x = 0, y = 0;
  for (auto _ : state) {
    Qz_ProcessImage(doc, x, y, x + kDabSide - 1, y + kDabSide - 1);
    x = (x + 997) % (kSceneWidth - kDabSide);
    y = (y + 613) % (kSceneHeight - kDabSide);
  }
  Qz__SetCompositorWorkers(0);
  state.counters["dabs"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The rows of a strip, as the compositor cuts a full pass of the scene.
constexpr int32_t kCopyRowsPerStrip = 32;

void CopyFloor(benchmark::State& state) {
  static const uint8_t kBlack[3] = {0, 0, 0};
  Qz_Image* doc = SceneDocument();
  Qz_Image* layer = LayerFor("Root", kBlack);  // a transparency plane of the scene's
  if (!doc || !layer) {
    state.SkipWithError("could not build the scene");
    return;
  }
  Qz__SetCompositorWorkers(int32_t(state.range(0)));
  const size_t width = kSceneWidth;
  const std::function<void(int32_t)> strip = [&](int32_t index) {
    thread_local std::vector<uint8_t> alphaRow;
    alphaRow.resize(width);
    const int32_t top = index * kCopyRowsPerStrip;
    for (int32_t y = top; y < std::min(kSceneHeight, top + kCopyRowsPerStrip); ++y) {
      std::memcpy(doc->r[y], doc->undoR[y], width);
      std::memcpy(doc->g[y], doc->undoG[y], width);
      std::memcpy(doc->b[y], doc->undoB[y], width);
      std::memcpy(alphaRow.data(), layer->grey[y], width);
    }
  };
  const int32_t strips = (kSceneHeight + kCopyRowsPerStrip - 1) / kCopyRowsPerStrip;
  qz::StripPool& pool = qz::StripPool::shared();
  pool.run(strips, strip, nullptr);  // the first touch is not timed
  for (auto _ : state) {
    pool.run(strips, strip, nullptr);
    benchmark::DoNotOptimize(doc->r[kSceneHeight / 2][kSceneWidth / 2]);
  }
  Qz__SetCompositorWorkers(0);
  CountScenePixels(state);
}

}  // namespace

bool RegisterCopyFloor() {
  auto* copy = benchmark::RegisterBenchmark(kCopyFloorName, CopyFloor);
  for (int workers : kWorkerCounts) copy->Arg(workers);
  copy->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
  return true;
}

Qz_Image* ModeLayer(const char* modeName, const uint8_t colour[3]) { return LayerFor(modeName, colour); }

void RetunedPasses(benchmark::State& state, const char* modeName, const uint8_t colour[3], uint32_t setter,
                   uint32_t first, uint32_t count, uint32_t kept) {
  Qz_Image* doc = PreparedScene(state, modeName, colour);
  if (!doc) return;
  Qz_Image* layer = LayerFor(modeName, colour);
  uint32_t step = 0;
  for (auto _ : state) {
    step = (step + 1) % count;
    Qz_DoMethod(layer->mode, setter, first + step);
    Qz_FullProcessImage(doc);
    benchmark::DoNotOptimize(doc->r[kSceneHeight / 2][kSceneWidth / 2]);
  }
  Qz_DoMethod(layer->mode, setter, kept);
  Qz__SetCompositorWorkers(0);
  CountScenePixels(state);
}

bool RegisterModePasses(const char* modeName, const uint8_t colour[3]) {
  const std::string name = modeName;
  const uint8_t* kept = colour;
  auto* full = benchmark::RegisterBenchmark(("Mode/" + name + "/full").c_str(),
                                            [name, kept](benchmark::State& s) { FullPass(s, name, kept); });
  auto* dab = benchmark::RegisterBenchmark(("Mode/" + name + "/dab").c_str(),
                                           [name, kept](benchmark::State& s) { DabPass(s, name, kept); });
  for (int workers : kWorkerCounts) {
    full->Arg(workers);
    dab->Arg(workers);
  }
  full->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
  dab->ArgName("workers")->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
  return true;
}

}  // namespace qzbench
