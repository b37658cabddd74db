// Saves timed beside the peers writing the same picture with the same
// settings, each to a file in the same folder, synced to the disk:
//   - GraphicsMagick ("gm") and ImageMagick ("im") as programs: a run is the
//     process reading the picture (a binary PPM in memory-backed storage)
//     and writing the file, less the same process reading it into nothing in
//     the same round, so the figure is their save alone;
//   - libvips ("vips") on the picture in memory.
// `cores` is the threads the peers may use and the workers ours may use (1,
// or every core). A peer run whose settings differ from the row's says so
// in its name (gm_optimised: Huffman tables made for the picture), and each
// file is checked once to be of the kind compared (a progressive JPEG, a
// PNG with filtered rows). Counters: each side's median and minimum,
// qzio/<side> the ratio of the medians (below 1: ours faster), <side>_MB
// the file's size and size/<side> ours over the peer's.
#pragma once

#include <benchmark/benchmark.h>
#include <vips/vips8>

#include <functional>
#include <string>
#include <vector>

#include "codec_bench.h"

namespace qzbench {

enum class SaveKind { Png, Jpeg, ProgressiveJpeg, Tiff, DeflateTiff, Gif };

struct MagickRun {
  std::string name;
  bool graphicsMagick;               // else ImageMagick
  std::vector<std::string> options;  // between the input and the output file
};

struct VipsRun {
  std::string name;
  std::function<void(const vips::VImage& picture, const std::string& path)> save;
};

struct SaveCase {
  SaveKind kind;
  std::string extension;
  std::vector<MagickRun> magick;
  std::vector<VipsRun> vips;
};

// The peers of each kind of save, with the settings that match ours.
SaveCase CaseFor(SaveKind kind);

// Times `ours` (writing PathFor("qzio.<extension>")), then `others` (the
// plain library's save, each writing PathFor("<name>.<extension>")), then
// the case's peers, on the picture of state.range(0) with state.range(1)
// cores; sizes, ratios and the checks after.
void MeasureSave(benchmark::State& state, const SaveCase& c, Side ours, std::vector<Side> others = {});

// The file's JPEG frame: 0 baseline (or extended sequential), 2 progressive,
// -1 neither found.
int JpegFrameKind(const std::string& path);
// The share of a PNG's rows written with a filter other than none; -1 when
// the file cannot be read (8-bit, not interlaced).
double PngFilteredShare(const std::string& path);

// Removes the picture files the peers read.
void RemovePictureFiles();

}  // namespace qzbench
