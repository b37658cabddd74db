// Planes, the pixel blocks images and the image-file library share, and the
// plain blocks stored object texts come in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/qz_export.h"

// A plane is one block: a table of row pointers followed by the rows, each
// row starting on a 64-byte boundary. The plane is passed as its row table.
typedef uint8_t** Qz_Plane;

QZ_EXTERN_C_BEGIN
// A zeroed plane of `rows` rows; depth 8 or 24 sets the bytes per row. None on failure.
QZ_EXPORT Qz_Plane Qz_AllocImageData(int32_t width, int32_t rows, int32_t depth);
QZ_EXPORT void Qz_FreeImageData(Qz_Plane plane);
QZ_EXPORT void Qz_FreeStoredObjectBuffer(Qz_Plane plane);
// Bytes from one row start to the next for a plane of that width and depth.
QZ_EXPORT size_t Qz_PlaneRowBytes(int32_t width, int32_t depth);
// The bytes Qz_AllocImageData takes for such a plane, table and slack
// included; 0 for a plane it would refuse (for its size or its arguments).
QZ_EXPORT uint64_t Qz_PlaneBlockBytes(int32_t width, int32_t rows, int32_t depth);
QZ_EXTERN_C_END
