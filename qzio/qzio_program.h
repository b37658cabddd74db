// What the image-file library reads of the program's image model, which
// stands above it, and the worker threads it may share: the image model
// fills this in as the program's library loads. Without it message boxes stand over no window, thumbnails keep the
// library's limits, a buffer made from the program's image carries no mask,
// and the native format saves such a buffer from its own pixels.
#pragma once

#include <cstdint>
#include <functional>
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
  // The program's worker threads: how many there are, and job(0..count-1)
  // run on them while the caller waits (false, nothing run, when they are
  // busy or the caller is one of them). Without them the library works on
  // the calling thread alone.
  int32_t (*workers)() = nullptr;
  bool (*runStrips)(int32_t count, const std::function<void(int32_t)>& job) = nullptr;
};

// Installs the hooks (copied); null takes them away.
QZ_EXPORT void SetProgramHooks(const ProgramHooks* hooks);
// The hooks installed now.
ProgramHooks InstalledProgramHooks();

}  // namespace qzio
