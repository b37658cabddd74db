#include "qzio/buffer_colourmap.h"

#include <new>
#include <vector>

#include "qzio/colour_reduction.h"

namespace qzio {

std::atomic<int32_t> gGifDithering{70};

namespace {

using qz::codec::ColourReduction;

// The reduction the calling thread made last; its tree answers the mapping
// that follows, as long as the thread makes no other.
ColourReduction& Qz__ThreadReduction() {
  thread_local ColourReduction reduction;
  return reduction;
}

}  // namespace

ColourmapMade ComputeBestColourmap(QZIO_ImageBuffer* buffer, uint32_t colours) {
  if (!buffer || colours == 0 || buffer->width == 0 || buffer->height == 0) return {kQzioBadArguments, 0};
  ColourReduction& reduction = Qz__ThreadReduction();
  // The buffer's rows as the octree reads them, R, G, B; the reads leave the
  // buffer as it is, so rows may be fetched on several threads at once.
  const uint32_t width = buffer->width;
  const uint32_t result = reduction.build(
      [buffer, width](uint32_t y, uint8_t* row) {
        return QZIO_GetBufferData(buffer, 0, y, width, 1, width * 3, kQzioLayoutRGB, row) != 0;
      },
      width, buffer->height, colours);
  if (result != kQzioSuccess) {
    // Nothing half made is left for the mapping to use.
    reduction = ColourReduction();
    return {result, 0};
  }
  const uint32_t count = reduction.colourCount();
  for (uint32_t i = 0; i < count; ++i) buffer->colourmap[i] = reduction.colourmap()[i];
  return {kQzioSuccess, count};
}

}  // namespace qzio

QZ_EXTERN_C_BEGIN

int32_t QZIO__ComputeBestColourmapA(QZIO_ImageBuffer* buffer, uint32_t colours, QzWord, const TagItem*) {
  const qzio::ColourmapMade made = qzio::ComputeBestColourmap(buffer, colours);
  return made.result == kQzioSuccess && made.count > 0 ? 1 : 0;
}

int32_t QZIO__GetBufferData(QZIO_ImageBuffer* buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                            uint32_t bytesPerTargetRow, uint32_t mode, void* target) {
  if (!QZIO_GetBufferData(buffer, x, y, width, height, bytesPerTargetRow, kQzioLayoutRGB, target)) return 0;
  if (width == 0 || height == 0) return 1;
  auto* bytes = static_cast<uint8_t*>(target);
  try {
    // The indices overwrite the pixels they come from: map from a copy.
    const std::vector<uint8_t> rgb(bytes, bytes + size_t{width} * 3);
    qz::codec::ColourReduction& reduction = qzio::Qz__ThreadReduction();
    if (mode == kQzioErrorDiffusion) {
      reduction.mapRow(rgb.data(), width, uint32_t(qzio::gGifDithering.load(std::memory_order_relaxed)), bytes);
    } else {
      for (uint32_t i = 0; i < width; ++i) bytes[i] = reduction.nearest(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

QZ_EXTERN_C_END
