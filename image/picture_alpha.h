// A picture's own alpha kept through the steps that replace its pixels
// wholesale: an undo copy carries it, putting the copy back brings it
// back, and a fill makes the picture opaque.
#pragma once

#include "image/qz_image.h"

QZ_EXTERN_C_BEGIN
// A copy of the image's picture alpha, or none (none also without memory).
QZ_EXPORT Qz_Plane Qz__CopyPictureAlpha(const Qz_Image* image);
// Gives the document the alpha of `from` (an image of its size), or none
// when `from` has none; what shows follows at the next compositing. False
// without memory for it (the document keeps what it had).
QZ_EXPORT int32_t Qz__TakePictureAlpha(Qz_Image* document, const Qz_Image* from);
// Every pixel of the document's picture opaque (its pixels were replaced).
QZ_EXPORT void Qz__MakePictureOpaque(Qz_Image* document);
QZ_EXTERN_C_END
