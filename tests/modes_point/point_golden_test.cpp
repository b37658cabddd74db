// The point modes' bytes pinned by hashes taken from the modes as they stood:
// busy rows of every awkward width (vector main loops and every tail length)
// through an opaque layer, so the composite is the mode's own output, at
// several settings each; and Solarize on grey rows, rendered directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modes/qz_point_modes.h"
#include "point_kit.h"

namespace {

using pointtest::Settings;

uint64_t Fnv1a(uint64_t hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3u;
  return hash;
}
constexpr uint64_t kFnvStart = 0xcbf29ce484222325u;

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Widths around the vector steps: 1, 7 .. 33, every tail 0..15 after 64,
// and one long row.
std::vector<int32_t> AwkwardWidths() {
  std::vector<int32_t> widths = {1, 7, 15, 16, 17, 31, 32, 33};
  for (int32_t tail = 0; tail < 16; ++tail) widths.push_back(64 + tail);
  widths.push_back(1031);
  return widths;
}

// Each channel's values all turn up: a row of noise, a row of the 256 values
// rising in red, falling in green and shifted in blue, and a row of the
// darkest sums.
qztest::Rgb BusyPixel(int32_t x, int32_t y) {
  if (y == 1) return {uint8_t(x), uint8_t(255 - x), uint8_t(x * 7 + 3)};
  if (y == 2) return {uint8_t(x % 3), uint8_t(x % 5), uint8_t(x % 2)};
  return qztest::NoisePixel(x, y);
}

// The mode's output over a document of each width, three rows tall, hashed
// one after another.
uint64_t HashOfOutputs(const char* mode, const Settings& settings) {
  uint64_t hash = kFnvStart;
  for (int32_t width : AwkwardWidths()) {
    qztest::Document doc(width, 3, BusyPixel);
    Qz_Image* layer = doc.AddPaintLayer(mode, {200, 90, 40}, 0, 0, width, 3, pointtest::Opaque);
    if (!layer) return 0;
    pointtest::Apply(layer->mode, settings);
    doc.Composite();
    const std::vector<uint8_t> planes = doc.Planes();
    hash = Fnv1a(hash, planes.data(), planes.size());
  }
  return hash;
}

TEST(PointGolden, ColourRowsAtSeveralSettings) {
  struct Case {
    const char* name;
    const char* mode;
    Settings settings;
    uint64_t hash;
  };
  const uint32_t kLevel[3] = {2059, 2079, 2099}, kLow[3] = {2119, 2139, 2159}, kHigh[3] = {2179, 2199, 2219};
  const Case kCases[] = {
      {"negative", "Negative", {}, 0x568b51ce3de5fb2b},
      {"solarize 127", "Solarize", {}, 0x5654f5d2712d9161},
      {"solarize 0", "Solarize", {{kQzSolarizeSetThreshold, 0}}, 0x568b51ce3de5fb2b},
      {"solarize 1", "Solarize", {{kQzSolarizeSetThreshold, 1}}, 0xe87ff36c87af85a1},
      {"solarize 200", "Solarize", {{kQzSolarizeSetThreshold, 200}}, 0x4d248f0c7673b8f7},
      {"solarize 255", "Solarize", {{kQzSolarizeSetThreshold, 255}}, 0xd5c7b1b1ac010fcb},
      {"threshold 127", "Threshold", {}, 0x4ebce657e47124cb},
      {"threshold 0", "Threshold", {{kQzThresholdSetLevel, 0}, {kQzThresholdSetLow, 30}}, 0x43a7d4fbe1756568},
      {"threshold 1", "Threshold", {{kQzThresholdSetLevel, 1}}, 0xd4188ed32302efb9},
      {"threshold 2", "Threshold", {{kQzThresholdSetLevel, 2}, {kQzThresholdSetHigh, 99}}, 0xee01237eed4d25ab},
      {"threshold 90 low 200 high 10", "Threshold",
       {{kQzThresholdSetLevel, 90}, {kQzThresholdSetLow, 200}, {kQzThresholdSetHigh, 10}}, 0x22f427266fbcd19d},
      {"threshold 255", "Threshold", {{kQzThresholdSetLevel, 255}}, 0x4d21c46d36b53687},
      {"threshold 256", "Threshold", {{kQzThresholdSetLevel, 256}, {kQzThresholdSetLow, 77}}, 0xe787843163338c3a},
      {"channel threshold defaults", "ChannelThreshold", {}, 0xfe200371d1215a72},
      {"channel threshold per channel", "ChannelThreshold",
       {{kLevel[0], 0}, {kLevel[1], 200}, {kLevel[2], 256}, {kLow[0], 40}, {kLow[1], 250}, {kLow[2], 7},
        {kHigh[0], 41}, {kHigh[1], 3}, {kHigh[2], 128}},
       0x08d60b1909e7953a},
      {"channel threshold 1 and 255", "ChannelThreshold",
       {{kLevel[0], 1}, {kLevel[1], 255}, {kLevel[2], 128}, {kHigh[1], 90}},
       0xbd3dcfbacddad121},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(HashOfOutputs(c.mode, c.settings)), Hex(c.hash));
  }
}

TEST(PointGolden, SolarizeOnGreyRows) {
  struct Case {
    int32_t threshold;
    uint64_t hash;
  };
  const Case kCases[] = {{127, 0x750281694c0b7518}, {0, 0x02e7c4520ac68fab}, {255, 0x165afab7dc14e938}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.threshold);
    Qz_Object* mode = qztest::MakeMode("Solarize", nullptr);
    ASSERT_NE(mode, nullptr);
    pointtest::Apply(mode, {{kQzSolarizeSetThreshold, c.threshold}});
    uint64_t hash = kFnvStart;
    for (int32_t width : AwkwardWidths()) {
      std::vector<uint8_t> row(static_cast<size_t>(width));
      for (int32_t x = 0; x < width; ++x) row[size_t(x)] = x < 256 ? uint8_t(x) : qztest::Noise(x, 0, 4);
      const auto result = pointtest::RenderGrey(mode, row);
      EXPECT_EQ(result.answer, 1u);
      hash = Fnv1a(hash, result.out.data(), result.out.size());
    }
    EXPECT_EQ(Hex(hash), Hex(c.hash));
    Qz_DisposeObject(mode);
  }
}

}  // namespace
