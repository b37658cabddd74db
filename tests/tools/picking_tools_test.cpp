// The colour picker and the position tool driven by scripted input: what the
// picker sends the application, and the placement actions the position tool
// makes and applies.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_text_entry.h"
#include "image/app_commands.h"
#include "objects/qz_notify.h"
#include "tools/tool_fixture.h"

namespace {

// Every colour sent to the application image through kQzAppSetColour, in order.
std::vector<QzWord> gColours;
// Keeps only the first value word, the colour.
void RecordColour(QzWord, Qz_Object*, uint32_t, const QzWord* value) { gColours.push_back(value[0]); }

// The picture is a gradient with red x * 5, green y * 5 and blue 7, except pixel 7,3, which is
// 200, 100, 50. Each test gets its own application image that records the colours sent to it.
class ColourPickerTest : public qz::test::ToolFixture {
 protected:
  // The picker class is set up once for all the tests in this suite.
  static void SetUpTestSuite() { Qz_InitColourPickerToolClass(Qz_GetGlobalData()); }
  static void TearDownTestSuite() { Qz_CleanupColourPickerToolClass(); }
  void SetUp() override {
    ToolFixture::SetUp();
    Qz_ImageBase* base = Qz_GetImageBase();
    // Kept so TearDown can dispose the test's image and put this one back.
    savedApplication_ = base->applicationImage;
    base->applicationImage = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
    Qz_AddCallBackNotify(&base->applicationImage->object, qz::kQzAppSetColour, kNotifyAnyValue, RecordColour, 0);
    gColours.clear();
    for (int32_t y = 0; y < doc_->height; ++y)
      for (int32_t x = 0; x < doc_->width; ++x)
        doc_->r[y][x] = uint8_t(x * 5), doc_->g[y][x] = uint8_t(y * 5), doc_->b[y][x] = 7;
    // The picture's only pixel off the gradient, so a pick there cannot be confused with a
    // gradient value.
    doc_->r[3][7] = 200, doc_->g[3][7] = 100, doc_->b[3][7] = 50;
    Use("ColourPickerTool");
  }
  void TearDown() override {
    Qz_ImageBase* base = Qz_GetImageBase();
    Qz_DisposeObject(&base->applicationImage->object);
    base->applicationImage = savedApplication_;
    ToolFixture::TearDown();
  }
  // The expected colour from the gradient, blue in the top byte and red in the low one: At(4, 6)
  // is 7 << 16 | 30 << 8 | 20.
  static QzWord At(int32_t x, int32_t y) { return QzWord(7u << 16 | uint32_t(y * 5) << 8 | uint32_t(x * 5)); }

  Qz_Image* savedApplication_ = nullptr;
};

TEST_F(ColourPickerTest, ALeftPressPicksThePixelAsBlueGreenRed) {
  EXPECT_EQ(Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, 7, 3), kToolInputDone);
  // Red 200 is 0xC8, green 100 is 0x64 and blue 50 is 0x32, so 0x3264C8.
  EXPECT_EQ(gColours, (std::vector<QzWord>{0x3264C8}));
  // The picker shows no brush outline.
  EXPECT_EQ(Qz_DoMethod(tool_, kToolGetBrushOutline), 0u);
}

TEST_F(ColourPickerTest, AGreyPicturesSampleIsAllThreeComponents) {
  auto* grey = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  ASSERT_NE(Qz_AllocImage(grey, 8, 8, 8, kQzAllocNoThread, nullptr), nullptr);
  grey->grey[2][3] = 128;
  // The view and doc_ are moved to the grey picture only for the press, then moved back before the
  // grey image is disposed.
  Qz_RootInstance(view_)->userData = qz::toWord(grey);
  Qz_SetCurrentView(grey, view_);
  std::swap(doc_, grey);
  Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, 3, 2);
  std::swap(doc_, grey);
  Qz_SetCurrentView(grey, nullptr);
  Qz_RootInstance(view_)->userData = qz::toWord(doc_);
  Qz_DisposeObject(&grey->object);
  // The single grey value 128 fills all three components: 0x80 in each byte.
  EXPECT_EQ(gColours, (std::vector<QzWord>{0x808080}));
}

TEST_F(ColourPickerTest, PickingLastsFromALeftPressOverTheViewUntilARelease) {
  // A press outside the view starts no picking, so the move after it picks nothing.
  Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, 45, 5);  // outside the view: no picking
  Input(IDCMP_MOUSEMOVE, 0, 2, 2);
  Input(IDCMP_MOUSEBUTTONS, MENUDOWN, 2, 2);  // the right button never picks
  EXPECT_TRUE(gColours.empty());
  // Picks 1,1 at once; the move at 50,5 outside the view picks nothing, the move back at 4,6 picks
  // again.
  Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, 1, 1);
  Input(IDCMP_MOUSEMOVE, 0, 50, 5);  // left the view
  Input(IDCMP_MOUSEMOVE, 0, 4, 6);   // back over it
  Input(IDCMP_MOUSEBUTTONS, MENUUP, 4, 6);  // either release ends it
  // After the release, moves pick nothing.
  Input(IDCMP_MOUSEMOVE, 0, 8, 8);
  EXPECT_EQ(gColours, (std::vector<QzWord>{At(1, 1), At(4, 6)}));
}

TEST_F(ColourPickerTest, PointsOfALargerViewBeyondThePictureAreIgnored) {
  auto* box = reinterpret_cast<Qz_LayoutBox*>(Qz_DoMethod(view_, kRootGetLayoutBox));
  // The view reaches 20 pixels beyond the picture on both axes, so points there are inside the
  // view but have no pixel.
  box->width = qz::test::kWidth + 20, box->height = qz::test::kHeight + 20;
  // The press still starts picking, as the last move shows, but a point beyond the picture, on
  // either axis, sends no colour.
  Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, qz::test::kWidth + 5, 5);
  Input(IDCMP_MOUSEMOVE, 0, 5, qz::test::kHeight);
  Input(IDCMP_MOUSEMOVE, 0, qz::test::kWidth - 1, qz::test::kHeight - 1);
  EXPECT_EQ(gColours, (std::vector<QzWord>{At(qz::test::kWidth - 1, qz::test::kHeight - 1)}));
}

// ---- the position tool ----------------------------------------------------------------

class PositionToolTest : public qz::test::ToolFixture {
 protected:
  // The position tool class is set up once for all the tests in this suite.
  static void SetUpTestSuite() { Qz_InitPositionToolClass(Qz_GetGlobalData()); }
  static void TearDownTestSuite() { Qz_CleanupPositionToolClass(); }
  // The tool works on the active image, so doc_ is made active; panel_ is the tool's options
  // group, reached through Child.
  void SetUp() override {
    ToolFixture::SetUp();
    savedActive_ = Qz_GetImageBase()->activeImage;
    Qz_GetImageBase()->activeImage = doc_;
    Use("PositionTool");
    panel_ = reinterpret_cast<Qz_Object*>(Qz_DoMethod(tool_, kToolGetOptions));
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    Qz_GetImageBase()->activeImage = savedActive_;
    ToolFixture::TearDown();
  }
  // The panel's parts: move label, chooser, position label, X and Y row, reset, live update.
  static Qz_Object* Child(Qz_Object* group, int index) {
    auto* child = reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kLinkedListFirst));
    while (child && index-- > 0) child = reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, kLinkedListNext, child));
    return child;
  }
  Qz_Object* Chooser() { return Child(panel_, 1); }
  // Axis 0 gives the row's child 1 and axis 1 its child 3.
  Qz_Object* Field(int axis) { return Child(Child(panel_, 3), 1 + 2 * axis); }
  Qz_Object* Reset() { return Child(panel_, 4); }
  Qz_Object* LiveBox() { return Child(panel_, 5); }
  // Where the layer itself is placed, as opposed to its second target.
  std::pair<int32_t, int32_t> LayerAt() { return {layer_->placement.layerX, layer_->placement.layerY}; }
  std::pair<int32_t, int32_t> Fields() {
    return {int32_t(Qz_DoMethod(Field(0), kStringEditGetNumber)), int32_t(Qz_DoMethod(Field(1), kStringEditGetNumber))};
  }

  Qz_Image* savedActive_ = nullptr;
  Qz_Object* panel_ = nullptr;
};

using Place = std::pair<int32_t, int32_t>;

// In both cases a drag from 10,10 to 15,15 moves the target 5,5 as one step. Only with live update
// does the move to 13,12 shift the layer by 3,2 before the release.
TEST_F(PositionToolTest, WithLiveUpdateTheLayerFollowsEveryMoveWithoutItOnlyTheRelease) {
  const struct {
    bool live;
    Place afterFirstMove;
  } cases[] = {{true, {3, 2}}, {false, {0, 0}}};
  for (const auto& c : cases) {
    Qz_DoMethod(LiveBox(), kCheckBoxSetState, c.live ? 1u : 0u);
    const uint32_t before = ListLength();
    const Place start = LayerAt();
    Input(IDCMP_MOUSEBUTTONS, SELECTDOWN, 10, 10);
    Input(IDCMP_MOUSEMOVE, 0, 13, 12);
    EXPECT_EQ(LayerAt(), (Place{start.first + c.afterFirstMove.first, start.second + c.afterFirstMove.second}));
    Input(IDCMP_MOUSEMOVE, 0, 15, 15);
    Input(IDCMP_MOUSEBUTTONS, SELECTUP, 15, 15);
    EXPECT_EQ(LayerAt(), (Place{start.first + 5, start.second + 5}));
    EXPECT_EQ(Fields(), LayerAt());
    ASSERT_EQ(ListLength(), before + 1);
    EXPECT_EQ(qz::undo::classIdOf(Newest()), kPositionActionClassId);
  }
  // The two drags leave the layer at 10,10; one undo takes back only the second, to 5,5.
  ASSERT_EQ(Qz_UndoImageAction(doc_), 1u);
  EXPECT_EQ(LayerAt(), (Place{5, 5}));
}

// Activating reads the layer's placement into the fields without adding a step.
TEST_F(PositionToolTest, ActivationShowsWhereTheLayerIs) {
  layer_->placement.layerX = 12, layer_->placement.layerY = -4;
  const uint32_t before = ListLength();
  Qz_DoMethod(tool_, kToolActivate);
  EXPECT_EQ(Fields(), (Place{12, -4}));
  EXPECT_EQ(ListLength(), before) << "showing it moves nothing";
}

// 45,5 lies outside the view, so the drag neither adds a step nor moves the layer.
TEST_F(PositionToolTest, APressOutsideTheViewStartsNothing) {
  const uint32_t before = ListLength();
  Drag(45, 5, 30, 10);
  EXPECT_EQ(ListLength(), before);
  EXPECT_EQ(LayerAt(), (Place{0, 0}));
}

TEST_F(PositionToolTest, TypedCoordinatesAmendOnlyTheNewestMoveOfTheSameLayerAndTarget) {
  // Leaves the layer at 4,3 with a new move action.
  Drag(10, 10, 14, 13);
  Qz_Object* dragged = Newest();
  const uint32_t after = ListLength();
  // Typing X after a drag of the same layer and target changes that move rather than adding one:
  // the layer goes to 9,3.
  Qz_DoMethod(Field(0), kStringEditSetNumber, 9u);
  EXPECT_EQ(ListLength(), after) << "the newest move is amended";
  EXPECT_EQ(LayerAt(), (Place{9, 3}));
  // Choosing index 1 switches the target, and the fields show the secondary placement.
  Qz_DoMethod(Chooser(), kMutualExcludeMark, 1u);  // the secondary image now
  EXPECT_EQ(Fields(), (Place{layer_->placement.secondX, layer_->placement.secondY}));
  Qz_DoMethod(Field(1), kStringEditSetNumber, 6u);
  ASSERT_EQ(ListLength(), after + 1) << "a move of another target is a step of its own";
  // The new step has kind 1; the dragged move keeps its Y of 3 and the layer itself stays at 9,3.
  EXPECT_EQ(Qz_DoMethod(Newest(), kPositionActionGetKind), 1u);
  EXPECT_EQ(Qz_DoMethod(dragged, kActionGetY), 3u);
  EXPECT_EQ(LayerAt(), (Place{9, 3}));
}

TEST_F(PositionToolTest, ResetMovesTheTargetToTheOriginAsOneStep) {
  // Leaves the layer at 7,2.
  Drag(10, 10, 17, 12);
  const uint32_t before = ListLength();
  // Pressing reset adds one step that puts both the layer and the fields at 0,0; undoing it goes
  // back to 7,2.
  Qz_DoNotify(Reset(), kButtonPressed, 0u);
  ASSERT_EQ(ListLength(), before + 1);
  EXPECT_EQ(LayerAt(), (Place{0, 0}));
  EXPECT_EQ(Fields(), (Place{0, 0}));
  ASSERT_EQ(Qz_UndoImageAction(doc_), 1u);
  EXPECT_EQ(LayerAt(), (Place{7, 2}));
}

}  // namespace
