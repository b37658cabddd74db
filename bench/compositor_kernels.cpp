// What a point mode's pass computes, without its memory traffic: the layer
// blend and the point kernels run over one row of the scene's width held in
// the cache, as many times as the scene has rows, for each form the
// processor has. Set beside Floor/copy (bench_modes_point), it shows how
// much of a pass is arithmetic and how much is moving bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_scene.h"
#include "image/compositor_kernels.h"
#include "modes/point_kernels.h"

namespace {

using qzbench::kSceneHeight;
using qzbench::kSceneWidth;

struct Row {
  std::vector<uint8_t> below[3], out[3], dst[3], alpha;
  Row() {
    std::mt19937 random(5);
    for (int c = 0; c < 3; ++c)
      for (int32_t x = 0; x < kSceneWidth; ++x) below[c].push_back(uint8_t(random())), out[c].push_back(uint8_t(random()));
    for (int c = 0; c < 3; ++c) dst[c].resize(kSceneWidth);
    // Never clear and never full, as the scene's soft transparency.
    for (int32_t x = 0; x < kSceneWidth; ++x) alpha.push_back(uint8_t(1 + random() % 254));
  }
};

Row& SharedRow() {
  static Row row;
  return row;
}

// The blends and the point kernels have one vector form each, built for every
// vector unit: the scalar reference and the one the processor runs.
const qz::CompositorKernels* BlendForm(int64_t which) {
  return which == 0 ? &qz::scalarCompositorKernels() : &qz::compositorKernels();
}
const qz::modes::PointKernels* PointForm(int64_t which) {
  return which == 0 ? &qz::modes::scalarPointKernels() : &qz::modes::pointKernels();
}

template <class Form, class Run>
void Scene(benchmark::State& state, const Form* form, Run run) {
  if (!form) return state.SkipWithError("the processor lacks this form");
  state.SetLabel(form->name);
  for (auto _ : state)
    for (int32_t y = 0; y < kSceneHeight; ++y) run(*form);
  state.counters["Mpixel"] = benchmark::Counter(double(kSceneWidth) * kSceneHeight * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_BlendRowsFromBelow(benchmark::State& state) {
  Row& r = SharedRow();
  uint8_t* const dst[3] = {r.dst[0].data(), r.dst[1].data(), r.dst[2].data()};
  const uint8_t* const below[3] = {r.below[0].data(), r.below[1].data(), r.below[2].data()};
  const uint8_t* const out[3] = {r.out[0].data(), r.out[1].data(), r.out[2].data()};
  Scene(state, BlendForm(state.range(0)), [&](const qz::CompositorKernels& k) {
    k.blendRows(dst, below, out, r.alpha.data(), kSceneWidth);
    benchmark::DoNotOptimize(dst[0][0]);
  });
}

void BM_Invert(benchmark::State& state) {
  Row& r = SharedRow();
  Scene(state, PointForm(state.range(0)), [&](const qz::modes::PointKernels& k) {
    for (int c = 0; c < 3; ++c) k.invertFrom(r.below[c].data(), r.out[c].data(), kSceneWidth, 0);
    benchmark::DoNotOptimize(r.out[0][0]);
  });
}

void BM_SumTwoLevels(benchmark::State& state) {
  Row& r = SharedRow();
  const uint8_t* const below[3] = {r.below[0].data(), r.below[1].data(), r.below[2].data()};
  uint8_t* const out[3] = {r.out[0].data(), r.out[1].data(), r.out[2].data()};
  Scene(state, PointForm(state.range(0)), [&](const qz::modes::PointKernels& k) {
    k.sumTwoLevels(below, out, kSceneWidth, 127, 0, 255);
    benchmark::DoNotOptimize(out[0][0]);
  });
}

// Each table's scalar reference (0) and the vector form the processor runs (1).
void Forms(benchmark::internal::Benchmark* b) {
  b->ArgName("form")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3);
}

BENCHMARK(BM_BlendRowsFromBelow)->Apply(Forms);
BENCHMARK(BM_Invert)->Apply(Forms);
BENCHMARK(BM_SumTwoLevels)->Apply(Forms);

}  // namespace
