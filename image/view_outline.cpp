#include "image/view_outline.h"

#include <algorithm>

#include "objects/object_services.h"
#include "objects/qz_draw_info.h"
#include "objects/qz_root.h"

namespace qz {
namespace {

constexpr uint32_t kInvertPen = kDirectColourFlag | 0x000000;  // lines "not xor" what lies under them

// Draws through draw(rastPort, band) into the image's current view, inside
// its box and under its drawing lock; nothing when it has no view.
template <typename Draw>
void Qz__OverView(Qz_Image* image, Draw draw) {
  Qz_Object* view = image ? Qz_CurrentViewOf(image) : nullptr;
  const auto* box = view ? reinterpret_cast<const Qz_LayoutBox*>(Qz_DoMethod(view, kRootGetLayoutBox)) : nullptr;
  Qz_DrawInfo* info = box ? Qz_LockDrawInfo(view) : nullptr;
  if (!info) return;
  draw(info->rastPort, BandBox{box->left, box->top, box->left + box->width - 1, box->top + box->height - 1});
  Qz_UnlockDrawInfo(view);
}

}  // namespace

void drawRubberBand(RastPort* rp, const BandBox& box, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!rp || box.x1 < box.x0 || box.y1 < box.y0) return;
  x0 = std::clamp(x0, box.x0, box.x1), x1 = std::clamp(x1, box.x0, box.x1);
  y0 = std::clamp(y0, box.y0, box.y1), y1 = std::clamp(y1, box.y0, box.y1);
  const uint32_t savedMode = GetDrMd(rp), savedPen = rp->FgPen;
  const int16_t savedX = rp->cp_x, savedY = rp->cp_y;
  SetABPenDrMd(rp, kInvertPen, rp->BgPen, COMPLEMENT);
  if (x0 == x1 || y0 == y1) {
    DrawLine(rp, x0, y0, x1, y1, kInvertPen);  // both ends included
  } else {
    Move(rp, x0, y0);
    Draw(rp, x1, y1);  // leaves out its last pixel
    WritePixel(rp, x1, y1);
  }
  SetABPenDrMd(rp, savedPen, rp->BgPen, savedMode);
  rp->cp_x = savedX, rp->cp_y = savedY;
}

void drawLayerBands(Qz_Image* image, Qz_Image* layer, const std::vector<int32_t>& p) {
  Qz__OverView(image, [&](RastPort* rp, const BandBox& band) {
    for (size_t i = 2; i + 1 < p.size(); i += 2)
      drawRubberBand(rp, band, LayerToWindowX(layer, p[i - 2]), LayerToWindowY(layer, p[i - 1]),
                     LayerToWindowX(layer, p[i]), LayerToWindowY(layer, p[i + 1]));
  });
}

void drawBoxPreview(Qz_Image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Qz__OverView(image, [&](RastPort* rp, const BandBox& band) {
    const int32_t wx0 = ImageToWindowX(image, x0), wy0 = ImageToWindowY(image, y0);
    const int32_t wx1 = ImageToWindowX(image, x1), wy1 = ImageToWindowY(image, y1);
    // Top, right, bottom, left; a run that would be empty is left out.
    drawRubberBand(rp, band, wx0, wy0, wx1, wy0);
    if (wy1 > wy0) drawRubberBand(rp, band, wx1, wy0 + 1, wx1, wy1);
    if (wy1 > wy0 && wx1 > wx0) drawRubberBand(rp, band, wx0, wy1, wx1 - 1, wy1);
    if (wy1 - 1 > wy0 && wx1 > wx0) drawRubberBand(rp, band, wx0, wy0 + 1, wx0, wy1 - 1);
  });
}

}  // namespace qz
