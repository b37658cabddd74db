// A mode measured through the compositor on the scene, as a user meets it:
// a layer over the whole scene through the mode, composited with 1 and 8
// workers, both as a full-layer pass and as a dab-sized pass (a 25-pixel
// square, after a first full pass), so that what a mode makes or fetches
// once per pass shows in the dab's figure.
//   qzbench::RegisterModePasses("Multiply", colour);   // at namespace scope, before main
// registers "Mode/Multiply/full/workers:N" (Mpixel/s of the whole pass) and
// "Mode/Multiply/dab/workers:N" (time per dab pass, dabs/s).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "image/qz_image.h"

namespace qzbench {

// Registers the four benchmarks; answers true so it can initialise a static.
// colour: the layer's paint colour, read when the layer is made (keep it static).
bool RegisterModePasses(const char* modeName, const uint8_t colour[3]);

// The scene's layer through the mode, made on first use; the one the passes
// composite, so a peer can read its transparency (SceneAlpha). Null on failure.
Qz_Image* ModeLayer(const char* modeName, const uint8_t colour[3]);

// Full passes with the mode's setting changed before each, to values from
// `first` through first + count - 1 in turn (more than a mode keeps what it
// works out for), so every pass works out again what depends on it; the
// setting is `kept` afterwards. For a benchmark taking the worker count.
void RetunedPasses(benchmark::State& state, const char* modeName, const uint8_t colour[3], uint32_t setter,
                   uint32_t first, uint32_t count, uint32_t kept);

// The worker counts the mode benchmarks run with.
inline constexpr int kWorkerCounts[] = {1, 8};

// Registers "Floor/copy/workers:N": what a point mode's pass cannot go
// below, a plain copy of the bytes it moves (the background's three planes
// into the composite's, and a layer's transparency read row by row), cut into
// strips on the compositor's workers as a pass is. Answers true.
bool RegisterCopyFloor();

}  // namespace qzbench
