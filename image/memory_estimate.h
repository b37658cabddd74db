// What pictures take in memory, counted the way their planes are made, and
// the refusal of one that the machine cannot hold: a picture is refused,
// with a box that says so, before any of it is made.
#pragma once

#include <cstdint>
#include <string>

#include "host/qz_export.h"
#include "image/qz_image.h"

namespace qz {

// Bytes an image of that kind (0 document, 1 paint layer, 2 image layer),
// size and depth takes when allocated with those flags; UINT64_MAX for a
// size no plane can have.
QZ_EXPORT uint64_t imageBytes(int32_t type, int32_t width, int32_t height, int32_t depth, uint32_t allocFlags);
// A new layer of that kind as the image makes it (an image layer with its
// inner image and its own paint layer).
QZ_EXPORT uint64_t layerBytes(int32_t kind, int32_t width, int32_t height, int32_t depth);
// A new document with its first layer.
QZ_EXPORT uint64_t newDocumentBytes(int32_t width, int32_t height, int32_t depth, int32_t layerKind,
                                    int32_t layerDepth);
// A loaded picture: the file's buffer (and its conversion to planes when the
// file's layout differs), the document's planes and its paint layer.
QZ_EXPORT uint64_t loadedPictureBytes(int32_t width, int32_t height, bool converted);
// The allocation flags the image's planes were made with, as far as sizes
// go: without undo planes when it has none.
QZ_EXPORT uint32_t allocFlagsOf(const Qz_Image* image);
// What the image holds now with its layers and inner image, as a copy of it
// (an undo copy) takes it again.
QZ_EXPORT uint64_t heldBytes(const Qz_Image* image);
// What a copy of the image with its layers and inner image takes, each
// image made with `allocFlags` as Qz__CopyImage makes it.
QZ_EXPORT uint64_t copyBytes(const Qz_Image* image, uint32_t allocFlags);

// Sums that saturate instead of wrapping.
inline uint64_t addBytes(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// True when the machine has room for `needed` bytes more (small needs
// always go ahead).
QZ_EXPORT bool memoryFor(uint64_t needed);
// The same, and when there is no room the user is told that `what` (as "A
// picture of 60000 x 60000 pixels") needs more than there is; false then.
QZ_EXPORT bool memoryForOrTell(uint64_t needed, const std::string& what);
// "A picture of W x H pixels".
QZ_EXPORT std::string pictureOfSize(int64_t width, int64_t height);

}  // namespace qz
