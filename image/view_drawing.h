// Which redraws of a document's views are under way, for a re-render that
// lets the ones already drawing end first. Each redraw is stamped with the
// turn it began in; a re-render waits only for redraws of earlier turns, so
// views drawing back to back, or one after another, never hold it up for good.
#pragma once

#include <cstdint>

#include "image/qz_image.h"

namespace qz {

// A view begins drawing the image (its redraw nesting count goes up); the
// stamp goes back to endViewDrawing.
QZ_EXPORT uint64_t beginViewDrawing(Qz_Image* image);
QZ_EXPORT void endViewDrawing(Qz_Image* image, uint64_t stamp);

// Returns once every redraw of the image that was under way when it was
// called has ended; redraws that begin meanwhile are not waited for. Hold
// no lock a redraw takes while calling it.
QZ_EXPORT void waitForViewsDrawing(Qz_Image* image);

// How many callers wait in waitForViewsDrawing for the image's redraws now.
QZ_EXPORT int32_t waitsForViewsDrawing(const Qz_Image* image);

}  // namespace qz
