/*
 * Sets the chosen format object's options, saves the image through it to the trial path, then
 * reads the written file's size back with stat; the texts turn that byte count into kilobytes and
 * download seconds. The options live on the shared format objects, so configure runs before every
 * save.
 */
#include "app/web_save_trial.h"

#include <sys/stat.h>

#include "image/image_shell.h"

namespace qz::web {
namespace {

// Format-object options: the setters of quality, dithering and encoding.
constexpr uint32_t kJpegSetQuality = 7013;
// JPEG's and GIF's setters share numbers; each is sent only to its own format's object.
constexpr uint32_t kJpegSetProgressive = 7033;
constexpr uint32_t kPngSetLevel = 7020;
constexpr uint32_t kPngSetInterlace = 7040;
constexpr uint32_t kGifSetColours = 7013;
constexpr uint32_t kGifSetDithering = 7033;
constexpr uint32_t kGifSetInterlace = 7053;
// Quiet, the image keeps its name, no backup: a trial is not a save of the document.
constexpr uint32_t kTrialSaveFlags = 0x04 | kQzSaveKeepName | kQzSaveNoBackup;

// Any nonzero encoding counts as progressive, so values above 1 still send 1.
uint32_t progressiveFlag(int32_t encoding) { return encoding != 0 ? 1 : 0; }

// Null when the chosen format's object is missing or the format value is outside the enum; the
// caller then writes nothing.
Qz_Object* configure(const WebFormats& formats, const WebOptions& o) {
  switch (o.format) {
    case WebFormat::Jpeg:
      if (formats.jpeg == nullptr) return nullptr;
      Qz_DoMethod(formats.jpeg, kJpegSetQuality, uint32_t(o.quality));
      Qz_DoMethod(formats.jpeg, kJpegSetProgressive, progressiveFlag(o.encoding));
      return formats.jpeg;
    case WebFormat::Png:
      if (formats.png == nullptr) return nullptr;
      Qz_DoMethod(formats.png, kPngSetLevel, uint32_t(o.quality));
      Qz_DoMethod(formats.png, kPngSetInterlace, progressiveFlag(o.encoding));
      return formats.png;
    case WebFormat::Gif:
      if (formats.gif == nullptr) return nullptr;
      Qz_DoMethod(formats.gif, kGifSetColours, uint32_t(o.quality));
      Qz_DoMethod(formats.gif, kGifSetDithering, uint32_t(o.dithering));
      Qz_DoMethod(formats.gif, kGifSetInterlace, progressiveFlag(o.encoding));
      return formats.gif;
  }
  return nullptr;
}

}  // namespace

// -1 for a missing format, a failed save or a failed stat; otherwise the bytes on the disk.
int64_t writeTrialFile(Qz_Image* image, const std::string& path, const WebFormats& formats, const WebOptions& options) {
  Qz_Object* format = configure(formats, options);
  if (format == nullptr || !qz::saveToFile(image, path.c_str(), nullptr, format, kTrialSaveFlags)) return -1;
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : -1;
}

std::string sizeText(int64_t bytes) {
  // Bytes under 1024, zero and negatives included, show as 1KB; larger counts are truncated:
  // 3,151,000 / 1024 gives 3077.
  const int64_t kilobytes = bytes < 1024 ? 1 : bytes / 1024;
  const std::string digits = std::to_string(kilobytes);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: in "3077", i =
    // 1 leaves three, giving "3,077".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + "KB";
}

std::string timeText(int64_t bytes, int64_t bytesPerSecond) {
  // Division rounded up: 5300 bytes at 2600 a second gives (5300 + 2599) / 2600 = 3. A zero or
  // negative rate gives 0, shown as 1s.
  const int64_t seconds = bytesPerSecond > 0 ? (bytes + bytesPerSecond - 1) / bytesPerSecond : 0;
  return std::to_string(seconds < 1 ? 1 : seconds) + "s";
}

}  // namespace qz::web
