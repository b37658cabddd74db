// Paint on an image layer: the layer shows its own composite, its pixels
// with its paint layer laid over them through that layer's mode, so a
// change of the paint layer reaches the document in the paint's colour.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "actions/action_internal.h"
#include "app/class_registration.h"

namespace {

class ImageLayerPaintTest : public qztest::ActionTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Modes), Qz_GetGlobalData()), 0u);
  }
  static void TearDownTestSuite() { qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Modes)); }
};

TEST_F(ImageLayerPaintTest, AChangeOfItsPaintLayerShowsInThePaintsColour) {
  Qz_Image* doc = MakeDocument(8, 6, 1);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) doc->r[y][x] = doc->undoR[y][x] = doc->g[y][x] = doc->undoG[y][x] = doc->b[y][x] =
        doc->undoB[y][x] = 0xFF;
  auto* picture = reinterpret_cast<Qz_Image*>(Qz_DoMethod(&doc->object, kQzImageMakeLayer, kQzImageLayer, 8, 6, 24));
  ASSERT_NE(picture, nullptr);
  Qz_Image* paint = picture->activeLayer;
  ASSERT_NE(paint, nullptr);
  Qz_DoMethod(&paint->object, kQzImageSetLayerMode, "Paint");
  paint->committedColour[0] = 0xCC, paint->committedColour[1] = 0, paint->committedColour[2] = 0;
  paint->chosenColour[0] = 0xCC, paint->chosenColour[1] = 0, paint->chosenColour[2] = 0;
  Qz_DoLayerDoesntNeedsFixing(paint);
  // A dab over columns 2..4 of rows 1..2, as the media lays it.
  for (int32_t y = 1; y <= 2; ++y) {
    for (int32_t x = 2; x <= 4; ++x) paint->grey[y][x] = 0xFF;
    paint->spanLeast[y] = 2, paint->spanGreatest[y] = 4;
  }
  Qz_ModifiedImageData(paint, 2, 1, 4, 2);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const bool painted = y >= 1 && y <= 2 && x >= 2 && x <= 4;
      ASSERT_EQ(doc->r[y][x], painted ? 0xCC : 0xFF) << x << "," << y;
      ASSERT_EQ(doc->g[y][x], painted ? 0 : 0xFF) << x << "," << y;
      ASSERT_EQ(doc->b[y][x], painted ? 0 : 0xFF) << x << "," << y;
    }
}

}  // namespace
