// Pictures handed to ImageMagick's convert and read back, so a mode's
// output can be checked against what another program makes of the same
// pixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace qztest {

// Writes `picture`, width x height, as a binary PPM.
inline void WritePpm(const std::string& path, int32_t width, int32_t height, const PixelFn& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const Rgb p = picture(x, y);
      out.write(reinterpret_cast<const char*>(p.data()), 3);
    }
}

// The pixels of a binary PPM of 8-bit samples and the given size with a
// plain header, as ImageMagick writes it, row after row; none when the file
// is not one.
inline std::vector<Rgb> ReadPpm(const std::string& path, int32_t width, int32_t height) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int32_t fileWidth = 0, fileHeight = 0, maximum = 0;
  in >> magic >> fileWidth >> fileHeight >> maximum;
  in.get();
  std::vector<Rgb> pixels;
  if (magic != "P6" || fileWidth != width || fileHeight != height || maximum != 255) return pixels;
  pixels.resize(size_t(width) * size_t(height));
  in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size() * 3));
  if (!in) pixels.clear();
  return pixels;
}

// What convert makes of `picture` (width x height) with `operators` between
// its input and its output: the pixels row after row; none when convert is
// missing or fails.
inline std::vector<Rgb> MagickOf(int32_t width, int32_t height, const PixelFn& picture, const std::string& operators) {
  if (!haveTool("convert")) return {};
  TempDir dir;
  const std::string in = dir.file("in.ppm"), out = dir.file("out.ppm");
  WritePpm(in, width, height, picture);
  const std::string command = "convert '" + in + "' " + operators + " -depth 8 'ppm:" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return ReadPpm(out, width, height);
}

}  // namespace qztest
