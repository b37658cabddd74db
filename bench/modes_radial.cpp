// The radial blurs through the compositor on the shared scene, their layer
// over a multiply layer so the image below is a composite (a full pass and a
// dab's pass, 1 and 8 workers), beside ImageMagick blurring the scene's file
// round its middle: its rotational blur (the roll blur's like) and its
// radial blur, which in this ImageMagick is the same rotational blur under
// its older name. Neither ImageMagick nor libvips has a zoom blur. The roll
// blur keeps what it worked out while its settings and the picture below
// stay, so its full pass after the first only copies; it is measured also
// with the angle changed before every pass, as a user sliding it meets it.
#include <benchmark/benchmark.h>

#include "bench_compare.h"
#include "bench_modes.h"
#include "bench_peers.h"
#include "bench_scene.h"
#include "image/qz_compositor.h"
#include "image/strip_pool.h"
#include "modes/qz_roll_blur_mode.h"

namespace {

constexpr uint8_t kColour[3] = {200, 90, 60};

const bool kPasses = [] {
  // Below every mode's layer, always shown; runs ahead of the passes.
  benchmark::RegisterBenchmark("Scene/multiply layer below", [](benchmark::State& state) {
    if (!qzbench::AddSceneLayer("Multiply", 0, kColour)) state.SkipWithError("could not build the scene");
    for (auto _ : state) benchmark::ClobberMemory();
  })->Iterations(1);
  for (const char* mode : {"RadialBlur", "RollBlur"}) qzbench::RegisterModePasses(mode, kColour);
  return true;
}();

// Each mode beside its peer (ratios printed after the runs).
const bool kPeers = qzbench::ComparePasses({
    {"RollBlur", "BM_ImageMagickRotationalBlur"},
    {"RadialBlur", "BM_ImageMagickRadialBlur"},
});

// Angles of 10, 11 and 12 degrees in turn: more than the mode keeps pictures for.
void BM_RollBlurWorkedOutEachPass(benchmark::State& state) {
  qzbench::RetunedPasses(state, "RollBlur", kColour, kQzRollBlurSetAngle, 10, 3, 10);
}

void BM_ImageMagickRotationalBlur(benchmark::State& state) {
  qzbench::TimeTool(state, qzbench::kImageMagick, {"-rotational-blur", "10"});
}
void BM_ImageMagickRadialBlur(benchmark::State& state) {
  qzbench::TimeTool(state, qzbench::kImageMagick, {"-radial-blur", "10"});
}

BENCHMARK(BM_RollBlurWorkedOutEachPass)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("workers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);
BENCHMARK(BM_ImageMagickRotationalBlur)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ImageMagickRadialBlur)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
