// DrawTool and RootTool driven by scripted input over a document whose view
// maps window pixels one to one onto the picture: the stroke's action and
// its points, the media messages, tablet moves that the mouse repeats, the
// filled variant's cancel and apply, options shown and hidden in nesting,
// and the rubber band that a second drawing takes away.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "actions/action_internal.h"
#include "app/class_registration.h"
#include "gadgets/qz_input_event.h"
#include "gadgets/qz_widgets.h"
#include "image/qz_image.h"
#include "image/view_outline.h"
#include "media/qz_root_media.h"
#include "objects/qz_class_record.h"
#include "objects/qz_linked_list.h"
#include "objects/qz_root.h"
#include "platform/windows.h"
#include "raster/canvas.h"
#include "tools/qz_root_tool.h"
#include "tools/tool_fixture.h"

namespace {

// Short names for the fixture's picture size, used where a test presses just beyond the right
// edge.
constexpr int32_t kWidth = qz::test::kWidth, kHeight = qz::test::kHeight;

// ---- a media that records the stroke messages it gets ------------------------------

struct Message {
  // The stroke message's kind and mouse button; coords is filled only for line messages, so end
  // messages compare equal on kind and button alone.
  uint32_t kind, button;
  std::vector<int32_t> coords;
  bool operator==(const Message&) const = default;
};
// Every stroke message the recording media got, in order of arrival; DrawToolTest::SetUp clears it
// before each test.
std::vector<Message> gMessages;

// Takes only kMediaStrokeMessage: kind from word 0, button from word 3 and, for a line, the two
// end points from words 5 to 8. It answers 0 without passing the message on, so nothing is
// painted; every other method goes to the Root object below it.
QzWord RecorderDispatch(Qz_Object* self, uint32_t id, const QzWord* w) {
  if (id == kMediaStrokeMessage) {
    const uint32_t kind = uint32_t(w[0]);
    Message m{kind, uint32_t(w[3]), {}};
    if (kind == kStrokeLine)
      for (int i = 5; i < 9; ++i) m.coords.push_back(int32_t(w[i]));
    gMessages.push_back(m);
    return 0;
  }
  return Qz_DoMethodA(self->super, id, w);
}
// Builds the recorder over a Root object, which RecorderDispatch forwards to and DisposeRecorder
// disposes.
Qz_Object* NewRecorder(Qz_Class* c, const QzWord*) { return Qz_AllocObjectOver(c, "Root", nullptr); }
// The object below goes first, because its pointer lives in the memory freed next.
void DisposeRecorder(Qz_Object* o) {
  Qz_DisposeObject(o->super);
  Qz_FreeObjectMem(o);
}
// The recorder declares no methods of its own; RecorderDispatch decides by id.
const Qz_Method kNoMethods[] = {{0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};
// Registered in ToolEnvironment::SetUp and unregistered in its TearDown, so every test in the file
// can create "RecordingMedia".
Qz_Class gRecorderClass;

// The view stand-in: window pixels are picture pixels.
int IdentityGeometry(Qz_Object* view, Qz_Image** image, int32_t* w, int32_t* h, int32_t* x, int32_t* y) {
  auto* document = reinterpret_cast<Qz_Image*>(Qz_RootInstance(view)->userData);
  *image = document;
  *w = document->width, *h = document->height, *x = 0, *y = 0;
  return 1;
}

// Runs once for the whole test program. Classes are set up base first, then image, actions, tools
// and the recorder, and torn down in the opposite order.
class ToolEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    Qz_GlobalData* global = Qz_GetGlobalData();
    ASSERT_EQ(Qz_InitImageClass(global), 1u);
    ASSERT_GT(qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Actions), global), 0u);
    ASSERT_EQ(Qz_InitRootToolClass(global), 1u);
    ASSERT_EQ(Qz_InitDrawToolClass(global), 1u);
    const Qz_ClassSpec recorder = {"RecordingMedia", "", 0x7E200000, "Root", NewRecorder, DisposeRecorder,
                                   RecorderDispatch, kNoMethods, sizeof(Qz_Object), 0};
    ASSERT_EQ(Qz_RegisterClassRecord(&gRecorderClass, &recorder), 1u);
    // Kept so TearDown can put back the real geometry hook after the last test.
    savedGeometry_ = Qz_GetImageHooks()->viewGeometry;
    Qz_GetImageHooks()->viewGeometry = IdentityGeometry;
  }
  void TearDown() override {
    Qz_GetImageHooks()->viewGeometry = savedGeometry_;
    Qz_UnregisterClassRecord(&gRecorderClass);
    Qz_CleanupDrawToolClass();
    Qz_CleanupRootToolClass();
    qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Actions));
    Qz_CleanupImageClass();
    Qz_CleanupImageBase();
  }

 private:
  // The hook in place before SetUp replaced it.
  int (*savedGeometry_)(Qz_Object*, Qz_Image**, int32_t*, int32_t*, int32_t*, int32_t*) = nullptr;
};
// Registered during static initialisation, before any test runs; Google Test takes ownership of
// the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ToolEnvironment);

struct Point {
  int32_t x, y;
  bool operator==(const Point&) const = default;
};

// Each test gets a DrawTool in tool_ and a document whose media only records. Because gMessages is
// cleared before the fixture's own SetUp, messages sent while the document is built are dropped
// too.
class DrawToolTest : public qz::test::ToolFixture {
 protected:
  void SetUp() override {
    gMessages.clear();
    ToolFixture::SetUp();
    doc_->media = Qz_CreateObject("RecordingMedia");
    tool_ = Qz_CreateObject("DrawTool");
    ASSERT_NE(tool_, nullptr);
  }
  void TearDown() override {
    // Read before the fixture's TearDown, which may release the document that holds it; it is
    // disposed afterwards.
    Qz_Object* media = doc_->media;
    ToolFixture::TearDown();
    Qz_DisposeObject(media);
  }
  // A zeroed event carrying the class, code, position and any tablet data and pressure is sent to
  // tool_ with doc_. The tool's answer, such as kToolInputDone, is passed back.
  QzWord Input(uint32_t cls, uint32_t code, int16_t x, int16_t y, QzTabletData* tablet = nullptr,
               uint32_t pressure = 0) {
    Qz_InputEvent e{};
    e.cls = cls, e.code = code, e.mouseX = x, e.mouseY = y, e.tablet = tablet, e.pressure = pressure;
    return Qz_DoMethod(tool_, kToolInputMethod, doc_, &e);
  }
  QzWord Press(int16_t x, int16_t y, uint32_t code = SELECTDOWN) { return Input(IDCMP_MOUSEBUTTONS, code, x, y); }
  QzWord Move(int16_t x, int16_t y) { return Input(IDCMP_MOUSEMOVE, 0, x, y); }
  QzWord Release(int16_t x, int16_t y, uint32_t code = SELECTUP) { return Input(IDCMP_MOUSEBUTTONS, code, x, y); }
  // Walks the action's point list from listFirst with listOlder; an action without a list gives an
  // empty vector.
  static std::vector<Point> Points(Qz_Object* action) {
    std::vector<Point> out;
    auto* list = reinterpret_cast<Qz_Object*>(Qz_DoMethod(action, kActionGetPoints));
    for (Qz_Object* p = list ? qz::undo::listFirst(list) : nullptr; p; p = qz::undo::listOlder(list, p))
      out.push_back({int32_t(Qz_DoMethod(p, kActionGetX)), int32_t(Qz_DoMethod(p, kActionGetY))});
    return out;
  }

};

TEST_F(DrawToolTest, AMouseStrokeRecordsItsPointsAndEndsTheMediaStroke) {
  EXPECT_EQ(Press(10, 10), kToolInputDone);
  EXPECT_EQ(Move(12, 10), kToolInputDone);
  EXPECT_EQ(Move(14, 11), kToolInputDone);
  EXPECT_EQ(Release(14, 11), kToolInputDone);
  Qz_Object* action = Newest();
  ASSERT_EQ(qz::undo::classIdOf(action), kRootActionClassId);
  // A left-button stroke records qualifier 1; the right button in a later test records 2.
  EXPECT_EQ(Qz_DoMethod(action, kActionGetQualifier), 1u);
  EXPECT_EQ(Qz_DoMethod(action, kActionGetTool), qz::toWord(tool_));
  EXPECT_EQ(Qz_DoMethod(action, kActionGetFlags), uint32_t(kDrawFreehand));
  EXPECT_EQ(qz::undo::layerOf(action), layer_);
  // The press is repeated as the first move, so the first segment is a dab.
  EXPECT_EQ(Points(action), (std::vector<Point>{{10, 10}, {10, 10}, {12, 10}, {14, 11}}));
  // One line per segment with button 1, then the end message with button 0.
  const std::vector<Message> expected = {{kStrokeLine, 1, {10, 10, 10, 10}},
                                         {kStrokeLine, 1, {10, 10, 12, 10}},
                                         {kStrokeLine, 1, {12, 10, 14, 11}},
                                         {kStrokeEnd, 0, {}}};
  EXPECT_EQ(gMessages, expected);
}

TEST_F(DrawToolTest, ReleaseWithoutAStrokeStillEndsTheMediaStrokeAndMovesWithoutAPressAddNothing) {
  // With no press first, the moves add no step, yet the release still sends the media a stroke
  // end.
  const uint32_t before = ListLength();
  Move(5, 5);
  Release(5, 5);
  EXPECT_EQ(ListLength(), before);
  EXPECT_EQ(gMessages, (std::vector<Message>{{kStrokeEnd, 0, {}}}));
  // A press outside the view starts nothing.
  gMessages.clear();
  // kWidth + 5 lies outside the view, so the following move finds no stroke to extend.
  Press(kWidth + 5, 3);
  Move(4, 4);
  EXPECT_EQ(ListLength(), before);
  EXPECT_TRUE(gMessages.empty());
}

TEST_F(DrawToolTest, TheRightButtonErasesAndAToolWithoutALayerConsumesInput) {
  Press(3, 3, MENUDOWN);
  Move(6, 3);
  Release(6, 3, MENUUP);
  EXPECT_EQ(Qz_DoMethod(Newest(), kActionGetQualifier), 2u);
  ASSERT_GE(gMessages.size(), 2u);
  // Index 1 is the first real segment; index 0 is the dab from the repeated press at 3,3.
  EXPECT_EQ(gMessages[1], (Message{kStrokeLine, 2, {3, 3, 6, 3}}));
  // With no active layer the press still reports kToolInputDone but sends no message; the layer is
  // put back so TearDown finds it.
  doc_->activeLayer = nullptr;
  gMessages.clear();
  EXPECT_EQ(Press(3, 3), kToolInputDone);
  EXPECT_TRUE(gMessages.empty());
  doc_->activeLayer = layer_;
}

TEST_F(DrawToolTest, TheFilledVariantAppliesAtReleaseAndTheOtherButtonCancels) {
  // The tool's first list entry is its variant button; state 2 picks the filled variant, which
  // shows no brush outline.
  Qz_Object* button = reinterpret_cast<Qz_Object*>(Qz_DoMethod(tool_, kLinkedListFirst));
  ASSERT_NE(button, nullptr);
  Qz_DoMethod(tool_, kToolButtonSetState, 2u);
  EXPECT_EQ(Qz_DoMethod(button, kToolButtonGetState), 2u);
  EXPECT_EQ(Qz_DoMethod(tool_, kToolGetBrushOutline), 0u);
  const uint32_t before = ListLength();
  Press(5, 5);
  Move(9, 7);
  // The filled variant puts its action on the list as soon as the pointer moves after the press.
  ASSERT_EQ(ListLength(), before + 1);
  EXPECT_EQ(Qz_DoMethod(Newest(), kActionGetFlags), uint32_t(kDrawFilled));
  // The other button while drawing takes the unfinished action back off the list.
  Press(9, 7, MENUDOWN);  // the other button
  EXPECT_EQ(ListLength(), before);
  Move(12, 12);  // nothing left to add to
  EXPECT_EQ(ListLength(), before);

  Press(5, 5);
  Move(9, 7);
  Release(9, 7);
  EXPECT_EQ(ListLength(), before + 1);
  // The press repeated as the first point, then the one move.
  EXPECT_EQ(Points(Newest()), (std::vector<Point>{{5, 5}, {5, 5}, {9, 7}}));
  // State 1 brings back the freehand variant and its brush outline for later tests.
  Qz_DoMethod(tool_, kToolButtonSetState, 1u);
  EXPECT_EQ(Qz_DoMethod(tool_, kToolGetBrushOutline), 1u);
}

// The release fills the outline into the layer's transparency; the other
// button's outline removes it again.
TEST_F(DrawToolTest, TheFilledVariantFillsItsOutline) {
  Qz_DoMethod(tool_, kToolButtonSetState, 2u);
  // Draws the outline 5,5 to 15,5 to 15,15 to 5,15 with the given buttons.
  const auto square = [&](uint32_t down, uint32_t up) {
    Press(5, 5, down);
    Move(15, 5);
    Move(15, 15);
    Move(5, 15);
    Release(5, 15, up);
  };
  square(SELECTDOWN, SELECTUP);
  // The left-button fill covers rows and columns 5 to 14, so 10,10 and the corner 5,5 are 255
  // while row 15, column 15 and row 4 stay 0.
  EXPECT_EQ(layer_->grey[10][10], 255);
  EXPECT_EQ(layer_->grey[5][5], 255);
  EXPECT_EQ(layer_->grey[15][10], 0);  // the bottom edge is not filled
  EXPECT_EQ(layer_->grey[10][15], 0);  // nor the right one
  EXPECT_EQ(layer_->grey[4][10], 0);
  // The same outline with the right button clears the filled area again.
  square(MENUDOWN, MENUUP);
  EXPECT_EQ(layer_->grey[10][10], 0);
  Qz_DoMethod(tool_, kToolButtonSetState, 1u);
}

TEST_F(DrawToolTest, OptionsShowAndHideNestAndActivationMovesBetweenTools) {
  Qz_ImageBase* base = Qz_GetImageBase();
  // A private group stands in for panel group 0, so the counts see only this test's panels; the
  // old group is put back at the end.
  Qz_Object* group = Qz_CreateObject("LinkedList");
  Qz_Object* saved = base->panelGroups[0];
  base->panelGroups[0] = group;
  Qz_Object* first = Qz_CreateObject("RootTool");
  Qz_Object* second = Qz_CreateObject("RootTool");
  Qz_Object* panel = Qz_CreateObject("Root");
  Qz_DoMethod(first, kToolSetOptions, panel);
  auto count = [&] { return Qz_DoMethod(group, kLinkedListCount); };
  // Activating an already active tool leaves one panel in the group.
  Qz_DoMethod(first, kToolActivate, 1u);
  Qz_DoMethod(first, kToolActivate, 1u);  // already active: shown once
  EXPECT_EQ(base->currentTool, first);
  EXPECT_EQ(count(), 1u);
  Qz_DoMethod(first, kToolShowOptionsPanel);
  Qz_DoMethod(first, kToolHideOptionsPanel);
  // Each show needs its own hide; the panel leaves the group only after the last one.
  EXPECT_EQ(count(), 1u);  // two shows need two hides
  Qz_DoMethod(first, kToolShowOptionsPanel);
  Qz_DoMethod(first, kToolHideOptionsPanel);
  Qz_DoMethod(first, kToolHideOptionsPanel);
  EXPECT_EQ(count(), 0u);
  Qz_DoMethod(first, kToolShowOptionsPanel);
  EXPECT_EQ(count(), 1u);
  Qz_DoMethod(second, kToolActivate, 1u);
  EXPECT_EQ(base->currentTool, second);
  EXPECT_EQ(count(), 0u);  // the first tool was deactivated and its panel removed
  Qz_DisposeObject(second);
  // first owns the panel set with kToolSetOptions, so the panel is not disposed separately.
  Qz_DisposeObject(first);  // disposes its panel
  base->panelGroups[0] = saved;
  Qz_DisposeObject(group);
}

TEST_F(DrawToolTest, TabletMovesAreNotRepeatedByTheMouse) {
  // Last in this file: once a tablet is seen, a press is no longer a first point.
  TagItem tags[] = {{TAG_DONE, 0}};
  QzTabletData sample{tags, 0};
  Press(4, 4);
  Input(IDCMP_MOUSEMOVE, 0, 6, 4, &sample, 200);
  // Ignored as a point: the mouse repeats the 6,4 tablet move.
  Move(6, 4);  // the mouse's copy of the tablet move
  Input(IDCMP_MOUSEMOVE, 0, 8, 5, &sample, 100);
  Release(8, 5);
  EXPECT_EQ(Points(Newest()), (std::vector<Point>{{4, 4}, {4, 4}, {6, 4}, {8, 5}}));
  auto* list = reinterpret_cast<Qz_Object*>(Qz_DoMethod(Newest(), kActionGetPoints));
  // The last point keeps the pressure of the last tablet move, 100.
  EXPECT_EQ(Qz_DoMethod(qz::undo::listLast(list), kPointGetPressure), 100u);
  // A mouse-only stroke now: every move counts again, and the press is no point.
  Press(1, 1);
  Move(2, 1);
  Move(3, 1);
  Release(3, 1);
  // After a tablet has been seen the press is no longer repeated, so the stroke starts at the
  // first move.
  EXPECT_EQ(Points(Newest()), (std::vector<Point>{{1, 1}, {2, 1}, {3, 1}}));
}

// The canvas pixels row by row, so index y * width + x is pixel x,y.
std::vector<uint32_t> Pixels(const rastertest::Canvas& cv) {
  std::vector<uint32_t> out;
  for (int y = 0; y < cv.buffer.height(); ++y)
    for (int x = 0; x < cv.buffer.width(); ++x) out.push_back(cv.at(x, y));
  return out;
}

TEST(RubberBand, DrawnTwiceLeavesTheBufferAsItWas) {
  rastertest::Canvas cv(24, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) cv.buffer.at(x, y) = uint32_t(x * 10 + y * 3) << 8 | uint32_t(x ^ y);
  const std::vector<uint32_t> before = Pixels(cv);
  // The band is clipped to columns 2 to 20 and rows 2 to 13, both ends included, as the outside
  // test below checks.
  const qz::BandBox box{2, 2, 20, 13};
  struct Line {
    int32_t x0, y0, x1, y1;
  } lines[] = {{3, 3, 18, 11}, {5, 5, 5, 12}, {0, 0, 30, 30}, {7, 7, 7, 7}, {19, 4, 3, 4}};
  for (const Line& l : lines) {
    qz::drawRubberBand(&cv.rp, box, l.x0, l.y0, l.x1, l.y1);
    const std::vector<uint32_t> shown = Pixels(cv);
    EXPECT_NE(shown, before);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 24; ++x) {
        const bool outside = x < 2 || x > 20 || y < 2 || y > 13;
        if (outside) {
          EXPECT_EQ(cv.at(x, y), before[size_t(y * 24 + x)]);
        }
      }
    }
    // Drawing the same band a second time must restore every pixel, whether it was inside or
    // outside the box.
    qz::drawRubberBand(&cv.rp, box, l.x0, l.y0, l.x1, l.y1);
    EXPECT_EQ(Pixels(cv), before);
  }
  // The end pixel is part of the band.
  qz::drawRubberBand(&cv.rp, box, 3, 3, 18, 11);
  // The pixel at the line's end point 18,11 is changed too.
  EXPECT_NE(cv.at(18, 11), before[11 * 24 + 18]);
}

}  // namespace
