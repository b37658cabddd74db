// What the image-file library reads of the program's image model, which
// stands above it: the image model fills this in as the program's library
// loads. Without it message boxes stand over no window, thumbnails keep the
// library's limits, a buffer made from the program's image carries no mask,
// and the native format saves such a buffer from its own pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "host/qz_export.h"
#include "qzio/qzio.h"

namespace qzio {

// One directory the native format writes of the program's document: its
// part of the document, its planes, and for a layer its settings (with the
// mode in force in settings.mode, not owned) in a full block.
struct SourcePicture {
  uint32_t kind = 0, index = 0;
  uint32_t width = 0, height = 0;
  uint32_t samples = 0;  // 1 (grey) or 3 (R, G, B)
  const uint8_t* planes[3] = {};
  uint32_t stride = 0;
  bool fullBlock = false;
  QZIO_LayerSettings settings{};
};

// The document as the native format stores it: the pictures in file order
// (the document's own first; the thumbnail goes after it), and the picture
// the document shows now, which the thumbnail is made from.
struct SourceDocument {
  std::vector<SourcePicture> pictures;
  const uint8_t* shown[3] = {};
  uint32_t shownStride = 0, shownWidth = 0, shownHeight = 0;
};

struct ProgramHooks {
  // The window message boxes stand over; null for none.
  Qz_Object* (*mainWindow)() = nullptr;
  // Narrows thumbnails to the program's limits; leaves them alone without.
  void (*thumbnailLimits)(uint32_t* width, uint32_t* height) = nullptr;
  // The mask byte at (x, y) of the program's image, -1 when it has none.
  int (*maskByteAt)(const Qz_Image* image, uint32_t x, uint32_t y) = nullptr;
  // The document and all it holds; false when it cannot be saved so.
  bool (*describeDocument)(Qz_Image* document, SourceDocument* out) = nullptr;
};

// Installs the hooks (copied); null takes them away.
QZ_EXPORT void SetProgramHooks(const ProgramHooks* hooks);
// The hooks installed now.
ProgramHooks InstalledProgramHooks();

}  // namespace qzio
