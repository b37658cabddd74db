// Mode passes set beside what they are measured against, printed as ratios
// at the end of every run of a benchmark program (the kit's main installs
// the reporter), so a regression shows as a number that falls:
//   - a peer benchmark doing the nearest equivalent on the same pixels:
//     speed ours / peer at each worker count (1 or more: ours as fast);
//   - the plain copy of the bytes a pass moves (RegisterCopyFloor): the
//     pass's time over the copy's.
// One line per mode, at namespace scope:
//   const bool kPeers = qzbench::ComparePasses({
//       {"Negative", "BM_VipsInvert"},
//       {"FlipX", "BM_ImageMagickFlop"},
//   });
// The peer is a benchmark's registered name, with the arguments it must
// have where it runs at several ("BM_VipsRank/width:3/index:4"). A peer with
// a "threads:N" argument is matched to the pass with as many workers; one
// without (a program that picks its own threads) to every worker count.
// A mode measured by a benchmark of its own rather than its full pass names
// it as `ours` ("BM_BoxBlurRadius/radius:1").
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>

namespace qzbench {

struct PassComparison {
  const char* mode;            // as given to RegisterModePasses
  const char* reference;       // the peer's benchmark name
  const char* ours = nullptr;  // the benchmark measuring the mode: Mode/<mode>/full unless given
};

// Declares the comparisons; answers true so it can initialise a static.
bool ComparePasses(std::initializer_list<PassComparison> comparisons);

// Declares that the modes' passes are set beside the plain copy (the copy
// benchmark must be registered too, RegisterCopyFloor).
bool CompareWithCopy(std::initializer_list<const char*> modes);

// The copy benchmark's name.
inline constexpr const char* kCopyFloorName = "Floor/copy";

// The reporter the kit's main runs with: `inner` prints the runs as it
// would alone; the ratios follow at the end, on the standard output beside
// a console report, else on the standard error.
std::unique_ptr<benchmark::BenchmarkReporter> MakeComparingReporter(
    std::unique_ptr<benchmark::BenchmarkReporter> inner, bool console);

}  // namespace qzbench
