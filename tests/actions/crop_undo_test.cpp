// Undoing a crop puts back the picture shown before it, with the strokes
// painted before it, also where the crop cut them off.
#include "action_fixture.h"
#include "actions/action_internal.h"
#include "app/class_registration.h"
#include "media/qz_root_media.h"

namespace qztest {
namespace {

constexpr int32_t kWidth = 40, kHeight = 30;

class CropUndoTest : public ActionTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Modes), Qz_GetGlobalData()), 0u);
  }
  static void TearDownTestSuite() { qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Modes)); }
  // A red picture painted with the program's AirBrush on its one layer.
  Qz_Image* Picture() {
    Qz_Image* doc = MakeDocument(kWidth, kHeight, 1);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) doc->r[y][x] = doc->undoR[y][x] = 255;
    Qz_DisposeObject(doc->media);
    doc->media = Qz_CreateObject("AirBrushMedia");
    EXPECT_NE(doc->media, nullptr);
    Qz_DoMethod(doc->media, kMediaSize, 3u);
    Qz_DoMethod(doc->media, kMediaPressure, 255u);
    Qz_Image* layer = Layer(doc, 0);
    Qz_DoMethod(&layer->object, kQzImageSetLayerMode, "Paint");
    Qz_DoLayerDoesntNeedsFixing(layer);
    Qz_FullProcessImage(doc);
    return doc;
  }
  // A committed crop of the document to x, y, width, height, carried out.
  static void Crop(Qz_Image* doc, int32_t x, int32_t y, int32_t width, int32_t height) {
    Qz_Object* crop = Qz_CreateObject("CropAction");
    const std::pair<int32_t, int32_t> corners[] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    for (auto [cx, cy] : corners) Qz_DoMethod(crop, kActionStartPoints, kActionSetX, cx, kActionSetY, cy);
    ASSERT_EQ(Qz_AddImageAction(doc, crop, 0), 1u);
    Qz_DoMethod(crop, kActionSetQualifier, 1u);
    ASSERT_EQ(Qz_DoMethod(crop, kActionApply), 1u);
  }
  static std::vector<uint8_t> Shown(Qz_Image* doc) {
    std::vector<uint8_t> bytes;
    for (Qz_Plane p : {doc->r, doc->g, doc->b}) {
      const std::vector<uint8_t> plane = Plane(p, doc->width, doc->height);
      bytes.insert(bytes.end(), plane.begin(), plane.end());
    }
    return bytes;
  }
  // The box of a picture that Shown gave at the full size.
  static std::vector<uint8_t> Box(const std::vector<uint8_t>& shown, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
    std::vector<uint8_t> box;
    for (int plane = 0; plane < 3; ++plane)
      for (int32_t row = y; row < y + height; ++row) {
        const auto start = shown.begin() + (plane * kHeight + row) * kWidth + x;
        box.insert(box.end(), start, start + width);
      }
    return box;
  }
};

// The stroke crosses the crop's box, or lies wholly outside it: undone, the
// crop shows it whole again, and so does a replay of the layer after.
TEST_F(CropUndoTest, UndoShowsTheStrokeMadeBeforeTheCropWhole) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> stroke;
  } cases[] = {{"across the box", {{2, 2}, {37, 27}}}, {"outside the box", {{30, 24}, {38, 27}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* doc = Picture();
    Qz_Image* layer = Layer(doc, 0);
    const std::vector<uint8_t> before = Shown(doc);
    Stroke(layer, c.stroke);
    Qz_FullProcessImage(doc);  // as the image thread does once the stroke ends
    const std::vector<uint8_t> painted = Shown(doc);
    ASSERT_NE(painted, before);
    Crop(doc, 10, 8, 12, 10);
    ASSERT_EQ(doc->width, 12);
    EXPECT_EQ(Shown(doc), Box(painted, 10, 8, 12, 10));
    ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
    ASSERT_EQ(doc->width, kWidth);
    EXPECT_EQ(Shown(doc), painted);
    Qz_RedoAllLayerActions(layer);
    Qz_FullProcessImage(doc);
    EXPECT_EQ(Shown(doc), painted);
    DisposeDocument(doc);
  }
}

}  // namespace
}  // namespace qztest
