// The plain image libraries (libjpeg, libpng, libtiff) called directly with
// the settings the library uses, on the codec benchmarks' current picture:
// what a save or load costs without the library around it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qzbench {

// Where a plain decode writes: one buffer touched once and kept, or new
// memory each time (a block this large is always a fresh mapping).
class Target {
 public:
  explicit Target(bool touched);
  uint8_t* get();
  void release() { fresh_.reset(); }

 private:
  bool touched_;
  std::unique_ptr<uint8_t[]> kept_, fresh_;
};

// Quality 90, libjpeg's defaults otherwise (2 x 2 chroma, standard Huffman
// tables for a baseline file).
void PlainJpegSave(const std::string& path, bool progressive);
void PlainJpegLoad(const std::string& path, Target& target);
// Zlib level 6 and libpng's default (adaptive) row filters.
void PlainPngSave(const std::string& path);
void PlainPngLoad(const std::string& path, Target& target);
// Strips of 64 KiB; compression is a libtiff COMPRESSION_ value.
void PlainTiffSave(const std::string& path, uint16_t compression);
void PlainTiffLoad(const std::string& path, Target& target);

}  // namespace qzbench
