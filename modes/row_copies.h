// Copies of one row of a picture into an output row, its columns limited to
// the picture's: shifted, the edge columns repeated beyond either side (the
// clone and the vision modes' samples), and mirrored (the flips). The
// mirrored copy's middle is a reversed copy, which has a vector form.
#pragma once

#include <cstdint>

#include "host/qz_export.h"
#include "modes/mode_fetch.h"

namespace qz::modes {

// dst[k] = row[clamp(start + k, 0, width - 1)] for k = 0 .. count - 1. Reads
// column 0 or width - 1 only where a column is limited to it.
QZ_EXPORT void copyShifted(const SourceRow& row, int64_t start, int32_t width, int32_t count, uint8_t* dst);

// The same bytes as a pointer: into the row itself when no column needs
// limiting, else into dst, filled by copyShifted.
QZ_EXPORT const uint8_t* shiftedRow(const SourceRow& row, int64_t start, int32_t width, int32_t count,
                                    uint8_t* dst);

// dst[k] = row[clamp(start - k, 0, width - 1)] for k = 0 .. count - 1.
QZ_EXPORT void copyMirrored(const SourceRow& row, int64_t start, int32_t width, int32_t count, uint8_t* dst);

// dst[k] = last[-k] for k = 0 .. count - 1: the count bytes that end at
// `last`, in reverse order.
using ReverseKernel = void (*)(const uint8_t* last, uint8_t* dst, int32_t count);
QZ_EXPORT void reverseBytes(const uint8_t* last, uint8_t* dst, int32_t count);
// Its SSE2 form (the same bytes), or null without SSE2.
QZ_EXPORT ReverseKernel reverseBytesSse2();

}  // namespace qz::modes
