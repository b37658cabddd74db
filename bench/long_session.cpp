// Memory over a long session. Two kinds of work, each run by a fresh child
// process of its own, which reports its resident memory (VmRSS) at the
// start (the library started, nothing done), the middle and the end:
//   - LoadSave: a 64 x 48 photo-like picture loaded and saved 100,000 times
//     through the image-file library, in turn as JPEG, PNG and TIFF;
//   - BatchFolder: a folder of 2,000 such files (the three formats in turn)
//     converted to PNG through the batch conversion, document and all.
// Beside each, libvips does the same loads and saves of the same files in a
// child of its own (its operation cache off, one thread, so it keeps nothing
// between files either). What a long session must show is an end within a
// few megabytes of its middle; the start-to-middle rise is what a session
// settles at. Our children also report what the object quarantine holds at
// the end and how many rounds of disposals that is: the stale pointers it
// still recognises.
//
// QZ_BENCH_ROUNDS and QZ_BENCH_FILES ask for other counts (a quick look).
// The files live in memory-backed storage (/dev/shm when there is one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <vips/vips8>

#include "bench_library.h"
#include "bench_process.h"
#include "image/qz_image.h"
#include "objects/object_quarantine.h"
#include "qzio/qzio.h"
#include "requesters/batch_conversion.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
const char* const kExtensions[] = {"jpg", "png", "tif"};
const char* const kFormatNames[] = {"JPEG", "PNG", "TIFF"};

int CountFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}
const int kRounds = CountFromEnvironment("QZ_BENCH_ROUNDS", 100000);
const int kFiles = CountFromEnvironment("QZ_BENCH_FILES", 2000);

// --- the files ------------------------------------------------------------

std::string MakeWorkFolder() {
  const std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string path = base + "/qz-long-session-XXXXXX";
  if (!mkdtemp(path.data())) std::abort();
  return path;
}

// Smooth shapes and a little grain, as a camera's picture has.
std::vector<uint8_t> Picture(uint32_t seed) {
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  std::mt19937 grain(seed);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        rgb[(size_t(y) * kWidth + x) * 3 + c] =
            uint8_t((x * (c + 2) + y * (3 - c) + seed * 17) % 200 + grain() % 40);
  return rgb;
}

void WritePicture(const std::string& path, uint32_t seed) {
  const std::vector<uint8_t> rgb = Picture(seed);
  vips::VImage::new_from_memory(const_cast<uint8_t*>(rgb.data()), rgb.size(), kWidth, kHeight, 3,
                                VIPS_FORMAT_UCHAR)
      .write_to_file(path.c_str());
}

std::string RoundPicture(const std::string& folder, int round) {
  return folder + "/round." + kExtensions[round % 3];
}

std::string SourcePath(const std::string& folder, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "/in/%04d.%s", index, kExtensions[index % 3]);
  return folder + name;
}

// Written once by the parent: the three round pictures and the folder.
void WriteFiles(const std::string& folder) {
  for (int i = 0; i < 3; ++i) WritePicture(RoundPicture(folder, i), 1);
  fs::create_directory(folder + "/in");
  for (int i = 0; i < kFiles; ++i) WritePicture(SourcePath(folder, i), uint32_t(i));
}

// --- the children -----------------------------------------------------------

// What a child reports: memory at three points, seconds of work, and for
// ours what the quarantine holds.
struct Figures {
  long startKiB = 0, middleKiB = 0, endKiB = 0;
  double seconds = 0;
  long heldBlocks = 0, heldKiB = 0;
  double roundsHeld = 0;
};

void PrintFigures(const Figures& f) {
  std::printf("%ld %ld %ld %.3f %ld %ld %.1f\n", f.startKiB, f.middleKiB, f.endKiB, f.seconds, f.heldBlocks,
              f.heldKiB, f.roundsHeld);
  std::fflush(stdout);
}

void StartVips() {
  if (VIPS_INIT("bench_long_session")) std::abort();
  vips_cache_set_max(0);
  vips_concurrency_set(1);
}

// Runs `count` steps, taking memory before the first, before the middle one
// and after the last; the quarantine's blocks after the first step give the
// blocks one step disposes (the quarantine is far from full then).
Figures RunSteps(int count, const std::function<void(int)>& step) {
  auto& quarantine = qz::objects::objectQuarantine();
  Figures f;
  f.startKiB = qzbench::ResidentKiB();
  const long blocksBefore = long(quarantine.blocks());
  long blocksPerStep = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (i == count / 2) f.middleKiB = qzbench::ResidentKiB();
    step(i);
    if (i == 0) blocksPerStep = long(quarantine.blocks()) - blocksBefore;
  }
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.endKiB = qzbench::ResidentKiB();
  f.heldBlocks = long(quarantine.blocks());
  f.heldKiB = long(quarantine.bytes() / 1024);
  f.roundsHeld = blocksPerStep > 0 ? double(f.heldBlocks) / double(blocksPerStep) : 0;
  return f;
}

void OurRound(const std::string& folder, int round) {
  const std::string source = RoundPicture(folder, round);
  QZIO_ImageBuffer* loaded = QZIO_AutoLoadBufferA(source.c_str(), kQzioQuiet, nullptr);
  if (!loaded) std::abort();
  const std::string target = folder + "/saved-ours." + kExtensions[round % 3];
  QZIO_Header header{};
  header.buffer = loaded;
  header.fileName = target.c_str();
  uint32_t flags = kQzioQuiet;
  if (QZIO_SaveBufferA(&header, target.c_str(), kFormatNames[round % 3], nullptr, &flags) != kQzioSuccess)
    std::abort();
  QZIO_FreeBuffer(loaded);
}

void VipsRound(const std::string& folder, int round) {
  const std::string target = folder + "/saved-vips." + kExtensions[round % 3];
  vips::VImage::new_from_file(RoundPicture(folder, round).c_str()).write_to_file(target.c_str());
}

std::vector<std::string> Sources(const std::string& folder) {
  std::vector<std::string> sources;
  for (int i = 0; i < kFiles; ++i) sources.push_back(SourcePath(folder, i));
  return sources;
}

std::string OutputFolder(const std::string& folder, const char* side) {
  const std::string out = folder + "/out-" + side;
  fs::remove_all(out);
  fs::create_directory(out);
  return out;
}

// Our batch: the conversion as the Batch Convert window runs it, memory
// taken from its progress report before the first and the middle file.
Figures OurBatch(const std::string& folder) {
  const std::vector<std::string> sources = Sources(folder);
  const std::string out = OutputFolder(folder, "ours");
  auto& quarantine = qz::objects::objectQuarantine();
  Figures f;
  long blocksBefore = 0, blocksPerFile = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto progress = [&](uint32_t index, uint32_t count, const std::string&) {
    if (index == 0) {
      f.startKiB = qzbench::ResidentKiB();
      blocksBefore = long(quarantine.blocks());
    }
    if (index == 1) blocksPerFile = long(quarantine.blocks()) - blocksBefore;
    if (index == count / 2) f.middleKiB = qzbench::ResidentKiB();
    return true;
  };
  std::vector<qz::batch::Failure> failures;
  const uint32_t written = qz::batch::convertFiles(sources, out, "PNG", nullptr, progress, &failures);
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.endKiB = qzbench::ResidentKiB();
  if (written != sources.size()) std::abort();
  f.heldBlocks = long(quarantine.blocks());
  f.heldKiB = long(quarantine.bytes() / 1024);
  f.roundsHeld = blocksPerFile > 0 ? double(f.heldBlocks) / double(blocksPerFile) : 0;
  return f;
}

Figures VipsBatch(const std::string& folder) {
  const std::vector<std::string> sources = Sources(folder);
  const std::string out = OutputFolder(folder, "vips");
  return RunSteps(int(sources.size()), [&](int i) {
    const std::string name = fs::path(sources[size_t(i)]).stem().string() + ".png";
    vips::VImage::new_from_file(sources[size_t(i)].c_str()).write_to_file((out + "/" + name).c_str());
  });
}

constexpr const char* kChildFlag = "--long-session=";

int Child(const std::string& work, const std::string& folder) {
  const bool ours = work.rfind("ours-", 0) == 0;
  if (ours) {
    qzbench::StartImageLibrary();
  } else {
    StartVips();
  }
  Figures f;
  if (work == "ours-rounds") {
    f = RunSteps(kRounds, [&](int i) { OurRound(folder, i); });
  } else if (work == "vips-rounds") {
    f = RunSteps(kRounds, [&](int i) { VipsRound(folder, i); });
  } else if (work == "ours-batch") {
    f = OurBatch(folder);
  } else if (work == "vips-batch") {
    f = VipsBatch(folder);
  } else {
    return 2;
  }
  PrintFigures(f);
  return 0;
}

// --- the parent -----------------------------------------------------------

// Runs a child for `work`; false when it failed.
bool RunChild(const std::string& work, const std::string& folder, Figures& f) {
  std::string text;
  if (!qzbench::RunProcess({qzbench::SelfPath(), std::string(kChildFlag) + work, folder}, &text)) return false;
  return std::sscanf(text.c_str(), "%ld %ld %ld %lf %ld %ld %lf", &f.startKiB, &f.middleKiB, &f.endKiB,
                     &f.seconds, &f.heldBlocks, &f.heldKiB, &f.roundsHeld) == 7;
}

bool gFolderMade = false;

const std::string& WorkFolder() {
  static const std::string folder = [] {
    gFolderMade = true;
    const std::string path = MakeWorkFolder();
    if (VIPS_INIT("bench_long_session")) std::abort();
    WriteFiles(path);
    return path;
  }();
  return folder;
}

void LongSession(benchmark::State& state, const char* work, int steps) {
  Figures f;
  for (auto _ : state) {
    if (!RunChild(work, WorkFolder(), f)) {
      state.SkipWithError("the child did not finish");
      return;
    }
    state.SetIterationTime(f.seconds);
  }
  const auto mib = [](long kib) { return double(kib) / 1024; };
  state.counters["start_MiB"] = mib(f.startKiB);
  state.counters["middle_MiB"] = mib(f.middleKiB);
  state.counters["end_MiB"] = mib(f.endKiB);
  state.counters["end-middle_MiB"] = mib(f.endKiB - f.middleKiB);
  state.counters["us_per_step"] = f.seconds * 1e6 / steps;
  if (std::strncmp(work, "ours-", 5) == 0) {
    state.counters["held_blocks"] = double(f.heldBlocks);
    state.counters["held_MiB"] = mib(f.heldKiB);
    state.counters["steps_held"] = f.roundsHeld;
  }
}

BENCHMARK_CAPTURE(LongSession, LoadSave_ours, "ours-rounds", kRounds)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongSession, LoadSave_vips, "vips-rounds", kRounds)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongSession, BatchFolder_ours, "ours-batch", kFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongSession, BatchFolder_vips, "vips-batch", kFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// A child's work, or the benchmarks.
int main(int argc, char** argv) {
  return qzbench::MainWithChildren(argc, argv, kChildFlag, Child, [] {
    std::error_code ignored;
    if (gFolderMade) fs::remove_all(WorkFolder(), ignored);
  });
}
