// Pixelize: flat cells anchored at the image's corner, whatever the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compositor/compositor_kit.h"
#include "mosaic_fixture.h"

namespace {

using qztest::Document;
using qztest::Rgb;

// Setter and getter ids of the cell width and height.
constexpr uint32_t kSetWidth = 0x820, kGetWidth = 0x82A, kSetHeight = 0x834, kGetHeight = 0x83E;

TEST(Pixelize, CellsTakeTheirTopLeftPixelAtAbsoluteCoordinates) {
  // Each pixel's colour encodes its coordinates, so a cell's expected colour is that of its
  // top-left pixel.
  Document doc(23, 14, mosaic::Coordinates);
  Qz_Image* layer = mosaic::OpaqueLayer(doc, "Pixelize");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kGetWidth), 6u);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kGetHeight), 6u);
  struct Case {
    int32_t cw, ch;
  };
  // 1 x 1 gives the identity; 256 x 256 is larger than the whole 23 x 14 picture.
  for (const Case& k : {Case{6, 6}, Case{1, 1}, Case{4, 3}, Case{5, 1}, Case{256, 256}, Case{1, 9}}) {
    SCOPED_TRACE(testing::Message() << k.cw << "x" << k.ch);
    // A setter answers the value it kept.
    EXPECT_EQ(Qz_DoMethod(layer->mode, kSetWidth, k.cw), QzWord(k.cw));
    EXPECT_EQ(Qz_DoMethod(layer->mode, kSetHeight, k.ch), QzWord(k.ch));
    // Blocks of odd sizes starting mid-cell.
    for (int32_t y0 = 0; y0 < 14; y0 += 5)
      for (int32_t x0 = 0; x0 < 23; x0 += 7) {
        // Blocks step 7 across and 5 down, clipped to the last column 22 and row 13, so most start
        // mid-cell: with cell width 4, x = 10 maps to 10 - 10 % 4 = 8.
        const int32_t x1 = std::min(x0 + 6, 22), y1 = std::min(y0 + 4, 13);
        const std::vector<Rgb> out = qztest::StrictRender(doc, layer, x0, x1, y0, y1);
        for (int32_t y = y0; y <= y1; ++y)
          for (int32_t x = x0; x <= x1; ++x)
            ASSERT_EQ(out[size_t((y - y0) * (x1 - x0 + 1) + (x - x0))],
                      mosaic::Coordinates(x - x % k.cw, y - y % k.ch))
                << x << "," << y;
      }
  }
}

TEST(Pixelize, CellSizesBelowOneAreKeptAtOne) {
  Document doc(9, 5, mosaic::Coordinates);
  Qz_Image* layer = mosaic::OpaqueLayer(doc, "Pixelize");
  ASSERT_NE(layer, nullptr);
  // Zero and negative sizes are both kept as 1, so pixel (3, 2) keeps its own colour.
  EXPECT_EQ(Qz_DoMethod(layer->mode, kSetWidth, 0), 1u);
  EXPECT_EQ(Qz_DoMethod(layer->mode, kSetHeight, QzWord(-5)), 1u);
  EXPECT_EQ(qztest::StrictRender(doc, layer, 3, 3, 2, 2)[0], mosaic::Coordinates(3, 2));
}

// Rows below a cell's first copy the row above it without fetching, yet a
// change on that first row still reaches every row of its cells.
TEST(Pixelize, AChangeBelowReachesEveryRowOfItsCells) {
  // The previous worker count is kept and restored at the end.
  const int32_t workers = Qz__SetCompositorWorkers(1);
  Document doc(40, 30, qztest::NoisePixel);
  // Zero coverage everywhere, so the painted layer starts invisible.
  Qz_Image* painted = doc.AddPaintLayer("Paint", {250, 20, 20}, 0, 0, 40, 30, [](int32_t, int32_t) { return uint8_t(0); });
  ASSERT_NE(painted, nullptr);
  ASSERT_NE(mosaic::OpaqueLayer(doc, "Pixelize"), nullptr);
  doc.Composite();
  // Row 12 is the first row of the 6 x 6 cells spanning rows 12-17, and columns 12-19 fall in the
  // cells starting at 12 and 18.
  for (int32_t x = 12; x <= 19; ++x) painted->grey[12][x] = 255;
  // The change is only marked, so the next read of the planes shows the partial update.
  Qz_ModifiedImageData(painted, 12, 12, 19, 12);
  const std::vector<uint8_t> afterDab = doc.Planes();
  doc.Composite();
  EXPECT_EQ(afterDab, doc.Planes()) << "differs from a whole recomposite";
  Qz__SetCompositorWorkers(workers);
}

}  // namespace
