// A picture with its own alpha (a PNG's clear ground) keeps it through every
// step that changes its size or moves its pixels: the alpha goes where the
// pixels go, new canvas is clear unless painted in a colour, and one undo
// gives back the bytes, alpha included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/action_internal.h"
#include "image/qz_mirror.h"
#include "image/qz_rotation.h"
#include "image/qz_scaling.h"
#include "support/program_catalogue.h"
#include "tests/actions/action_fixture.h"

namespace {

using qztest::ActionTest;
using qztest::Plane;

constexpr int32_t kWidth = 9, kHeight = 6;  // odd: a middle column that mirrors onto itself
constexpr int32_t kClearColumns = 4;

// Every byte a resize moves, with the size.
struct Snapshot {
  int32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> planes;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(Qz_Image* doc) {
  Snapshot s{doc->width, doc->height, {}};
  for (Qz_Plane p : {doc->undoR, doc->undoG, doc->undoB, doc->r, doc->g, doc->b, doc->pictureAlpha, doc->shownAlpha})
    s.planes.push_back(p ? Plane(p, doc->width, doc->height) : std::vector<uint8_t>{});
  return s;
}

class PictureAlphaResizeTest : public ActionTest {
 protected:
  // The left columns clear, the rest opaque. The red of the background is
  // the alpha itself, so that wherever a step takes a pixel (resampled or
  // not, new canvas included) its alpha must equal its red; green and blue
  // tell the pixels apart.
  Qz_Image* ClearLeftPicture() {
    Qz_Image* doc = MakeDocument(kWidth, kHeight, 1);
    doc->pictureAlpha = Qz_AllocImageData(kWidth, kHeight, 8);
    doc->shownAlpha = Qz_AllocImageData(kWidth, kHeight, 8);
    EXPECT_TRUE(doc->pictureAlpha && doc->shownAlpha);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint8_t alpha = x < kClearColumns ? 0 : 255;
        doc->pictureAlpha[y][x] = alpha;
        doc->undoR[y][x] = alpha;
        doc->undoG[y][x] = uint8_t(20 * x);
        doc->undoB[y][x] = uint8_t(30 * y);
      }
    Qz_FullProcessImage(doc);
    return doc;
  }
};

void Undoably(Qz_Image* doc, uint32_t id, uint32_t value, uint32_t id2 = 0, uint32_t value2 = 0, uint32_t id3 = 0,
              uint32_t value3 = 0) {
  Qz_Object* action = Qz_CreateObject("TransformAction", id, value, id2, value2, id3, value3, TAG_DONE);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(Qz_AddImageAction(doc, action, 0), 1u);
  ASSERT_EQ(Qz_DoMethod(action, kActionApply), 1u);
}

// A committed crop (or enlargement) to the box at (x, y), as the crop tool
// and the add-space requester make it.
void Crop(Qz_Image* doc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t fill) {
  Qz_Object* crop = Qz_CreateObject("CropAction", kCropActionSetFill, fill, kActionSetQualifier, 1u, TAG_DONE);
  ASSERT_NE(crop, nullptr);
  const std::pair<int32_t, int32_t> corners[] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
  for (auto [cx, cy] : corners)
    Qz_DoMethod(crop, kActionStartPoints, kActionSetX, uint32_t(cx), kActionSetY, uint32_t(cy), TAG_DONE);
  ASSERT_EQ(Qz_AddImageAction(doc, crop, 0), 1u);
  ASSERT_EQ(Qz_DoMethod(crop, kActionApply), 1u);
}

// The shear has no step of its own: an empty transform step keeps the undo
// copy that takes it back.
void Shear(Qz_Image* doc, int32_t sx, int32_t sy) {
  Qz_Object* action = Qz_CreateObject("TransformAction");
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(Qz_AddImageAction(doc, action, 0), 1u);
  ASSERT_EQ(Qz_DoMethod(action, kActionApply), 1u);
  ASSERT_EQ(Qz__ShearImage(doc, sx, sy), 1u);
}

TEST_F(PictureAlphaResizeTest, EveryResizeMovesTheAlphaWithThePixelsAndOneUndoGivesItBack) {
  struct Case {
    const char* name;
    std::function<void(Qz_Image*)> step;
    int32_t width, height;  // 0: not checked
    bool redoes = true;     // the shear, having no step of its own, is not redone
  };
  const uint32_t kNoProgress = kQzScaleNoProgress;
  const Case cases[] = {
      {"scale twice", [&](Qz_Image* d) { Undoably(d, kTransformActionSetWidth, 18, kTransformActionSetHeight, 12,
                                                  kTransformActionSetFlags, kNoProgress); }, 18, 12},
      {"scale smoothly to 13 x 5", [&](Qz_Image* d) {
         Undoably(d, kTransformActionSetWidth, 13, kTransformActionSetHeight, 5, kTransformActionSetFlags,
                  kNoProgress | kQzScaleSmooth); }, 13, 5},
      {"scale smoothly to half", [&](Qz_Image* d) {
         Undoably(d, kTransformActionSetWidth, 4, kTransformActionSetHeight, 3, kTransformActionSetFlags,
                  kNoProgress | kQzScaleSmooth); }, 4, 3},
      {"shear across", [](Qz_Image* d) { Shear(d, 5, 0); }, 14, 6, false},
      {"shear both ways back", [](Qz_Image* d) { Shear(d, -3, -4); }, 12, 10, false},
      {"crop", [](Qz_Image* d) { Crop(d, 2, 1, 5, 4, 0); }, 5, 4},
      {"more canvas, no fill", [](Qz_Image* d) { Crop(d, -2, -1, 13, 9, 0); }, 13, 9},
      {"more canvas in white", [](Qz_Image* d) { Crop(d, -2, -1, 13, 9, 0xFFFFFF); }, 13, 9},
      {"turn a quarter", [](Qz_Image* d) { Undoably(d, kActionSetAngle, 90); }, 6, 9},
      {"turn 30 degrees smoothly", [](Qz_Image* d) {
         Undoably(d, kActionSetAngle, 30, kTransformActionSetFlags, kQzRotateSupersample); }, 0, 0},
      {"flip", [](Qz_Image* d) { Undoably(d, kTransformActionSetFlags, kQzFlipHorizontally | kQzFlipLayers); },
       kWidth, kHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* doc = ClearLeftPicture();
    const Snapshot before = Take(doc);
    c.step(doc);
    if (c.width) {
      ASSERT_EQ(doc->width, c.width);
      ASSERT_EQ(doc->height, c.height);
    }
    if (!doc->pictureAlpha || !doc->shownAlpha) {
      ADD_FAILURE() << "the picture lost its alpha";
      DisposeDocument(doc);
      continue;
    }
    Qz_FullProcessImage(doc);
    int32_t clear = 0, opaque = 0;
    for (int32_t y = 0; y < doc->height; ++y)
      for (int32_t x = 0; x < doc->width; ++x) {
        ASSERT_EQ(doc->pictureAlpha[y][x], doc->undoR[y][x]) << "alpha and pixel apart at " << x << "," << y;
        ASSERT_EQ(doc->shownAlpha[y][x], doc->pictureAlpha[y][x]) << "shown at " << x << "," << y;
        clear += doc->pictureAlpha[y][x] == 0;
        opaque += doc->pictureAlpha[y][x] == 255;
      }
    EXPECT_GT(clear, 0);
    EXPECT_GT(opaque, 0);
    const Snapshot after = Take(doc);
    ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
    EXPECT_EQ(Take(doc), before) << "one undo";
    if (c.redoes) {
      ASSERT_EQ(Qz_RedoImageAction(doc), 1u);
      Qz_FullProcessImage(doc);
      EXPECT_EQ(Take(doc), after) << "redo";
    }
    DisposeDocument(doc);
  }
}

// The undo history names a scale for the menu item that made it, and
// never "Shear", which is the empty step a shear keeps its undo copy in.
TEST_F(PictureAlphaResizeTest, AStepIsNamedForWhatTheUserChose) {
  const qztest::ProgramCatalogue catalogue;
  ASSERT_TRUE(catalogue.loaded());
  struct Case {
    const char* name;
    std::function<void(Qz_Image*)> step;
    const char* stepName;
  };
  const uint32_t kNoProgress = kQzScaleNoProgress;
  const Case cases[] = {
      {"Image > Scale > Double Size", [&](Qz_Image* d) { Undoably(d, kTransformActionSetWidth, 2 * kWidth,
                                        kTransformActionSetHeight, 2 * kHeight, kTransformActionSetFlags, kNoProgress); },
       "Double Size"},
      {"Image > Scale > Half Size (odd width rounds down)", [&](Qz_Image* d) {
         Undoably(d, kTransformActionSetWidth, kWidth / 2, kTransformActionSetHeight, kHeight / 2,
                  kTransformActionSetFlags, kNoProgress); }, "Half Size"},
      {"the scale requester", [&](Qz_Image* d) { Undoably(d, kTransformActionSetWidth, 13, kTransformActionSetHeight,
                                                        5, kTransformActionSetFlags, kNoProgress); }, "Scale"},
      {"a turn", [](Qz_Image* d) { Undoably(d, kActionSetAngle, 90); }, "Rotate"},
      {"a shear", [](Qz_Image* d) { Shear(d, 5, 0); }, "Shear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* doc = ClearLeftPicture();
    c.step(doc);
    auto* step = reinterpret_cast<Qz_Object*>(Qz_DoMethod(Qz_GetUndoList(doc), kLinkedListFirst));
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(step, kActionGetName)), c.stepName);
    ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
    ASSERT_EQ(Qz_RedoImageAction(doc), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(step, kActionGetName)), c.stepName) << "after a redo";
    DisposeDocument(doc);
  }
}

// New canvas around a picture with alpha is clear, or as opaque as the
// colour it is painted in; the old picture keeps its alpha where it lands.
TEST_F(PictureAlphaResizeTest, NewCanvasIsClearUnlessPaintedInAColour) {
  for (const uint32_t fill : {0u, 0xFFFFFFu}) {
    SCOPED_TRACE(fill);
    Qz_Image* doc = ClearLeftPicture();
    Crop(doc, -2, -1, 13, 9, fill);
    ASSERT_NE(doc->pictureAlpha, nullptr);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 13; ++x) {
        const bool old = x >= 2 && x < 2 + kWidth && y >= 1 && y < 1 + kHeight;
        const uint8_t expected = old ? (x - 2 < kClearColumns ? 0 : 255) : (fill ? 255 : 0);
        ASSERT_EQ(doc->pictureAlpha[y][x], expected) << x << "," << y;
      }
    DisposeDocument(doc);
  }
}

}  // namespace
