// Saves beside the peers: the magick programs less their reading, libvips
// in memory, and the checks that each file is of the kind compared.
#include "codec_peers.h"

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "bench_library.h"
#include "bench_peers.h"
#include "bench_process.h"
#include "image/strip_pool.h"

namespace qzbench {
namespace {

// Where the peers read the pictures from: memory-backed storage.
const std::string& PictureFolder() {
  static const std::string folder = TemporaryFolder();
  if (folder.empty()) std::abort();
  return folder;
}

// The current picture as a PPM there (written once each).
std::string PicturePpm() {
  const std::string path = PictureFolder() + "/" + PictureName(CurrentPicture()) + ".ppm";
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kPictureWidth << " " << kPictureHeight << "\n255\n";
    const std::vector<uint8_t>& rgb = PictureRgb(CurrentPicture());
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
  }
  return path;
}

double ProcessMs(const std::vector<std::string>& words, const std::vector<std::string>& environment) {
  const auto start = std::chrono::steady_clock::now();
  if (!RunProcess(words, nullptr, environment)) std::abort();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A magick program's save less its reading, from the same round.
Side MagickSide(const MagickRun& run, const std::string& extension, int cores) {
  const std::string in = PicturePpm(), out = PathFor(run.name + "." + extension);
  const std::vector<std::string> program =
      run.graphicsMagick ? std::vector<std::string>{"/usr/bin/gm", "convert"} : std::vector<std::string>{"/usr/bin/convert"};
  std::vector<std::string> reading = program, saving = program;
  const std::vector<std::string> limit = {"-limit", run.graphicsMagick ? "threads" : "thread", std::to_string(cores)};
  reading.insert(reading.end(), limit.begin(), limit.end());
  saving.insert(saving.end(), limit.begin(), limit.end());
  reading.insert(reading.end(), {in, "null:"});
  saving.push_back(in);
  saving.insert(saving.end(), run.options.begin(), run.options.end());
  saving.push_back(out);
  const std::vector<std::string> environment = {"OMP_NUM_THREADS=" + std::to_string(cores)};
  auto figure = std::make_shared<double>();
  return {run.name,
          [=] {
            const double read = ProcessMs(reading, environment);
            const auto start = std::chrono::steady_clock::now();
            ProcessMs(saving, environment);
            Sync(out);
            *figure = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - read;
          },
          [] {}, [figure] { return *figure; }};
}

Side VipsSide(const VipsRun& run, const std::string& extension, int cores) {
  StartVips();
  const std::string out = PathFor(run.name + "." + extension);
  return {run.name, [=] {
            vips_concurrency_set(cores);
            const std::vector<uint8_t>& rgb = PictureRgb(CurrentPicture());
            const vips::VImage picture = vips::VImage::new_from_memory(
                const_cast<uint8_t*>(rgb.data()), rgb.size(), kPictureWidth, kPictureHeight, 3, VIPS_FORMAT_UCHAR);
            run.save(picture, out);
            Sync(out);
          }};
}

double FileMB(const std::string& path) { return double(std::filesystem::file_size(path)) / 1e6; }

// The JPEG settings every side shares: quality 90 with 2 x 2 chroma, as
// libjpeg's defaults give ours.
std::vector<std::string> JpegOptions(std::vector<std::string> more = {}) {
  std::vector<std::string> options = {"-quality", "90", "-sampling-factor", "2x2"};
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

VipsRun VipsJpeg(bool progressive) {
  // libvips keeps the standard Huffman tables unless asked, as ours does.
  return {"vips", [progressive](const vips::VImage& picture, const std::string& path) {
            picture.jpegsave(path.c_str(), vips::VImage::option()
                                               ->set("Q", 90)
                                               ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON)
                                               ->set("interlace", progressive));
          }};
}

// Whether the side's file is of the kind compared; the problem, or empty.
std::string CheckKind(SaveKind kind, const std::string& side, const std::string& path) {
  if (kind == SaveKind::Jpeg || kind == SaveKind::ProgressiveJpeg) {
    const int wanted = kind == SaveKind::ProgressiveJpeg ? 2 : 0;
    if (JpegFrameKind(path) != wanted)
      return side + " wrote a " + (wanted ? "baseline" : "progressive") + " JPEG where a " +
             (wanted ? "progressive" : "baseline") + " one is compared";
  }
  if (kind == SaveKind::Png) {
    const bool unfiltered = side.ends_with("_nofilter");
    const double share = PngFilteredShare(path);
    if (share < 0 || (unfiltered ? share > 0 : share == 0))
      return side + "'s PNG rows are " + (share > 0 ? "filtered" : "not filtered") + ", unlike its row's";
  }
  return {};
}

}  // namespace

SaveCase CaseFor(SaveKind kind) {
  switch (kind) {
    // Zlib level 6 and the adaptive row filters, as ours (the magick
    // programs' -quality 65); libvips's default filter is none, which packs
    // photographs 1.2 to 2 times larger: its like-for-like side asks for
    // all filters, the default is beside it.
    case SaveKind::Png:
      return {kind, "png", {{"gm", true, {"-quality", "65"}}, {"im", false, {"-quality", "65"}}},
              {{"vips", [](const vips::VImage& p, const std::string& path) {
                  p.pngsave(path.c_str(), vips::VImage::option()->set("compression", 6)->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL));
                }},
               {"vips_nofilter", [](const vips::VImage& p, const std::string& path) {
                  p.pngsave(path.c_str(), vips::VImage::option()->set("compression", 6));
                }}}};
    // Baseline: the magick programs make Huffman tables for each picture by
    // default (files 5-88% smaller, a second pass over the picture); told
    // not to, they write the standard tables ours does.
    case SaveKind::Jpeg:
      return {kind, "jpg",
              {{"gm", true, JpegOptions({"-define", "jpeg:optimize-coding=false"})},
               {"im", false, JpegOptions({"-define", "jpeg:optimize-coding=false"})},
               {"gm_optimised", true, JpegOptions()},
               {"im_optimised", false, JpegOptions()}},
              {VipsJpeg(false)}};
    // Progressive files always carry tables made for the picture. The two
    // programs ask for progressive differently: GraphicsMagick writes a
    // baseline file for "-interlace Plane".
    case SaveKind::ProgressiveJpeg:
      return {kind, "jpg",
              {{"gm", true, JpegOptions({"-interlace", "Line"})}, {"im", false, JpegOptions({"-interlace", "Plane"})}},
              {VipsJpeg(true)}};
    case SaveKind::Tiff:
      return {kind, "tif", {{"gm", true, {"-compress", "None"}}, {"im", false, {"-compress", "None"}}},
              {{"vips", [](const vips::VImage& p, const std::string& path) {
                  p.tiffsave(path.c_str(), vips::VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_NONE));
                }}}};
    // Deflate without the horizontal predictor, as ours unless asked for it.
    case SaveKind::DeflateTiff:
      return {kind, "tif",
              {{"gm", true, {"-compress", "Zip", "-define", "tiff:predictor=1"}},
               {"im", false, {"-compress", "Zip", "-define", "tiff:predictor=1"}}},
              {{"vips", [](const vips::VImage& p, const std::string& path) {
                  p.tiffsave(path.c_str(), vips::VImage::option()
                                               ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)
                                               ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_NONE));
                }}}};
    // An octree reduced to 256 colours, dithered, coded with LZW. libvips
    // quantises with libimagequant, far more work a pixel, so it is left out.
    case SaveKind::Gif:
      return {kind, "gif", {{"gm", true, {"-colors", "256"}}, {"im", false, {"-colors", "256"}}}, {}};
  }
  std::abort();
}

void MeasureSave(benchmark::State& state, const SaveCase& c, Side ours, std::vector<Side> others) {
  UsePicture(Picture(state.range(0)));
  const int cores = int(state.range(1));
  StartImageLibrary();
  Qz__SetCompositorWorkers(cores);
  state.SetLabel(PictureName(CurrentPicture()));
  std::vector<Side> sides = {std::move(ours)};
  for (Side& s : others) sides.push_back(std::move(s));
  for (const MagickRun& run : c.magick) sides.push_back(MagickSide(run, c.extension, cores));
  for (const VipsRun& run : c.vips) sides.push_back(VipsSide(run, c.extension, cores));
  Measure(state, sides);
  Qz__SetCompositorWorkers(0);
  const double oursMB = FileMB(PathFor("qzio." + c.extension));
  state.counters["qzio_MB"] = oursMB;
  for (const Side& side : sides) {
    const std::string path = PathFor(side.name + "." + c.extension);
    const std::string problem = CheckKind(c.kind, side.name, path);
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      return;
    }
    if (c.kind == SaveKind::Png) state.counters[side.name + "_filtered"] = PngFilteredShare(path);
    if (side.name == "qzio") continue;
    const double mb = FileMB(path);
    state.counters[side.name + "_MB"] = mb;
    state.counters["size/" + side.name] = oursMB / mb;
  }
}

int JpegFrameKind(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // Markers after the start of image, each with its length, up to a frame.
  for (size_t at = 2; at + 4 <= bytes.size();) {
    if (bytes[at] != 0xFF) return -1;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xC0 || marker == 0xC1) return 0;
    if (marker == 0xC2) return 2;
    at += 2 + (size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
  }
  return -1;
}

double PngFilteredShare(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  static constexpr int kChannels[] = {1, 0, 3, 0, 2, 0, 4};  // by colour type
  uint32_t width = 0, height = 0, channels = 0;
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = u32(at);
    if (at + 12 + length > bytes.size()) return -1;
    const std::string type(bytes.begin() + ptrdiff_t(at + 4), bytes.begin() + ptrdiff_t(at + 8));
    const uint8_t* data = bytes.data() + at + 8;
    if (type == "IHDR") {
      width = u32(at + 8), height = u32(at + 12);
      if (data[8] != 8 || data[9] > 6 || data[12] != 0) return -1;  // 8-bit, not interlaced
      channels = uint32_t(kChannels[data[9]]);
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + length);
    }
    at += 12 + length;
  }
  const size_t rowBytes = 1 + size_t{width} * channels;
  std::vector<uint8_t> rows(rowBytes * height);
  uLongf size = rows.size();
  if (channels == 0 || rows.empty() || uncompress(rows.data(), &size, packed.data(), packed.size()) != Z_OK ||
      size != rows.size())
    return -1;
  size_t filtered = 0;
  for (uint32_t y = 0; y < height; ++y) filtered += rows[y * rowBytes] != 0;
  return double(filtered) / height;
}

void RemovePictureFiles() {
  std::error_code ignored;
  std::filesystem::remove_all(PictureFolder(), ignored);
}

}  // namespace qzbench
