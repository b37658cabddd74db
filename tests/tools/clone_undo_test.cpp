// The clone tool's strokes on the undo list: random sequences of offset
// drags, tool changes, strokes, undos and redos over a picture painted
// through the clone mode. Each stroke is the newest step when it ends and
// undoing it takes back exactly what it painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/class_registration.h"
#include "image/qz_mode_protocol.h"
#include "media/qz_root_media.h"
#include "tools/tool_fixture.h"

namespace {

class CloneUndoTest : public qz::test::ToolFixture {
 protected:
  static void SetUpTestSuite() {
    for (auto group : {qz::app::ClassGroup::Modes, qz::app::ClassGroup::Media})
      ASSERT_GT(qz::app::initClasses(qz::app::classGroup(group), Qz_GetGlobalData()), 0u);
    Qz_InitCloneToolClass(Qz_GetGlobalData());
  }
  static void TearDownTestSuite() {
    Qz_CleanupCloneToolClass();
    for (auto group : {qz::app::ClassGroup::Media, qz::app::ClassGroup::Modes})
      qz::app::cleanupClasses(qz::app::classGroup(group));
  }
  void SetUp() override {
    ToolFixture::SetUp();
    Qz_ImageBase* base = Qz_GetImageBase();
    savedActive_ = base->activeImage;
    base->activeImage = doc_;
    base->undoLevels = 0;  // no step gives up its undo data
    for (int32_t y = 0; y < qz::test::kHeight; ++y)
      for (int32_t x = 0; x < qz::test::kWidth; ++x) {
        doc_->r[y][x] = doc_->undoR[y][x] = uint8_t(x * 6);
        doc_->g[y][x] = doc_->undoG[y][x] = uint8_t(y * 8);
        doc_->b[y][x] = doc_->undoB[y][x] = uint8_t((x * y) & 0xFF);
      }
    doc_->media = Qz_CreateObject("AirBrushMedia");
    ASSERT_NE(doc_->media, nullptr);
    Qz_DoMethod(doc_->media, kMediaSize, 5u);
    Qz_DoMethod(doc_->media, kMediaPressure, 200u);
    Qz_DoMethod(doc_->media, kMediaSetFreehand, 1u);
    drawTool_ = Qz_CreateObject("DrawTool");
    clone_ = Qz_CreateObject("CloneTool");
    ASSERT_TRUE(drawTool_ && clone_);
    ASSERT_EQ(base->defaultTool, drawTool_);
    // As a picture is opened: its layer is given Paint, a step of the list.
    Qz_DoMethod(&layer_->object, kQzImageSetLayerMode, "Paint");
    Qz_DoLayerDoesntNeedsFixing(layer_);
  }
  void TearDown() override {
    Qz_ImageBase* base = Qz_GetImageBase();
    base->currentTool = nullptr;
    tool_ = nullptr;
    Qz_DisposeObject(clone_);
    Qz_DisposeObject(drawTool_);
    Qz_Object* media = doc_->media;
    ToolFixture::TearDown();
    Qz_DisposeObject(media);
    base->activeImage = savedActive_;
    base->liveUpdate = 1;
    base->undoLevels = 1;
  }
  void Activate(Qz_Object* tool) {
    tool_ = tool;
    Qz_DoMethod(tool, kToolActivate);
  }
  std::vector<uint8_t> Shown() const {
    std::vector<uint8_t> bytes;
    for (Qz_Plane p : {doc_->r, doc_->g, doc_->b})
      for (int32_t y = 0; y < qz::test::kHeight; ++y) bytes.insert(bytes.end(), p[y], p[y] + qz::test::kWidth);
    return bytes;
  }
  void Stroke(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, x0, y0);
    Input(IDCMP_MOUSEMOVE, 0, int16_t((x0 + x1) / 2), int16_t((y0 + y1) / 2));
    Input(IDCMP_MOUSEMOVE, 0, x1, y1);
    Input(IDCMP_MOUSEBUTTONS, SELECTUP, x1, y1);
  }
  void OffsetDrag(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, x0, y0, IEQUALIFIER_CONTROL);
    Input(IDCMP_MOUSEMOVE, 0, x1, y1, IEQUALIFIER_CONTROL);
    Input(IDCMP_MOUSEBUTTONS, SELECTUP, x1, y1, IEQUALIFIER_CONTROL);
  }
  uint32_t RedoLength() { return uint32_t(Qz_DoMethod(Qz_GetRedoList(doc_), kLinkedListCount)); }

  Qz_Image* savedActive_ = nullptr;
  Qz_Object* drawTool_ = nullptr;
  Qz_Object* clone_ = nullptr;
};

// Random clone-tool sequences: after each stroke its action heads the undo
// list; one undo takes the picture back to what it showed before the stroke
// and one redo brings the stroke's picture back; undoing everything gives
// the picture as it was opened.
TEST_F(CloneUndoTest, EveryCloneStrokeIsOneStepThatUndoesExactly) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const std::vector<uint8_t> opened = Shown();
    // Painted a little before the clone tool is chosen and the first offset
    // set with a drag, which shows the clone at once.
    Activate(drawTool_);
    Stroke(2, 2, 9, 4);
    Activate(clone_);
    Qz_GetImageBase()->liveUpdate = 1;
    OffsetDrag(20, 15, 26, 20);
    std::string log = " stroke clone-tool drag(live)";
    for (int op = 0; op < 60; ++op) {
      const int what = int(random() % 9);
      const auto at = [&](int32_t side) { return int16_t(random() % uint32_t(side)); };
      if (what == 0) {
        Qz_GetImageBase()->liveUpdate = int32_t(random() % 2);
        log += Qz_GetImageBase()->liveUpdate ? " drag(live)" : " drag";
        OffsetDrag(at(qz::test::kWidth), at(qz::test::kHeight), at(qz::test::kWidth), at(qz::test::kHeight));
        continue;
      }
      if (what == 1) {
        const bool clone = random() % 2;
        log += clone ? " clone-tool" : " draw-tool";
        Activate(clone ? clone_ : drawTool_);
        continue;
      }
      if (what == 2) {
        if (random() % 2) {
          log += " colour";
          Qz_DoMethod(&layer_->object, kQzImageSetColour, uint32_t(random() & 0xFFFFFF));
        } else {
          // Another mode chosen hands over to the freehand tool; the clone tool chooses Clone again.
          log += " paint-mode";
          Qz_DoMethod(&layer_->object, kQzImageSetLayerMode, "Paint");
        }
        continue;
      }
      if (what == 3) {
        log += " undo";
        Qz_UndoImageAction(doc_);
        continue;
      }
      if (what == 4) {
        log += " redo";
        Qz_RedoImageAction(doc_);
        continue;
      }
      log += " stroke";
      const std::vector<uint8_t> before = Shown();
      const uint32_t length = ListLength();
      Stroke(at(qz::test::kWidth), at(qz::test::kHeight), at(qz::test::kWidth), at(qz::test::kHeight));
      Qz_Object* stroke = Newest();
      ASSERT_EQ(qz::undo::classIdOf(stroke), kRootActionClassId) << log;
      ASSERT_GT(ListLength(), length) << log;
      const std::vector<uint8_t> after = Shown();
      ASSERT_EQ(Qz_UndoImageAction(doc_), 1u) << log;
      ASSERT_EQ(Shown(), before) << "the stroke undone:" << log;
      ASSERT_EQ(Qz_DoMethod(Qz_GetRedoList(doc_), kLinkedListFirst), qz::toWord(stroke)) << log;
      ASSERT_EQ(Qz_RedoImageAction(doc_), 1u) << log;
      ASSERT_EQ(Shown(), after) << "the stroke redone:" << log;
      ASSERT_EQ(Newest(), stroke) << log;
    }
    while (Qz_UndoImageAction(doc_)) {}
    EXPECT_EQ(Shown(), opened) << "everything undone:" << log;
    if (HasFailure()) return;
    Qz_DiscardImageActions(doc_, 1);
  }
}

// How many bytes of two pictures differ.
size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
  return n;
}

// The names of the undo list's steps, oldest first.
std::string StepNames(Qz_Object* list) {
  std::string names;
  for (Qz_Object* e = qz::undo::listFirst(list); e; e = qz::undo::listOlder(list, e)) {
    const char* name = reinterpret_cast<const char*>(Qz_DoMethod(e, kActionGetName));
    names = std::string(name && *name ? name : "stroke") + (names.empty() ? "" : ", ") + names;
  }
  return names;
}

// Work painted and not fixed, with the Paint mode or through an earlier
// source, keeps every pixel while the clone tool is chosen and a source is
// set (live, at the release or typed), also on a layer over another, where a mode
// chosen is rendered at once; the stroke after it copies the picture from
// the new source, and undoing every step and redoing them gives back
// exactly what showed before and after.
TEST_F(CloneUndoTest, SettingTheSourceChangesNoWorkAlreadyPainted) {
  enum class Source { LiveDrag, DragSetAtRelease, Typed };
  const struct {
    const char* name;
    Source source;
    bool earlierSource;  // clone strokes painted through an earlier source
    bool overALayer;     // on a new paint layer over the first, where a mode chosen is rendered at once
  } cases[] = {
      {"paint, live", Source::LiveDrag, false, false},
      {"paint, at the release", Source::DragSetAtRelease, false, false},
      {"paint, typed", Source::Typed, false, false},
      {"earlier source, live", Source::LiveDrag, true, false},
      {"earlier source, at the release", Source::DragSetAtRelease, true, false},
      {"earlier source, typed", Source::Typed, true, false},
      {"paint over a layer, live", Source::LiveDrag, false, true},
      {"earlier source over a layer, live", Source::LiveDrag, true, true},
  };
  constexpr int32_t kDx = -9, kDy = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.overALayer && doc_->activeLayer == layer_) {
      auto* top = reinterpret_cast<Qz_Image*>(
          Qz_DoMethod(&doc_->object, kQzImageMakeLayer, kQzPaintLayer, qz::test::kWidth, qz::test::kHeight, 8));
      ASSERT_NE(top, nullptr);
      Qz_DoMethod(&doc_->object, kQzImageMakeActive, top);
      Qz_DoMethod(&top->object, kQzImageSetLayerMode, "Paint");
      Qz_DoLayerDoesntNeedsFixing(top);
      Qz_DiscardImageActions(doc_, 1);
    }
    Qz_Image* painting = doc_->activeLayer;
    Qz_DoMethod(doc_->media, kMediaPressure, 255u);
    const std::vector<uint8_t> opened = Shown();
    Activate(drawTool_);
    Stroke(2, 3, 30, 5);
    if (c.earlierSource) {
      Activate(clone_);
      OffsetDrag(10, 20, 14, 10);
      Stroke(4, 12, 34, 14);
    }
    const std::vector<uint8_t> painted = Shown();
    Activate(clone_);
    EXPECT_EQ(Differing(Shown(), painted), 0u) << "choosing the clone tool changed the picture";
    if (c.source == Source::Typed) {
      // As the tool's fields pass on what is typed into them.
      Qz_DoMethod(clone_, kQzCloneSetX, uint32_t(kDx));
      Qz_DoMethod(clone_, kQzCloneSetY, uint32_t(kDy));
    } else {
      Qz_GetImageBase()->liveUpdate = c.source == Source::LiveDrag ? 1 : 0;
      OffsetDrag(20, 6, 20 + kDx, 6 + kDy);
    }
    EXPECT_EQ(Differing(Shown(), painted), 0u) << "setting the source changed the picture: " << StepNames(Qz_GetUndoList(doc_));
    Stroke(6, 22, 34, 22);
    const std::vector<uint8_t> cloned = Shown();
    // Where the brush covered fully, the picture shows its own pixel from the source.
    int covered = 0;
    for (int32_t y = 0; y < qz::test::kHeight; ++y)
      for (int32_t x = 0; x < qz::test::kWidth; ++x) {
        if (painting->grey[y][x] != 255) continue;
        const int32_t sx = std::clamp(x - kDx, 0, qz::test::kWidth - 1), sy = std::clamp(y - kDy, 0, qz::test::kHeight - 1);
        const size_t at = size_t(y) * qz::test::kWidth + size_t(x), from = size_t(sy) * qz::test::kWidth + size_t(sx);
        for (size_t plane = 0; plane < 3; ++plane) {
          const size_t n = size_t(qz::test::kWidth) * qz::test::kHeight;
          ASSERT_EQ(cloned[plane * n + at], painted[plane * n + from]) << "at " << x << "," << y;
        }
        ++covered;
      }
    EXPECT_GT(covered, 20) << "the clone stroke covers nothing fully";
    const std::string steps = StepNames(Qz_GetUndoList(doc_));
    uint32_t undone = 0;
    while (Qz_UndoImageAction(doc_)) ++undone;
    EXPECT_EQ(Differing(Shown(), opened), 0u) << "everything undone: " << steps;
    for (uint32_t i = 0; i < undone; ++i) Qz_RedoImageAction(doc_);
    // A stroke on a layer over another is redone with edges of its own,
    // clone tool or not: only a picture painted on one layer is compared.
    if (!c.overALayer) {
      EXPECT_EQ(Differing(Shown(), cloned), 0u) << "everything redone: " << steps;
    }
    while (Qz_UndoImageAction(doc_)) {}
    Qz_DiscardImageActions(doc_, 1);
    Qz_DoMethod(doc_->media, kMediaPressure, 200u);
    if (HasFailure()) return;
  }
}

}  // namespace
