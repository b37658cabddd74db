#include "app/print_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "image/qz_compositor.h"
#include "image/qz_image.h"
#include "qzio/codec_postscript.h"
#include "requesters/page_layout.h"

namespace qz::print {
namespace {

constexpr float kInchesPerMillimetre = 0.03937f;
constexpr double kPointsPerInch = 72;
// The page's saved state: our placement goes right after it, so it is undone with the page.
constexpr std::string_view kPageStart = "/origstate save def\n";
constexpr std::string_view kPageComment = "%%Page: 1 1\n";
constexpr const char* kVersion3 = "%!PS-Adobe-3.0\n";

// The image's rows as RGB for the writer; a grey image gives R = G = B.
class ImageRows : public qz::codec::PixelRows {
 public:
  explicit ImageRows(Qz_Image* image)
      : image_(image), r_(size_t(image->width)), g_(r_.size()), b_(r_.size()) {}
  bool store(uint32_t, uint32_t, const uint8_t*) override { return false; }
  bool fetch(uint32_t y, uint32_t layout, uint8_t* row) override {
    if (layout != qz::codec::kLayoutRGB) return false;
    if (!Qz_CopyImageDataRGB(image_, 0, int32_t(y), image_->width, 0, r_.data(), g_.data(), b_.data())) return false;
    for (size_t x = 0; x < r_.size(); ++x) {
      row[x * 3] = r_[x];
      row[x * 3 + 1] = g_[x];
      row[x * 3 + 2] = b_[x];
    }
    return true;
  }
  bool progress(uint32_t, uint32_t) override { return true; }

 private:
  Qz_Image* image_;
  std::vector<uint8_t> r_, g_, b_;
};

double inchesFrom(int32_t devicePixels, int32_t minimumThousandths, int32_t pixelsPerInch) {
  return double(devicePixels) / pixelsPerInch + minimumThousandths / 1000.0;
}

// Where the picture lies on the sheet, in points up from its bottom left corner.
struct PointBox {
  double left = 0, bottom = 0, right = 0, top = 0;
};

// The "%%BoundingBox" line for what is drawn: the picture's box on the
// sheet, less what lies beyond its edges, widened to whole points.
std::string boundingBoxLine(const PointBox& picture, const PaperMillimetres& paper) {
  const double sheetWidth = paper.width * kInchesPerMillimetre * kPointsPerInch;
  const double sheetHeight = paper.height * kInchesPerMillimetre * kPointsPerInch;
  const double left = std::max(0.0, picture.left), bottom = std::max(0.0, picture.bottom);
  const double right = std::min(sheetWidth, picture.right), top = std::min(sheetHeight, picture.top);
  long box[4] = {0, 0, 0, 0};
  if (right > left && top > bottom)
    box[0] = long(std::floor(left)), box[1] = long(std::floor(bottom)), box[2] = long(std::ceil(right)),
    box[3] = long(std::ceil(top));
  char line[96];
  std::snprintf(line, sizeof line, "%%%%BoundingBox: %ld %ld %ld %ld\n", box[0], box[1], box[2], box[3]);
  return line;
}

// The sheet in whole points, and its name for the print system: the page
// set-up's paper of that size, else "Custom".
struct Media {
  std::string name = "Custom";
  long width = 0, height = 0;
};

Media mediaOf(const PaperMillimetres& paper) {
  Media media;
  media.width = std::lround(paper.width * kInchesPerMillimetre * kPointsPerInch);
  media.height = std::lround(paper.height * kInchesPerMillimetre * kPointsPerInch);
  for (int32_t i = 0; i < qz::page::kPaperCount; ++i) {
    const qz::page::PaperRow& row = qz::page::paperRow(i);
    if (row.width > 0 && std::fabs(row.width - paper.width) < 0.5f && std::fabs(row.height - paper.height) < 0.5f)
      media.name = row.label;
  }
  return media;
}

// The comments that name the sheet the page was laid out for, and the setup
// that asks the printer for it, so that what prints is what the print
// requester measured. An interpreter without setpagedevice, or a printer
// that refuses the size, prints on the sheet it holds.
std::string mediaComment(const Media& m) {
  return "%%DocumentMedia: " + m.name + " " + std::to_string(m.width) + " " + std::to_string(m.height) + " 0 () ()\n";
}
std::string mediaSetup(const Media& m) {
  return "%%BeginSetup\n[{ /setpagedevice where { pop 1 dict dup /PageSize [" + std::to_string(m.width) + " " +
         std::to_string(m.height) + "] put setpagedevice } if } stopped cleartomark\n%%EndSetup\n";
}

std::string millimetres(float length) { return std::to_string(long(std::lround(length))) + " mm"; }

}  // namespace

CutOff cutOff(const PageMillimetres& page, const PaperMillimetres& paper) {
  return {std::max(0.0f, page.left + page.width - paper.width), std::max(0.0f, page.top + page.height - paper.height)};
}

std::string cutOffWarning(const CutOff& cut) {
  // Less than half a millimetre is a rounding of the page set-up's, not a cut.
  const bool right = cut.right >= 0.5f, bottom = cut.bottom >= 0.5f;
  if (!right && !bottom) return {};
  std::string lost;
  if (right) lost = "its right " + millimetres(cut.right);
  if (right && bottom) lost += " and ";
  if (bottom) lost += "its bottom " + millimetres(cut.bottom);
  return "The picture runs off the page: " + lost +
         " will not be printed.\nFile > Page Setup... can fit it to the page.";
}

DeviceRect deviceRect(const PageMillimetres& page, const Device& device) {
  const float ppi = float(device.pixelsPerInch);
  return {int32_t((page.left * kInchesPerMillimetre - float(device.minimumLeft) / 1000.0f) * ppi),
          int32_t((page.top * kInchesPerMillimetre - float(device.minimumTop) / 1000.0f) * ppi),
          int32_t(page.width * kInchesPerMillimetre * ppi), int32_t(page.height * kInchesPerMillimetre * ppi)};
}

bool pagePostScript(Qz_Image* image, const DeviceRect& rect, const Device& device, const PaperMillimetres& paper,
                    const std::string& title, std::vector<uint8_t>& out) {
  if (image == nullptr || (image->depth != 24 && image->depth != 8) || image->width <= 0 || image->height <= 0 ||
      rect.width <= 0 || rect.height <= 0 || device.pixelsPerInch <= 0)
    return false;
  // The writer sizes the picture from its resolution: this one makes it the rectangle's width.
  qz::codec::PostScriptSettings settings;
  settings.fitToPage = false;
  settings.left = settings.bottom = 0;
  settings.resolution = double(image->width) * device.pixelsPerInch / rect.width;
  settings.title = title;
  ImageRows rows(image);
  std::vector<uint8_t> body;
  if (qz::codec::postScriptEncode(uint32_t(image->width), uint32_t(image->height), 24, rows, settings, body) !=
      qz::codec::kOk)
    return false;
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  const size_t at = text.find(kPageStart);
  const size_t boxAt = text.find("%%BoundingBox: ");
  const size_t boxEnd = boxAt == std::string_view::npos ? boxAt : text.find('\n', boxAt);
  if (at == std::string_view::npos || boxEnd == std::string_view::npos || boxEnd > at) return false;
  // PostScript counts up from the paper's bottom; the device rectangle down
  // from its top. The page is placed from the top of the sheet the printer
  // holds, so the top margin holds on any paper.
  const double left = inchesFrom(rect.x, device.minimumLeft, device.pixelsPerInch) * kPointsPerInch;
  const double width = double(image->width) / settings.resolution * kPointsPerInch;
  const double height = double(image->height) / settings.resolution * kPointsPerInch;
  const double top = inchesFrom(rect.y, device.minimumTop, device.pixelsPerInch) * kPointsPerInch;
  char placement[160];
  std::snprintf(placement, sizeof placement, "%.5f currentpagedevice /PageSize get 1 get %.5f sub translate\n", left,
                top + height);
  // The writer's box is the picture's at the origin; this one is what the
  // page draws on the sheet set up for it.
  const double sheetTop = paper.height * kInchesPerMillimetre * kPointsPerInch;
  const std::string box = boundingBoxLine({left, sheetTop - top - height, left + width, sheetTop - top}, paper);
  const size_t split = at + kPageStart.size();
  const size_t pageAt = text.find(kPageComment);
  if (pageAt == std::string_view::npos || pageAt < boxEnd || pageAt > at) return false;
  const Media media = mediaOf(paper);
  const auto copy = [&](size_t from, size_t to) {
    out.insert(out.end(), body.begin() + std::ptrdiff_t(from), body.begin() + std::ptrdiff_t(to));
  };
  const auto add = [&](const std::string& more) { out.insert(out.end(), more.begin(), more.end()); };
  // The media comments are of the document structuring conventions' third version.
  out.clear();
  add(kVersion3);
  const size_t firstLineEnd = text.find('\n') + 1;
  copy(firstLineEnd, boxAt);
  add(box);
  add(mediaComment(media));
  copy(boxEnd + 1, pageAt);
  add(mediaSetup(media));
  add(std::string(kPageComment) + "%%PageMedia: " + media.name + "\n");
  copy(pageAt + kPageComment.size(), split);
  add(placement);
  copy(split, body.size());
  return true;
}

}  // namespace qz::print
