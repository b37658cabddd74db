// GIFQZIO: GIF pictures, the first whole-screen picture (or the last whole
// frame of an animation) in true colour; saves one-picture GIF89a files
// reduced to its colours option, dithered and optionally interlaced. Not in
// the program's registration: callers that want it register it themselves.
#include <algorithm>
#include <atomic>
#include <vector>

#include "qzio/buffer_colourmap.h"
#include "qzio/codec_gif.h"
#include "qzio/format_options.h"
#include "qzio/qzio_internal.h"
#include "qzio/root_qzio.h"
#include "qzio/whole_file_format.h"

namespace {

using namespace qz::codec;

// Shared by every object of the class for the life of the process; the
// dithering strength lives with the colour reduction, which maps with it.
std::atomic<int32_t> gColours{256};
std::atomic<int32_t> gInterlaced{0};

// The buffer's rows as indices into the colourmap made for it, each mapped
// once, with error diffusion, as it is coded.
class DiffusedRows final : public IndexedRows {
 public:
  explicit DiffusedRows(QZIO_Header* header) : header_(header), rgb_(size_t{header->buffer->width} * 3) {}
  bool indices(uint32_t y, uint8_t* row) override {
    QZIO_ImageBuffer* b = header_->buffer;
    if (!QZIO__GetBufferData(b, 0, y, b->width, 1, b->width * 3, kQzioErrorDiffusion, rgb_.data())) return false;
    std::copy_n(rgb_.begin(), b->width, row);
    return true;
  }
  bool progress(uint32_t done, uint32_t total) override { return rows_.progress(done, total); }

 private:
  QZIO_Header* header_;
  std::vector<uint8_t> rgb_;
  BufferRows rows_{header_};
};

uint32_t Qz__GifEncode(QZIO_Header* header, std::vector<uint8_t>& out) {
  QZIO_ImageBuffer* b = header->buffer;
  if (b->depth != 24) return kNotHandled;
  const qzio::ColourmapMade made = qzio::ComputeBestColourmap(b, uint32_t(gColours.load(std::memory_order_relaxed)));
  if (made.result != kOk) return made.result;
  DiffusedRows rows(header);
  return gifEncodeIndexed(b->width, b->height, b->colourmap, made.count,
                          gInterlaced.load(std::memory_order_relaxed) != 0, rows, out);
}

uint32_t Qz__GifSave(const qzio::FormatCall&, QZIO_Header* header) {
  return saveWholeFile(header, [header](uint32_t, uint32_t, uint32_t, PixelRows&, std::vector<uint8_t>& out) {
    return Qz__GifEncode(header, out);
  });
}

using Methods = WholeFileMethods<gifIdentify, gifDecode, nullptr>;

constexpr uint32_t kSetColours = 7013, kSetDithering = 7033, kSetInterlaced = 7053;

Qz_Object* Qz__GifOptions(const qzio::FormatCall& call) {
  return qzio::OptionsColumn()
      .text("Colours")
      .slider(2, 256, gColours.load(), "%ld", call.self, kSetColours)
      .text("Dithering")
      .slider(0, 100, qzio::gGifDithering.load(), "%ld%%", call.self, kSetDithering)
      .checkBox(qzio::CatalogText(253, "Interlaced"), gInterlaced.load() != 0, call.self, kSetInterlaced)
      .take();
}

const qzio::FormatOptionRow kGifOptions[] = {
    {kSetColours, 7023, 2, 256, false, &gColours},
    {kSetDithering, 7043, 0, 100, false, &qzio::gGifDithering},
    {kSetInterlaced, 7063, 0, 1, true, &gInterlaced},
};

const qzio::FormatClass kGifClass = {
    .className = "GIFQZIO", .classIdField = 7003, .capabilities = kQzioCapsFile,
    .flags = kQzioFlagFile, .extension = "gif",
    .identify = Methods::identify, .load = Methods::load, .save = Qz__GifSave,
    .option = qzio::optionRows<kGifOptions>, .buildSaveOptions = Qz__GifOptions};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitGIFQZIOClass(Qz_GlobalData* global) { return qzio::RegisterFormatClass(&kGifClass, global); }
QZ_EXPORT void Qz_CleanupGIFQZIOClass(void) { qzio::UnregisterFormatClass(&kGifClass); }
QZ_EXTERN_C_END
