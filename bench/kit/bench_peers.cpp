// The peers: libvips in memory, and the ImageMagick and GraphicsMagick
// programs over a file of the scene in memory-backed storage.
#include "bench_peers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "bench_process.h"
#include "bench_scene.h"

namespace qzbench {

// Runs once; when VIPS_INIT fails, started is false and later calls do not retry.
void StartVips() {
  static const bool started = [] {
    if (VIPS_INIT("quillantrix-bench")) return false;
    vips_cache_set_max(0);  // every run computes its pixels
    return true;
  }();
  (void)started;
}

// A folder in memory when the system has one, so the files cost no disc.
std::string TemporaryFolder() {
  struct stat info {};
  // /dev/shm is used only when it exists as a directory; otherwise TMPDIR, else /tmp.
  const char* base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : nullptr;
  if (!base) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string folder = std::string(base) + "/qzbench-XXXXXX";
  // mkdtemp fills in the XXXXXX within folder's own buffer; an empty answer means failure, which
  // Files passes on as no scene.
  if (!mkdtemp(folder.data())) return {};
  return folder;
}

namespace {

// The static's destructor removes both files and the folder when the program ends; the folder is
// removed last, as rmdir needs it empty.
struct SceneFiles {
  std::string folder, scene, result;
  ~SceneFiles() {
    std::remove(scene.c_str());
    std::remove(result.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
};

// The scene as a binary PPM, written once; removed when the program ends.
const SceneFiles& Files() {
  // Built once; on any failure scene is left empty, which TimeTool checks before running a tool.
  static const SceneFiles files = [] {
    SceneFiles f;
    f.folder = TemporaryFolder();
    if (f.folder.empty()) return f;
    f.scene = f.folder + "/scene.ppm";
    f.result = f.folder + "/result.ppm";
    const std::vector<uint8_t>& rgb = SceneRgb();
    if (FILE* out = std::fopen(f.scene.c_str(), "wb")) {
      // The P6 header (width, height, maximum 255), then the RGB bytes.
      std::fprintf(out, "P6\n%d %d\n255\n", kSceneWidth, kSceneHeight);
      const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
      // The half-written file is removed and the path cleared if the write was short, the close
      // failed or the scene was empty.
      if (std::fclose(out) != 0 || !written || rgb.empty()) std::remove(f.scene.c_str()), f.scene.clear();
    } else {
      f.scene.clear();
    }
    return f;
  }();
  return files;
}

// The process's wall time in seconds, or a negative value when it fails.
double TimeProcess(const std::vector<std::string>& words) {
  const auto start = std::chrono::steady_clock::now();
  // The clock starts before RunProcess, so process start-up is included in the time.
  if (!RunProcess(words)) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

const vips::VImage& VipsScene() {
  static const vips::VImage scene = [] {
    StartVips();
    const std::vector<uint8_t>& rgb = SceneRgb();
    // The image reads from SceneRgb's buffer, which must outlive it; const_cast is there because
    // new_from_memory takes a non-const pointer.
    return vips::VImage::new_from_memory(const_cast<uint8_t*>(rgb.data()), rgb.size(), kSceneWidth,
                                         kSceneHeight, 3, VIPS_FORMAT_UCHAR);
  }();
  return scene;
}

vips::VImage VipsAlpha(const std::vector<uint8_t>& alpha) {
  StartVips();
  // A deque's emplace_back moves no existing element, so every earlier image's bytes stay where
  // they are; each call keeps its copy for the program's life.
  static std::deque<std::vector<uint8_t>> kept;  // the images point into these
  std::vector<uint8_t>& bytes = kept.emplace_back(alpha);
  return vips::VImage::new_from_memory(bytes.data(), bytes.size(), kSceneWidth, kSceneHeight, 1, VIPS_FORMAT_UCHAR);
}

void TimeVips(benchmark::State& state, int threads,
              const std::function<vips::VImage(const vips::VImage& scene)>& op) {
  const vips::VImage& scene = VipsScene();
  if (SceneRgb().empty()) {
    state.SkipWithError("could not build the scene");
    return;
  }
  vips_concurrency_set(threads);
  // The operation is built once untimed only to learn the result's size, width, height, bands and
  // format for the buffer and the target that wraps it.
  const vips::VImage shape = op(scene);
  std::vector<uint8_t> result(VIPS_IMAGE_SIZEOF_IMAGE(shape.get_image()));
  const vips::VImage target = vips::VImage::new_from_memory(result.data(), result.size(), shape.width(),
                                                            shape.height(), shape.bands(), shape.format());
  op(scene).write(target);  // the first touch of the result is not timed
  // Each iteration builds the operation anew and writes into the same target, so building the
  // pipeline is timed too.
  for (auto _ : state) {
    op(scene).write(target);
    benchmark::DoNotOptimize(result[result.size() / 2]);
  }
  state.counters["Mpixel"] = benchmark::Counter(double(kSceneWidth) * kSceneHeight * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void TimeTool(benchmark::State& state, const Tool& tool, const std::vector<std::string>& operation) {
  const SceneFiles& files = Files();
  if (files.scene.empty()) {
    state.SkipWithError("could not write the scene file");
    return;
  }
  // Two command lines: plain reads the scene and writes the result, and worked puts the operation
  // between them, e.g. command {"tool"} and operation {"-negate"} give tool scene.ppm -negate
  // result.ppm.
  std::vector<std::string> plain = tool.command, worked = tool.command;
  plain.push_back(files.scene);
  worked.push_back(files.scene);
  worked.insert(worked.end(), operation.begin(), operation.end());
  plain.push_back(files.result);
  worked.push_back(files.result);
  double readWrite = 0, whole = 0;
  for (auto _ : state) {
    const double base = TimeProcess(plain), run = TimeProcess(worked);
    if (base < 0 || run < 0) {
      state.SkipWithError((std::string(tool.name) + " did not run").c_str());
      return;
    }
    readWrite += base;
    whole += run;
    // The iteration's time is the worked run less the plain one, floored at 0.
    state.SetIterationTime(std::max(0.0, run - base));
  }
  // The count is at least 1, so the averages never divide by zero.
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["whole_process_ms"] = whole / n * 1e3;
  state.counters["read_write_ms"] = readWrite / n * 1e3;
  // Pixels over the time the operation adds: 4e6 pixels, n = 1, whole 1.5 s and readWrite 1.0 s
  // give 8 Mpixel/s; 0 when whole is not above readWrite.
  state.counters["Mpixel/s_minus_read_write"] =
      whole > readWrite ? double(kSceneWidth) * kSceneHeight * n / (whole - readWrite) / 1e6 : 0.0;
}

}  // namespace qzbench
