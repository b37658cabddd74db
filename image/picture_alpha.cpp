/*
 * Copies, hands over and fills a document's picture alpha. A plane is copied row by row into a
 * fresh plane from Qz_AllocImageData. Qz__TakePictureAlpha makes any new planes before it takes
 * the compositor semaphore, only swaps or copies rows while holding it, and frees what it swapped
 * out after releasing it.
 */
#include "image/picture_alpha.h"

#include <cstring>
#include <utility>

#include "platform/exec.h"

namespace {

void Qz__CopyRows(Qz_Plane to, Qz_Plane from, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) std::memcpy(to[y], from[y], size_t(width));
}

Qz_Plane Qz__CopyPlane(Qz_Plane from, int32_t width, int32_t height) {
  if (!from) return nullptr;
  Qz_Plane plane = Qz_AllocImageData(width, height, 8);
  if (plane) Qz__CopyRows(plane, from, width, height);
  return plane;
}

}  // namespace

QZ_EXTERN_C_BEGIN

QZ_EXPORT Qz_Plane Qz__CopyPictureAlpha(const Qz_Image* image) {
  return image ? Qz__CopyPlane(image->pictureAlpha, image->width, image->height) : nullptr;
}

QZ_EXPORT int32_t Qz__TakePictureAlpha(Qz_Image* document, const Qz_Image* from) {
  if (!document) return 0;
  const bool fits = from && from->pictureAlpha && from->width == document->width && from->height == document->height;
  Qz_Plane picture = nullptr, shown = nullptr;
  // New copies are made only when the document lacks one of its two planes. When it has both, rows
  // are copied into pictureAlpha in place and shownAlpha is left as it is.
  if (fits && !(document->pictureAlpha && document->shownAlpha)) {
    picture = Qz__CopyPlane(from->pictureAlpha, from->width, from->height);
    shown = Qz__CopyPlane(from->pictureAlpha, from->width, from->height);
    if (!picture || !shown) {
      Qz_FreeImageData(picture);
      Qz_FreeImageData(shown);
      return 0;
    }
  }
  // The compositor and the views read the planes under the compositor
  // semaphore: they are swapped under it, and old ones freed after.
  ObtainSemaphore(&document->compositorSemaphore);
  if (fits && !picture) {
    Qz__CopyRows(document->pictureAlpha, from->pictureAlpha, document->width, document->height);
  } else {
    // When from has no fitting alpha, both locals are null, so the document loses both planes,
    // which are freed below.
    std::swap(picture, document->pictureAlpha);
    std::swap(shown, document->shownAlpha);
  }
  ReleaseSemaphore(&document->compositorSemaphore);
  Qz_FreeImageData(picture);
  Qz_FreeImageData(shown);
  return 1;
}

QZ_EXPORT void Qz__MakePictureOpaque(Qz_Image* document) {
  if (!document || !document->pictureAlpha) return;
  ObtainSemaphore(&document->compositorSemaphore);
  for (int32_t y = 0; y < document->height; ++y) std::memset(document->pictureAlpha[y], 255, size_t(document->width));
  ReleaseSemaphore(&document->compositorSemaphore);
}

QZ_EXTERN_C_END
