/*
 * Turns a preset label into a pixel size and estimates a new document's memory for the new-image
 * requester. parsePreset blanks the "x", chooses the unit by finding "Inches" or " mm", reads two
 * numbers with readTwo, and converts physical lengths through the resolution with toPixels.
 * memoryText formats the kilobytes that newImageMemoryKB works out.
 */
#include "requesters/new_image_presets.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "gadgets/measurement_units.h"
#include "image/memory_estimate.h"

namespace qz::requesters {
namespace {

constexpr size_t kPresetTextLimit = 32;
constexpr double kInchesPerMillimetre = 0.03937;

// Two numbers separated by blanks at the start of text, as "%f %f" or
// "%ld %ld" reads them, whatever the locale.
template <typename T>
bool readTwo(const std::string& text, T& a, T& b) {
  const char* p = text.data();
  const char* end = p + text.size();
  auto number = [&](T& out) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // from_chars does not accept a leading plus, which scanf does, so one is skipped here.
    if (p < end && *p == '+') ++p;
    const auto [next, error] = std::from_chars(p, end, out);
    if (error != std::errc()) return false;
    p = next;
    return true;
  };
  return number(a) && number(b);
}

int32_t toPixels(double value) {
  if (!std::isfinite(value)) return 0;
  // NaN and infinities give 0. Other values are truncated toward zero and clamped to the int32_t
  // range before the cast, which would be undefined outside it.
  return int32_t(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace

std::optional<PresetSize> parsePreset(const std::string& whole, float resolution) {
  // Only the first 32 characters are searched, so a unit word past them is not seen.
  std::string text = whole.substr(0, kPresetTextLimit);
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  // Blanking the x lets readTwo read "640x480" or "640 x 480" as two blank-separated numbers.
  text[x] = ' ';
  const bool inches = text.find("Inches") != std::string::npos;
  const bool millimetres = !inches && text.find(" mm") != std::string::npos;
  if (inches || millimetres) {
    float w = 0, h = 0;
    if (!readTwo(text, w, h)) return std::nullopt;
    // Millimetres go through inches: 100 mm at 300 dpi is 100 × 300 × 0.03937 = 1181.1, which
    // toPixels truncates to 1181. "4 x 6 Inches" at 300 dpi gives 1200 x 1800.
    const double scale = inches ? double(resolution) : double(resolution) * kInchesPerMillimetre;
    return PresetSize{toPixels(w * scale), toPixels(h * scale),
                      inches ? qz::measure::kInches : qz::measure::kMillimetres};
  }
  long w = 0, h = 0;
  if (!readTwo(text, w, h)) return std::nullopt;
  return PresetSize{int32_t(std::clamp<long>(w, INT32_MIN, INT32_MAX)),
                    int32_t(std::clamp<long>(h, INT32_MIN, INT32_MAX)), 0};
}

int64_t newImageMemoryKB(int64_t width, int64_t height, int32_t depth, int32_t layerKind) {
  // The paint layer the requester makes is 8-bit whatever its page shows.
  constexpr int32_t kPaintLayerDepth = 8;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return 0;
  const uint64_t bytes = qz::newDocumentBytes(int32_t(width), int32_t(height), depth, layerKind, kPaintLayerDepth);
  // A UINT64_MAX count from newDocumentBytes shows as 0, as do sides that are not positive or are
  // too large. The shift by 10 rounds down to whole kilobytes.
  return bytes == UINT64_MAX ? 0 : int64_t(std::min<uint64_t>(bytes >> 10, INT64_MAX));
}

std::string memoryText(const char* label, int64_t width, int64_t height, int32_t depth, int32_t layerKind) {
  return std::string(label ? label : "") + ": " + std::to_string(newImageMemoryKB(width, height, depth, layerKind)) +
         "KB";
}

}  // namespace qz::requesters
