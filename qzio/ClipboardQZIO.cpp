// ClipboardQZIO: pastes the desktop clipboard's picture (PNG when offered,
// else a BMP block, else a JPEG file, as photo programs offer) and copies a picture there as PNG and as a 24-bit BMP
// block, so that programs knowing either can paste it. A paste
// leaves the clipboard as it was: the picture may belong to another program
// and may be pasted again.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/clipboard.h"
#include "platform/exec.h"
#include "qzio/codec_buffer_rows.h"
#include "qzio/codec_dib.h"
#include "qzio/codec_jpeg.h"
#include "qzio/codec_png.h"
#include "qzio/qzio.h"
#include "qzio/root_qzio.h"

namespace {

using namespace qz::codec;

constexpr const char* kBmpType = "image/bmp";
constexpr const char* kPngType = "image/png";
constexpr const char* kJpegType = "image/jpeg";

struct ClipboardPicture {
  enum class Kind { Png, Bmp, Jpeg };
  std::vector<uint8_t> bytes;
  Kind kind = Kind::Bmp;
};

bool Qz__Fetch(const char* type, std::vector<uint8_t>& bytes) {
  size_t length = 0;
  void* data = Qz_ClipboardGetData(type, &length);
  if (!data) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.assign(p, p + length);
  FreeVec(data);
  return true;
}

// What the bytes are, whatever type they were offered as (some programs
// answer a request for any type with what they hold): the PNG and JPEG
// signatures, else a BMP block, which has none.
ClipboardPicture::Kind Qz__KindOf(std::span<const uint8_t> bytes) {
  if (pngProbeMatches(bytes)) return ClipboardPicture::Kind::Png;
  if (jpegProbeMatches(bytes)) return ClipboardPicture::Kind::Jpeg;
  return ClipboardPicture::Kind::Bmp;
}

uint32_t Qz__IdentifyBytes(ClipboardPicture& picture, ImageInfo& info) {
  switch (picture.kind) {
    case ClipboardPicture::Kind::Bmp: return dibIdentify(picture.bytes, info);
    case ClipboardPicture::Kind::Jpeg: return jpegReadInfoMemory(picture.bytes, info) == kOk ? kOk : kNotThisFormat;
    case ClipboardPicture::Kind::Png: break;
  }
  MemoryStream file = openMemoryStream(picture.bytes);
  if (!file) return kNotThisFormat;
  return pngReadInfo(file.get(), info) == kOk ? kOk : kNotThisFormat;
}

// The first picture offered that reads: PNG first, as it carries the whole
// picture in every program that offers it; JPEG last, as it lost detail.
uint32_t Qz__Identify(ClipboardPicture& picture, ImageInfo& info) {
  for (const char* type : {kPngType, kBmpType, kJpegType}) {
    if (!Qz__Fetch(type, picture.bytes)) continue;
    picture.kind = Qz__KindOf(picture.bytes);
    if (Qz__IdentifyBytes(picture, info) == kOk) return kOk;
  }
  return kNotThisFormat;
}

uint32_t Qz__ClipboardIdentify(const qzio::FormatCall&, QZIO_Header* header) {
  ClipboardPicture picture;
  ImageInfo info;
  if (Qz__Identify(picture, info) != kOk) return kNotThisFormat;
  fillIdentifiedBuffer(header, info);
  return kOk;
}

uint32_t Qz__ClipboardLoad(const qzio::FormatCall&, QZIO_Header* header) {
  QZIO_ImageBuffer* buffer = header->buffer;
  ClipboardPicture picture;
  ImageInfo info;
  if (!buffer || Qz__Identify(picture, info) != kOk) return kBadArguments;
  // The clipboard may have changed since identify sized the buffer.
  if (info.width != buffer->width || info.height != buffer->height || info.depth != buffer->depth)
    return kBadArguments;
  BufferRows rows(header);
  if (picture.kind == ClipboardPicture::Kind::Bmp) return dibDecode(picture.bytes, rows) == kOk ? kOk : kBadArguments;
  if (picture.kind == ClipboardPicture::Kind::Jpeg)
    return jpegDecodeMemory(picture.bytes, rows) == kOk ? kOk : kBadArguments;
  MemoryStream file = openMemoryStream(picture.bytes);
  if (!file) return kBadArguments;
  return pngDecode(file.get(), rows) == kOk ? kOk : kBadArguments;
}

// The rows as a PNG file in memory, at a fast compression level: the copy is
// made while the user waits.
uint32_t Qz__EncodePng(uint32_t width, uint32_t height, PixelRows& rows, std::vector<uint8_t>& out) {
  char* data = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&data, &size);
  if (!file) return kNoMemory;
  const uint32_t result = pngEncode(file, width, height, PngSaveOptions{.compressionLevel = 1}, rows);
  const bool closed = std::fclose(file) == 0;
  if (result == kOk && closed) out.assign(data, data + size);
  std::free(data);
  return result == kOk && !closed ? kNoMemory : result;
}

uint32_t Qz__ClipboardSave(const qzio::FormatCall&, QZIO_Header* header) {
  QZIO_ImageBuffer* buffer = header->buffer;
  if (!buffer || buffer->width == 0 || buffer->height == 0) return kBadArguments;
  std::vector<uint8_t> block;
  BufferRows rows(header);
  uint32_t result = dibEncode(buffer->width, buffer->height, rows, block);
  if (result != kOk) return result == kCancelled ? result : kBadArguments;
  std::vector<uint8_t> png;
  BufferRows pngRows(header);
  result = Qz__EncodePng(buffer->width, buffer->height, pngRows, png);
  if (result == kCancelled) return result;
  // The BMP block alone still serves readers when PNG could not be made.
  std::vector<Qz_ClipboardOffer> offers = {{kBmpType, block.data(), block.size()}};
  if (result == kOk) offers.push_back({kPngType, png.data(), png.size()});
  return Qz_ClipboardSetOffers(offers.data(), offers.size()) ? kOk : kBadArguments;
}

const qzio::FormatClass kClipboardClass = {
    .className = "ClipboardQZIO", .classIdField = 7701, .capabilities = kQzioCapsOutputOnly,
    .flags = kQzioFlagOwnFile | kQzioFlagNoProgress, .extension = nullptr,
    .identify = Qz__ClipboardIdentify, .load = Qz__ClipboardLoad, .save = Qz__ClipboardSave};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitClipboardQZIOClass(Qz_GlobalData* global) {
  return qzio::RegisterFormatClass(&kClipboardClass, global);
}
QZ_EXPORT void Qz_CleanupClipboardQZIOClass(void) { qzio::UnregisterFormatClass(&kClipboardClass); }
QZ_EXTERN_C_END
