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
// A third kind runs the program itself under a private virtual X server,
// as a user runs it:
//   - ManyPictures: 20 photos of 1024 x 768 handed to the running program
//     (each by starting `Quillantrix file`, as a file manager does), all
//     closed with File > Close All, ten rounds; the program's resident
//     memory with nothing open after each round, beside the level it keeps
//     when the same photos are opened and closed one at a time (a program
//     of its own). After every round it should stay within 32 MB of that
//     level: what the closed pictures' threads freed is given back.
//
// QZ_BENCH_ROUNDS and QZ_BENCH_FILES ask for other counts (a quick look;
// QZ_BENCH_ROUNDS is also the ManyPictures rounds when below ten).
// The files live in memory-backed storage (/dev/shm when there is one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <vips/vips8>

#include "bench_library.h"
#include "bench_process.h"
#include "e2e/program_script.h"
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
std::vector<uint8_t> Picture(uint32_t seed, uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  std::mt19937 grain(seed);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        rgb[(size_t(y) * width + x) * 3 + c] =
            uint8_t((x * (c + 2) + y * (3 - c) + seed * 17) % 200 + grain() % 40);
  return rgb;
}

void WritePicture(const std::string& path, uint32_t seed, uint32_t width = kWidth, uint32_t height = kHeight) {
  const std::vector<uint8_t> rgb = Picture(seed, width, height);
  vips::VImage::new_from_memory(const_cast<uint8_t*>(rgb.data()), rgb.size(), int(width), int(height), 3,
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

// --- the running program ------------------------------------------------------

// Where File > Close All shows, down the menu's column; and the part of the
// screen where pictures' windows show (the panels and the tool bar beside
// it keep what the last picture set).
#define QZ_CLOSE_ALL_Y "292"
#define QZ_PICTURES_PART "1290x910+300+80"

constexpr int kPhotos = 20;
constexpr uint32_t kPhotoWidth = 1024, kPhotoHeight = 768;
const int kPictureRounds = std::min(kRounds, 10);

// The photos handed over, written once.
const std::string& PhotoFolder() {
  static const std::string folder = [] {
    const std::string path = WorkFolder() + "/photos";
    fs::create_directory(path);
    for (int i = 0; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/%02d.jpg", i);
      WritePicture(path + name, uint32_t(i), kPhotoWidth, kPhotoHeight);
    }
    return path;
  }();
  return folder;
}

// The script's lines: the program started with nothing open in `folder`
// with a state folder of its own, and what the steps below use: `handOver
// FILE` starts the program with the file and waits until the screen shows
// it; `closeAll` picks File > Close All and waits until the pictures' part
// of the screen is as it was with nothing open; `note WORDS` writes the words with the program's
// thread count and resident memory (KiB) to figures.txt.
std::string ProgramLines(const std::string& folder) {
  const std::string state = folder + "/state";
  if (!qztest::makeQuietState(state)) std::abort();
  return qztest::screenFunctionLines() + "export QZ_HOST=x11 QZ_STATE_DIR='" + state + "'\n" + "cd '" + folder +
         "'\nQ='" QZ_BINARY_DIR "/Quillantrix'\n"
         "\"$Q\" 2>err.log &\nP=$!\n"
         "i=0; while [ ! -S '" + qz::handover::socketPath(state) + "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
         "steady; region " QZ_PICTURES_PART " empty.png\n"
         "note() { echo \"$* $(awk '/^Threads/ {print $2}' /proc/$P/status) $(awk '/^VmRSS/ {print $2}' "
         "/proc/$P/status)\" >> figures.txt; }\n"
         "handOver() { shot before.xwd; \"$Q\" \"$1\" && changed before.xwd after.xwd || echo \"failed $1\" >> figures.txt; }\n"
         "closeAll() { xdotool mousemove 18 9 click 1; steady; xdotool mousemove 40 " QZ_CLOSE_ALL_Y " click 1 "
         "mousemove 1500 900; waitForRegion " QZ_PICTURES_PART " empty.png || echo failed closing >> figures.txt; "
         "steady; }\n"
         "note start\n";
}

// What a run of the program wrote: its memory with nothing open at the
// start and after each round, its threads and memory with all open.
struct SessionFigures {
  long startKiB = 0;
  std::vector<long> closedKiB;
  long openThreads = 0, openKiB = 0;
  double seconds = 0;
};

// Runs the program through `rounds` rounds of the photos, all handed over
// before they are closed together or each closed before the next comes;
// false when a step failed.
bool RunProgramSession(bool allAtOnce, int rounds, SessionFigures& f) {
  const std::string folder = WorkFolder() + (allAtOnce ? "/at-once" : "/one-at-a-time");
  fs::remove_all(folder);
  fs::create_directory(folder);
  std::ostringstream script;
  script << ProgramLines(folder) << "for r in $(seq " << rounds << "); do\n"
         << "  for f in '" << PhotoFolder() << "'/*.jpg; do handOver \"$f\"; "
         << (allAtOnce ? "done; steady; note open $r; closeAll\n" : "steady; closeAll; done\n")
         << "  note closed $r\ndone\n"
         << qztest::stopLines(10, "exit.rc");
  {
    std::ofstream file(folder + "/run.sh");
    file << script.str();
  }
  const auto start = std::chrono::steady_clock::now();
  if (!qztest::runUnderVirtualX(folder + "/run.sh", "1600x1000", 60 + rounds * kPhotos * 30)) return false;
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream figures(folder + "/figures.txt");
  std::string word;
  long round = 0, threads = 0, kib = 0;
  while (figures >> word) {
    if (word == "failed") return false;
    if (word == "start" && figures >> threads >> kib) f.startKiB = kib;
    else if (word == "open" && figures >> round >> threads >> kib) f.openThreads = threads, f.openKiB = kib;
    else if (word == "closed" && figures >> round >> threads >> kib) f.closedKiB.push_back(kib);
  }
  return int(f.closedKiB.size()) == rounds;
}

void ManyPictures(benchmark::State& state) {
  SessionFigures single, many;
  for (auto _ : state) {
    if (!RunProgramSession(false, 1, single) || !RunProgramSession(true, kPictureRounds, many)) {
      state.SkipWithError("a step of the session failed (see its folder's figures.txt and err.log)");
      return;
    }
    state.SetIterationTime(many.seconds);
  }
  const auto mib = [](long kib) { return double(kib) / 1024; };
  const long level = single.closedKiB.back();
  long worst = LONG_MIN;
  state.counters["start_MiB"] = mib(many.startKiB);
  state.counters["one_at_a_time_MiB"] = mib(level);
  state.counters["all_open_MiB"] = mib(many.openKiB);
  state.counters["all_open_threads"] = double(many.openThreads);
  for (size_t i = 0; i < many.closedKiB.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "round%02zu_MiB", i + 1);
    state.counters[name] = mib(many.closedKiB[i]);
    worst = std::max(worst, many.closedKiB[i] - level);
  }
  state.counters["worst_over_one_at_a_time_MiB"] = mib(worst);
}

BENCHMARK_CAPTURE(LongSession, LoadSave_ours, "ours-rounds", kRounds)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongSession, LoadSave_vips, "vips-rounds", kRounds)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongSession, BatchFolder_ours, "ours-batch", kFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongSession, BatchFolder_vips, "vips-batch", kFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ManyPictures)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// A child's work, or the benchmarks.
int main(int argc, char** argv) {
  return qzbench::MainWithChildren(argc, argv, kChildFlag, Child, [] {
    std::error_code ignored;
    if (gFolderMade) fs::remove_all(WorkFolder(), ignored);
  });
}
