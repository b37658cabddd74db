// Change marking: span growth (column 0 included), suspension, the notices
// with their exact values, and the needs-fixing bookkeeping.
#include <gtest/gtest.h>

#include "image_fixture.h"

namespace {

using qztest::ImageTest;
using qztest::NoticeRecorder;

// Each case builds a fresh 10-column, 6-row layer and applies its marks through Qz_ModifiedLayer.
// It then reads one row's span. An untouched row reads least 9 (the last column) and greatest
// kQzSpanUnchanged. A mark in column 0 leaves greatest at 0, so column 0 must read as changed.
TEST_F(ImageTest, SpansGrowAsMarked) {
  struct Mark {
    int32_t x0, y0, x1, y1;
  };
  struct Case {
    const char* name;
    std::vector<Mark> marks;
    int32_t row, least, greatest;
  };
  // Worked clamps: {-5,1,3,3} covers rows 1..3, so row 2 spans 0..3. {7,2,40,2} stops at column 9.
  // {4,-9,4,99} reaches row 5 as 4..4. In "two marks merge", row 2 takes min(2,6)=2 and
  // max(3,8)=8. A rectangle with x0 > x1 counts as empty.
  const Case cases[] = {
      {"untouched row", {}, 2, 9, kQzSpanUnchanged},
      {"column 0 only", {{0, 2, 0, 2}}, 2, 0, 0},
      {"left of the layer clamps to 0", {{-5, 1, 3, 3}}, 2, 0, 3},
      {"right of the layer clamps to the last column", {{7, 2, 40, 2}}, 2, 7, 9},
      {"two marks merge", {{2, 2, 3, 2}, {6, 0, 8, 4}}, 2, 2, 8},
      {"rows above and below clamp", {{4, -9, 4, 99}}, 5, 4, 4},
      {"wholly outside changes nothing", {{10, 0, 12, 5}, {-4, 0, -1, 5}, {0, -3, 9, -1}}, 0, 9,
       kQzSpanUnchanged},
      {"inverted rectangle changes nothing", {{5, 2, 4, 2}}, 2, 9, kQzSpanUnchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layer per case keeps one case's marks out of the next case's spans.
    Qz_Image* layer = Make(kQzPaintLayer, 10, 6, 8);
    for (const Mark& m : c.marks) Qz_ModifiedLayer(layer, m.x0, m.y0, m.x1, m.y1);
    EXPECT_EQ(layer->spanLeast[c.row], c.least);
    EXPECT_EQ(layer->spanGreatest[c.row], c.greatest);
    Dispose(layer);
  }
}

// Notices arrive in call order. The rectangle of the first call is clamped to the layer: columns
// -3..4 become 0..4, and rows 2..20 become 2..5. The whole-layer and format calls both report 0,0
// to 9,5.
TEST_F(ImageTest, NoticesCarryKindImageAndRectangle) {
  Qz_Image* layer = Make(kQzPaintLayer, 10, 6, 8);
  NoticeRecorder recorder(layer);
  Qz_ModifiedImageData(layer, -3, 2, 4, 20);
  Qz_ModifiedAllImageData(layer);
  Qz_ModifiedImageFormat(layer);
  ASSERT_EQ(recorder.notices.size(), 3u);
  struct Expected {
    uint32_t kind;
    int32_t x0, y0, x1, y1;
  };
  const Expected expected[] = {{kQzChangeRect, 0, 2, 4, 5},
                               {kQzChangeAll, 0, 0, 9, 5},
                               {kQzChangeFormat, 0, 0, 9, 5}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const qztest::Notice& n = recorder.notices[i];
    EXPECT_EQ(n.kind, expected[i].kind);
    EXPECT_EQ(n.image, layer);
    EXPECT_EQ(n.x0, expected[i].x0);
    EXPECT_EQ(n.y0, expected[i].y0);
    EXPECT_EQ(n.x1, expected[i].x1);
    EXPECT_EQ(n.y1, expected[i].y1);
  }
  // Row 0 lies outside the first rectangle (rows 2..5), so its greatest of 9 comes from the later
  // whole-layer calls.
  EXPECT_EQ(layer->spanGreatest[0], 9) << "marking everything widens every row";
}

// While notifySuspend is set, none of the three calls sends a notice or grows a span, even for row
// 1, which lies inside 0..3. After clearing it, a single-pixel mark at column 0 does both.
TEST_F(ImageTest, SuspendedImagesSendNothingAndKeepTheirSpans) {
  Qz_Image* layer = Make(kQzPaintLayer, 10, 6, 8);
  NoticeRecorder recorder(layer);
  layer->notifySuspend = 1;
  Qz_ModifiedImageData(layer, 0, 0, 3, 3);
  Qz_ModifiedAllImageData(layer);
  Qz_ModifiedImageFormat(layer);
  EXPECT_TRUE(recorder.notices.empty());
  EXPECT_EQ(layer->spanGreatest[1], kQzSpanUnchanged);
  layer->notifySuspend = 0;
  Qz_ModifiedImageData(layer, 0, 1, 0, 1);
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(layer->spanGreatest[1], 0) << "a change in column 0 is a change";

  // A document's notice leaves its spans alone (they describe layers).
  Qz_Image* document = Make(kQzDocument, 10, 6, 24);
  // Row 1 is inside this rectangle, so a still-unchanged span shows the document skipped span
  // growth rather than clamping the mark away.
  Qz_ModifiedImageData(document, 1, 1, 2, 2);
  EXPECT_EQ(document->spanGreatest[1], kQzSpanUnchanged);
}

// The document holds two stacked layers; single holds just one. The cases share base->autoRedo and
// run in order. A layer that waits bumps its needsFixing count. A layer rendered at once returns 1
// and leaves the count at 0.
TEST_F(ImageTest, NeedsFixing) {
  Qz_Image* document = Make(kQzDocument, 4, 4, 24);
  Qz_Image* bottom = Make(kQzPaintLayer, 4, 4, 8);
  Qz_Image* top = Make(kQzPaintLayer, 4, 4, 8);
  Qz_DoMethod(&document->object, kQzImageAddLayer, bottom);
  Qz_DoMethod(&document->object, kQzImageAddLayer, top);
  Qz_Image* single = Make(kQzDocument, 4, 4, 24);
  Qz_Image* only = Make(kQzPaintLayer, 4, 4, 8);
  Qz_DoMethod(&single->object, kQzImageAddLayer, only);
  Qz_ImageBase* base = Qz_GetImageBase();
  struct Case {
    const char* name;
    Qz_Image* layer;
    int32_t autoRedo, expected;
  };
  // A stroke fixes a picture's only layer, and no layer beside another.
  const Case cases[] = {{"a picture's only layer waits", only, 0, 0},
                        {"a layer with one above re-renders", bottom, 0, 1},
                        {"a layer with one below re-renders", top, 0, 1},
                        {"auto-redo re-renders every layer", only, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base->autoRedo = c.autoRedo;
    // Read before the call because needsFixing accumulates on the layer, so "waits" must show a
    // growth of exactly one.
    const int32_t before = c.layer->needsFixing.load();
    EXPECT_EQ(Qz_LayerNeedsFixing(c.layer), c.expected);
    // Rendered at once, the choice is in force: nothing waits for a fix.
    EXPECT_EQ(c.layer->needsFixing.load(), c.expected == 1 ? 0 : before + 1);
  }
  // autoRedo lives in the shared image base, so it is reset before other tests run.
  base->autoRedo = 0;
  // A null layer returns 0.
  EXPECT_EQ(Qz_LayerNeedsFixing(nullptr), 0);
}

// One captured call of the redrawImageView hook.
struct RedrawCall {
  Qz_Object* view;
  int32_t x0, y0, x1, y1;
};
// Global, because the hook is a plain function taking no context pointer; it is cleared before
// each use.
std::vector<RedrawCall> gRedraws;
void RecordRedraw(Qz_Object* view, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  gRedraws.push_back({view, x0, y0, x1, y1});
}

// Worked offsets: inside sits at layerX 2 within imageLayer, and imageLayer sits at (5,1). Its
// (0,0)-(1,1) therefore reaches the view as (7,1)-(8,2). The 8x8 imageLayer covers 5..12 by 1..8.
// The document rectangle -4..50 by -4..3 clamps to 0..19 by 0..3.
TEST_F(ImageTest, RedrawsReachTheDocumentsViewAtTheLayersPlace) {
  Qz_Image* document = Make(kQzDocument, 20, 10, 24);
  Qz_Image* imageLayer = Make(kQzImageLayer, 8, 8, 24);
  Qz_Image* inside = Make(kQzPaintLayer, 8, 8, 8);
  Qz_DoMethod(&document->object, kQzImageAddLayer, imageLayer);
  Qz_DoMethod(&imageLayer->object, kQzImageAddLayer, inside);
  imageLayer->placement.layerX = 5;
  imageLayer->placement.layerY = 1;
  inside->placement.layerX = 2;
  Qz_Object* view = &document->object;  // any object stands for the view here
  document->view = view;
  auto* hooks = Qz_GetImageHooks();
  // The hook is restored before any assertion runs, so a failing ASSERT cannot leave RecordRedraw
  // installed for later tests.
  const auto saved = hooks->redrawImageView;
  hooks->redrawImageView = RecordRedraw;
  gRedraws.clear();

  Qz_RedrawLayer(inside, 0, 0, 1, 1);
  Qz_FullRedrawLayer(imageLayer);
  Qz_RedrawImage(document, -4, -4, 50, 3);
  // Column 30 is past the document's last column (19), so no call is recorded.
  Qz_RedrawImage(document, 30, 0, 40, 3);  // outside: nothing
  // With no view set, even a full redraw records nothing.
  document->view = nullptr;
  Qz_FullRedrawImage(document);  // no view: nothing
  hooks->redrawImageView = saved;

  ASSERT_EQ(gRedraws.size(), 3u);
  const RedrawCall expected[] = {{view, 7, 1, 8, 2}, {view, 5, 1, 12, 8}, {view, 0, 0, 19, 3}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gRedraws[i].view, expected[i].view);
    EXPECT_EQ(gRedraws[i].x0, expected[i].x0);
    EXPECT_EQ(gRedraws[i].y0, expected[i].y0);
    EXPECT_EQ(gRedraws[i].x1, expected[i].x1);
    EXPECT_EQ(gRedraws[i].y1, expected[i].y1);
  }
}

}  // namespace
