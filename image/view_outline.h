// Outlines drawn over a picture's view while the pointer moves: lines in
// complement mode, clamped to the view's box, so drawing one again takes it
// away and leaves the window as it was. The tools show their rubber bands
// and boxes with them, and the text step its caret.
#pragma once

#include <cstdint>
#include <vector>

#include "host/qz_export.h"
#include "image/qz_image.h"
#include "platform/graphics.h"

namespace qz {

// The box the band stays inside, window pixels, inclusive.
struct BandBox {
  int32_t x0, y0, x1, y1;
};

// Draws (or takes away) the band from (x0, y0) to (x1, y1), end pixel
// included; pen, draw mode and pen position of rp are left as they were.
QZ_EXPORT void drawRubberBand(RastPort* rp, const BandBox& box, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Draws (or takes away) the bands joining the layer points (x, y pairs) in
// order, over the image's current view and under its drawing lock.
QZ_EXPORT void drawLayerBands(Qz_Image* image, Qz_Image* layer, const std::vector<int32_t>& layerPoints);

// The outline a crop or button drag shows: four one-pixel runs that share no
// pixel, corners (x0, y0) and (x1, y1) in image pixels, drawn into the
// image's view.
QZ_EXPORT void drawBoxPreview(Qz_Image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

}  // namespace qz
