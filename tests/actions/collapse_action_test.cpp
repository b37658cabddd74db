// CollapseAction: the changed spans of the layers baked into the background
// with exactly the overwritten bytes kept, the layers' spans reset by a
// fix, and an undo that puts the background back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "actions/action_internal.h"
#include "image/image_shell.h"
#include "image/interruptible_pass.h"
#include "objects/qz_notify.h"
#include "tests/actions/action_fixture.h"

namespace {

using qztest::ActionTest;
using qztest::Plane;

class CollapseActionTest : public ActionTest {
 protected:
  // Composite and background told apart in every byte.
  void Paint(Qz_Image* doc) {
    for (int32_t y = 0; y < doc->height; ++y)
      for (int32_t x = 0; x < doc->width; ++x) {
        doc->r[y][x] = uint8_t(100 + x), doc->g[y][x] = uint8_t(120 + y), doc->b[y][x] = uint8_t(140 + x + y);
        doc->undoR[y][x] = uint8_t(x), doc->undoG[y][x] = uint8_t(y), doc->undoB[y][x] = uint8_t(x * y);
      }
  }
  Qz_Object* Collapse(Qz_Image* doc, uint32_t qualifier) {
    Qz_Object* action = Qz_CreateObject("CollapseAction", kActionSetQualifier, qualifier);
    EXPECT_NE(action, nullptr);
    Qz_DoMethod(action, kActionSetLayer, Layer(doc, 0));
    Qz_DoMethod(action, kActionSetImage, doc);
    EXPECT_EQ(Qz_DoMethod(action, kActionApply), 1u);
    EXPECT_EQ(Qz_AddImageAction(doc, action, 0), 1u);
    return action;
  }
  static uint64_t Saved(Qz_Object* action) {
    return Qz_DoMethod(action, kActionTotalSize) - Qz_DoMethod(action, kActionBaseSize);
  }
};

TEST_F(CollapseActionTest, AThreeByTwoSpanIsBakedAndUndoneExactly) {
  Qz_Image* doc = MakeDocument(10, 8, 1);
  Qz_Image* layer = Layer(doc, 0);
  Paint(doc);
  for (int32_t y = 0; y < 8; ++y) layer->spanLeast[y] = 9, layer->spanGreatest[y] = kQzSpanUnchanged;
  for (int32_t y : {2, 3}) layer->spanLeast[y] = 4, layer->spanGreatest[y] = 6;
  const auto before = std::vector{Plane(doc->undoR, 10, 8), Plane(doc->undoG, 10, 8), Plane(doc->undoB, 10, 8)};
  Qz_Object* collapse = Collapse(doc, 1);
  EXPECT_EQ(Saved(collapse), 18u);  // 3 x 2 pixels, three planes
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool inSpan = (y == 2 || y == 3) && x >= 4 && x <= 6;
      ASSERT_EQ(doc->undoR[y][x], inSpan ? doc->r[y][x] : uint8_t(x)) << x << "," << y;
      ASSERT_EQ(doc->undoB[y][x], inSpan ? doc->b[y][x] : uint8_t(x * y));
    }
  EXPECT_EQ(Qz_DoMethod(collapse, kActionGetUndoable), 1u);
  ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
  EXPECT_EQ(Plane(doc->undoR, 10, 8), before[0]);
  EXPECT_EQ(Plane(doc->undoG, 10, 8), before[1]);
  EXPECT_EQ(Plane(doc->undoB, 10, 8), before[2]);
}

// Over a picture's clear ground a fix bakes in how far the layers cover
// it, as they showed (fully or in part), so the paint does not vanish with
// the cleared layers; a half-covering paint keeps its own colour, not the
// colour it showed blended over the clear ground; where nothing lies the
// ground stays clear, and the undo gives colours and alpha back exactly.
TEST_F(CollapseActionTest, PaintOverAClearGroundKeepsItsCoverThroughTheFixAndTheUndo) {
  Qz_Image* doc = MakeDocument(10, 8, 1);
  Qz_Image* layer = Layer(doc, 0);
  Paint(doc);
  doc->pictureAlpha = Qz_AllocImageData(10, 8, 8);
  doc->shownAlpha = Qz_AllocImageData(10, 8, 8);
  ASSERT_TRUE(doc->pictureAlpha && doc->shownAlpha);
  auto ground = [](int32_t x) { return uint8_t(x == 9 ? 255 : 0); };  // clear but for the last column
  auto cover = [](int32_t x, int32_t y) { return uint8_t((y == 2 || y == 3) && x >= 4 && x <= 6 ? (x == 5 ? 128 : 255) : 0); };
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      doc->pictureAlpha[y][x] = ground(x);
      doc->shownAlpha[y][x] = std::max(ground(x), cover(x, y));
    }
  // The half-covering paint (200, 100, 50) as it composites over the ground.
  const uint8_t paint[3] = {200, 100, 50};
  const Qz_Plane composite[3] = {doc->r, doc->g, doc->b}, background[3] = {doc->undoR, doc->undoG, doc->undoB};
  for (int32_t y : {2, 3})
    for (int c = 0; c < 3; ++c) composite[c][y][5] = uint8_t((paint[c] * 128 + background[c][y][5] * 127) / 255);
  for (int32_t y = 0; y < 8; ++y) layer->spanLeast[y] = 9, layer->spanGreatest[y] = kQzSpanUnchanged;
  for (int32_t y : {2, 3}) layer->spanLeast[y] = 4, layer->spanGreatest[y] = 6;
  const auto before = std::vector{Plane(doc->pictureAlpha, 10, 8), Plane(doc->undoR, 10, 8), Plane(doc->undoG, 10, 8),
                                  Plane(doc->undoB, 10, 8)};
  Qz_Object* collapse = Collapse(doc, 1);
  EXPECT_EQ(Saved(collapse), 24u);  // 3 x 2 pixels, three planes and the alpha
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      ASSERT_EQ(doc->pictureAlpha[y][x], std::max(ground(x), cover(x, y))) << x << "," << y;
      if (cover(x, y) == 255) {
        ASSERT_EQ(doc->undoR[y][x], doc->r[y][x]) << x << "," << y;
      }
    }
  for (int32_t y : {2, 3})
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(background[c][y][5], paint[c], 2) << "channel " << c << ", row " << y;
  ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
  EXPECT_EQ(Plane(doc->pictureAlpha, 10, 8), before[0]);
  EXPECT_EQ(Plane(doc->undoR, 10, 8), before[1]);
  EXPECT_EQ(Plane(doc->undoG, 10, 8), before[2]);
  EXPECT_EQ(Plane(doc->undoB, 10, 8), before[3]);
}

TEST_F(CollapseActionTest, NothingChangedSavesNothingAndStaysUndoable) {
  Qz_Image* doc = MakeDocument(10, 8, 1);
  Paint(doc);
  Qz_Image* layer = Layer(doc, 0);
  for (int32_t y = 0; y < 8; ++y) layer->spanLeast[y] = 9, layer->spanGreatest[y] = kQzSpanUnchanged;
  const auto background = Plane(doc->undoR, 10, 8);
  Qz_Object* collapse = Collapse(doc, 1);
  EXPECT_EQ(Saved(collapse), 0u);
  EXPECT_EQ(Qz_DoMethod(collapse, kActionGetUndoable), 1u);
  EXPECT_EQ(Plane(doc->undoR, 10, 8), background);
  // Dropped data makes a collapse with saved bytes no longer undoable.
  for (int32_t y = 0; y < 8; ++y) layer->spanLeast[y] = 9, layer->spanGreatest[y] = kQzSpanUnchanged;
  layer->spanLeast[0] = 0, layer->spanGreatest[0] = 9;
  Qz_Object* second = Collapse(doc, 2);
  EXPECT_EQ(Saved(second), 30u);
  EXPECT_EQ(Qz_DoMethod(second, kActionDropUndoData), 30u + 8 * 8);
  EXPECT_EQ(Qz_DoMethod(second, kActionGetUndoable), 0u);
}

TEST_F(CollapseActionTest, AnImageLayerTakesItsPaintIntoItsMaskAndGivesItBack) {
  Qz_Image* doc = MakeDocument(8, 6, 1);
  auto* picture = reinterpret_cast<Qz_Image*>(Qz_DoMethod(&doc->object, kQzImageMakeLayer, kQzImageLayer, 8, 6, 24));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->inner, nullptr);
  Qz_Image* paint = picture->activeLayer;
  ASSERT_NE(paint, nullptr);
  for (int32_t y = 0; y < 6; ++y) {
    std::fill(picture->inner->grey[y], picture->inner->grey[y] + 8, uint8_t(50));
    std::fill(paint->grey[y], paint->grey[y] + 8, uint8_t(0));
    paint->spanLeast[y] = 7, paint->spanGreatest[y] = kQzSpanUnchanged;
  }
  for (int32_t x = 2; x <= 4; ++x) paint->grey[1][x] = 100;
  paint->spanLeast[1] = 2, paint->spanGreatest[1] = 4;
  const auto mask = Plane(picture->inner->grey, 8, 6);
  Qz_Object* collapse = Qz_CreateObject("CollapseAction", kActionSetQualifier, 2u);
  Qz_DoMethod(collapse, kActionSetLayer, picture);
  Qz_DoMethod(collapse, kActionSetImage, doc);
  ASSERT_EQ(Qz_DoMethod(collapse, kActionApply), 1u);
  ASSERT_EQ(Qz_AddImageAction(doc, collapse, 0), 1u);
  EXPECT_EQ(Saved(collapse), 3u * 4);  // three pixels: R, G, B and the mask
  EXPECT_EQ(picture->inner->grey[1][3], 50 + 100 * 205 / 255);
  EXPECT_EQ(picture->inner->grey[2][3], 50);
  ASSERT_EQ(Qz_UndoImageAction(doc), 1u);
  EXPECT_EQ(Plane(picture->inner->grey, 8, 6), mask);
}

// Holds the first re-render to report a strip inside it until opened; later
// ones (the collapse re-renders the layer it fixed) go on.
struct StripGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, open = false;
};

void HoldStrip(QzWord user, Qz_Object*, uint32_t, const QzWord*) {
  auto* gate = reinterpret_cast<StripGate*>(user);
  std::unique_lock<std::mutex> hold(gate->mutex);
  if (gate->entered) return;
  gate->entered = true;
  gate->changed.notify_all();
  gate->changed.wait(hold, [gate] { return gate->open; });
}

// The collapse rewrites the document's planes under its read lock, which a
// re-render's strips share: it waits until the re-render has ended, however
// long that runs, rather than going ahead beside it after a while.
TEST_F(CollapseActionTest, WaitsUntilARerenderUnderWayHasEnded) {
  Qz_Image* doc = MakeDocument(8, 6, 1);
  Paint(doc);
  Layer(doc, 0)->grey[1][2] = 200;
  Qz_ModifiedImageData(Layer(doc, 0), 2, 1, 2, 1);
  StripGate gate;
  const QzWord note = Qz_AddCallBackNotify(&doc->object, kQzProgressStep, kNotifyAnyValue, HoldStrip,
                                           reinterpret_cast<QzWord>(&gate));
  std::thread rerender([doc] { Qz_DoMethod(&doc->object, kQzImageRerender); });
  {
    std::unique_lock<std::mutex> hold(gate.mutex);
    gate.changed.wait(hold, [&] { return gate.entered; });
  }
  ASSERT_EQ(doc->interruptible.load(), 1);
  Qz_Object* action = Qz_CreateObject("CollapseAction", kActionSetQualifier, 1u);
  ASSERT_NE(action, nullptr);
  Qz_DoMethod(action, kActionSetLayer, Layer(doc, 0));
  Qz_DoMethod(action, kActionSetImage, doc);
  std::atomic<bool> collapsed{false};
  std::thread collapse([&] {
    EXPECT_EQ(Qz_DoMethod(action, kActionApply), 1u);
    collapsed = true;
  });
  // Either the collapse waits for the pass, or it went ahead beside it.
  while (!collapsed.load() && qz::waitsForInterruptiblePass() == 0) std::this_thread::yield();
  const bool besideThePass = collapsed.load();
  {
    std::lock_guard<std::mutex> hold(gate.mutex);
    gate.open = true;
    gate.changed.notify_all();
  }
  rerender.join();
  collapse.join();
  EXPECT_FALSE(besideThePass);
  EXPECT_EQ(doc->interruptible.load(), 0);
  Qz_RemoveNotify(&doc->object, note);
  EXPECT_EQ(Qz_AddImageAction(doc, action, 0), 1u);
  EXPECT_GT(Saved(action), 0u);
}

}  // namespace
