/*
 * Estimates the bytes an image tree takes by summing its planes as they are allocated, and checks
 * that need against the memory budget. plane() sizes one plane, imageBytes adds up the planes for
 * one image type, and the other estimates combine it. treeBytes walks an allocated image, its
 * layers and its inner image. Every sum saturates at UINT64_MAX, so an impossible size fails the
 * room check instead of wrapping to a small number.
 */
#include "image/memory_estimate.h"

#include "objects/message_box.h"
#include "objects/qz_planes.h"
#include "platform/memory_budget.h"

namespace qz {
namespace {

// One 8-bit plane of that many rows; UINT64_MAX for one none can have.
uint64_t plane(int32_t width, int64_t rows) {
  // height + 2 can go past INT32_MAX, which the plane sizing cannot take.
  if (rows > INT32_MAX) return UINT64_MAX;
  const uint64_t bytes = Qz_PlaneBlockBytes(width, int32_t(rows), 8);
  // A zero from the plane sizing is read as a plane that cannot be made.
  return bytes == 0 ? UINT64_MAX : bytes;
}

uint64_t times(uint64_t bytes, uint64_t count) {
  uint64_t out = 0;
  // An overflow saturates, as addBytes does, so an impossible size stays impossible.
  return __builtin_mul_overflow(bytes, count, &out) ? UINT64_MAX : out;
}

// The change spans an image keeps when it has no thread.
uint64_t spans(int32_t height) { return 2 * (uint64_t(height) * sizeof(int32_t) + 16); }

}  // namespace

uint64_t imageBytes(int32_t type, int32_t width, int32_t height, int32_t depth, uint32_t allocFlags) {
  if (width <= 0 || height <= 0) return UINT64_MAX;
  const int64_t rows = height;
  uint64_t total = 0;
  if (depth == 8) {
    total = plane(width, rows + 2);
    if (type == kQzDocument) total = addBytes(total, plane(width, rows + 1));
  } else {
    // R with two spare rows, G and B with one; the undo planes; the line buffer.
    total = addBytes(plane(width, rows + 2), times(plane(width, rows + 1), 2));
    // Three full-size undo planes, left out for paint layers and under kQzAllocNoUndo.
    if (!(allocFlags & kQzAllocNoUndo) && type != kQzPaintLayer) total = addBytes(total, times(plane(width, rows), 3));
    total = addBytes(total, uint64_t(width) * 3 + 16);
  }
  // Spans count for every layer, and for a document only with kQzAllocNoThread. For example, a 100
  // x 50 paint layer at depth 24 takes plane(100, 52) + 2 * plane(100, 51) + 316 + 2 * (200 + 16).
  if (type != kQzDocument || (allocFlags & kQzAllocNoThread)) total = addBytes(total, spans(height));
  return total;
}

uint64_t layerBytes(int32_t kind, int32_t width, int32_t height, int32_t depth) {
  if (kind != kQzImageLayer) return imageBytes(kQzPaintLayer, width, height, depth, 0);
  const uint64_t ownPaint = imageBytes(kQzPaintLayer, width, height, 8, 0);
  return addBytes(imageBytes(kQzImageLayer, width, height, 24, 0), times(ownPaint, 2));  // and the inner image
}

uint64_t newDocumentBytes(int32_t width, int32_t height, int32_t depth, int32_t layerKind, int32_t layerDepth) {
  return addBytes(imageBytes(kQzDocument, width, height, depth, 0), layerBytes(layerKind, width, height, layerDepth));
}

uint64_t loadedPictureBytes(int32_t width, int32_t height, bool converted) {
  // The file's buffer is three planes, or six when converted.
  const uint64_t buffer = times(plane(width, height), converted ? 6 : 3);
  const uint64_t document = imageBytes(kQzDocument, width, height, 24, kQzAllocNoUndo);
  return addBytes(addBytes(buffer, document), layerBytes(kQzPaintLayer, width, height, 8));
}

uint32_t allocFlagsOf(const Qz_Image* image) {
  // Undo planes are detected through undoR for a 24-bit image and through undoGrey otherwise.
  const bool undo = image->depth == 24 ? image->undoR != nullptr : image->undoGrey != nullptr;
  return undo ? 0u : uint32_t(kQzAllocNoUndo);
}

namespace {

// The image, its layers and its inner image, each counted with the flags
// `flagsOf` gives it.
template <typename FlagsOf>
uint64_t treeBytes(const Qz_Image* image, const FlagsOf& flagsOf) {
  // Null and not-allocated images count as zero, which also ends the recursion.
  if (!image || image->state.load() != kQzImageAllocated) return 0;
  uint64_t total = imageBytes(image->type, image->width, image->height, image->depth, flagsOf(image));
  for (Qz_Image* layer = first_layer(const_cast<Qz_Image*>(image)); layer; layer = next_layer(layer))
    total = addBytes(total, treeBytes(layer, flagsOf));
  return addBytes(total, treeBytes(image->inner, flagsOf));
}

}  // namespace

uint64_t heldBytes(const Qz_Image* image) { return treeBytes(image, allocFlagsOf); }

uint64_t copyBytes(const Qz_Image* image, uint32_t allocFlags) {
  return treeBytes(image, [allocFlags](const Qz_Image*) { return allocFlags; });
}

bool memoryFor(uint64_t needed) { return memory::roomFor(needed); }

bool memoryForOrTell(uint64_t needed, const std::string& what) {
  uint64_t free = 0;
  if (memory::roomFor(needed, &free)) return true;
  // roomFor fills in free, and the message shows it next to the need.
  Qz_OutOfMemory(memory::shortageText(what, needed, free).c_str());
  return false;
}

std::string pictureOfSize(int64_t width, int64_t height) {
  return "A picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace qz
