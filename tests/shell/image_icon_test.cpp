// Image icons: the thumbnail's size inside the icon box, the rows of the
// pop-up grid, and an icon in a window showing a document's thumbnail.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/icon_geometry.h"
#include "app/qz_image_icon.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "image/image_shell.h"
#include "image/qz_image.h"
#include "image/qz_rotation.h"
#include "objects/qz_notify.h"
#include "objects/qz_class_kit.h"
#include "support/object_tree.h"
#include "view_fixture.h"

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitImageIconClass(Qz_GlobalData*);
QZ_EXPORT void Qz_CleanupImageIconClass(void);
QZ_EXPORT QzWord Qz_InitImagePopUpClass(Qz_GlobalData*);
QZ_EXPORT void Qz_CleanupImagePopUpClass(void);
QZ_EXTERN_C_END

namespace {

using qztest::Pixel;

TEST(ImageIconGeometry, ThumbnailKeepsTheLongerSideAndScalesTheOther) {
  struct Case {
    int32_t width, height, thumbWidth, thumbHeight;
  } const cases[] = {
      {200, 100, 64, 32}, {100, 200, 24, 48}, {1000, 10, 64, 1}, {10, 1000, 1, 48},
      {100, 100, 48, 48}, {60, 50, 64, 48},  // nearly square wide: the height is capped
      {1, 1, 48, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const qz::app::ThumbnailSize s = qz::app::thumbnailSize(c.width, c.height, 64, 48);
    EXPECT_EQ(s.width, c.thumbWidth);
    EXPECT_EQ(s.height, c.thumbHeight);
  }
}

TEST(ImageIconGeometry, PopUpRowsAreHalvedUntilAColumnFitsAndNeverLoop) {
  struct Case {
    int32_t others, available, rowLength;
  } const cases[] = {
      {9, 256, 3}, {9, 319, 3}, {9, 600, 9}, {4, 256, 4}, {0, 500, 0},
      {1, 10, 1},   // too small for one icon: one per row, not a hang
      {5, -40, 1},  // unknown screen height
      {0, -40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.others << " in " << c.available);
    EXPECT_EQ(qz::app::popUpRowLength(c.others, c.available), c.rowLength);
  }
}

class ImageIconTest : public qztest::ViewFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(Qz_InitImageIconClass(Qz_GetGlobalData()), 1u);
    ASSERT_EQ(Qz_InitImagePopUpClass(Qz_GetGlobalData()), 1u);
  }
  void TearDown() override {
    for (Qz_Image* other : others_) Qz_DisposeObject(&other->object);
    ViewFixture::TearDown();
    Qz_CleanupImagePopUpClass();
    Qz_CleanupImageIconClass();
  }
  Qz_Image* LoadOther(int32_t w, int32_t h) {
    const std::string path = dir_.file("other" + std::to_string(others_.size()) + ".ppm");
    qztest::WritePicture(path, w, h);
    Qz_Image* image = Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQuiet | kQzLoadNoView, nullptr);
    if (image) others_.push_back(image);
    return image;
  }
  // An icon given the image, in a window of its own (icon_, win_).
  void ShowInAnIcon(Qz_Image* image) {
    icon_ = Qz_CreateObject("ImageIcon");
    ASSERT_NE(icon_, nullptr);
    win_ = ui_.window("Icons", 10, 10);
    Qz_DoMethod(win_, kGroupAddTail, icon_);
    ASSERT_TRUE(ui_.open(win_));
    ui_.post(win_, icon_, kImageIconSetImage, image);
    ASSERT_TRUE(ui_.settle(win_));
  }
  // A 40 x 20 picture shown, and an icon given it.
  void ShowWideInAnIcon() {
    const std::string path = dir_.file("wide.ppm");
    qztest::WritePicture(path, 40, 20);
    ASSERT_NE(LoadShown(path), nullptr);
    ShowInAnIcon(image_);
  }
  std::vector<Qz_Image*> others_;
  Qz_Object* icon_ = nullptr;
  Qz_Object* win_ = nullptr;
};

void CountCall(QzWord user, Qz_Object*, uint32_t, const QzWord*) { ++*reinterpret_cast<int*>(user); }
void KeepValue(QzWord user, Qz_Object*, uint32_t, const QzWord* values) { *reinterpret_cast<QzWord*>(user) = values[0]; }

TEST_F(ImageIconTest, ShowsTheDocumentAsAThumbnailInAFixedBox) {
  ASSERT_NO_FATAL_FAILURE(ShowWideInAnIcon());
  Qz_Object* icon = icon_;
  Qz_Object* win = win_;
  ui_.post(win, icon, kRootDraw);
  ASSERT_TRUE(ui_.settle(win));

  const Qz_LayoutBox iconBox = qztest::UiHarness::box(icon);
  EXPECT_EQ(iconBox.width, 64);
  EXPECT_EQ(iconBox.height, 48);
  Qz_Object* view = reinterpret_cast<Qz_Object*>(Qz_DoMethod(icon, kImageIconGetView));
  const Qz_LayoutBox b = qztest::UiHarness::box(view);
  EXPECT_EQ(b.width, 64);
  EXPECT_EQ(b.height, 32);
  EXPECT_EQ(ui_.pixel(win, b.left, b.top), Pixel(0, 0));
  EXPECT_EQ(ui_.pixel(win, b.left + 63, b.top + 31), Pixel(39, 19));
  EXPECT_EQ(ui_.pixel(win, b.left + 32, b.top + 16), Pixel(20, 10));
  // The thumbnail is not one of the document's views.
  EXPECT_NE(Qz_CurrentViewOf(image_), view);
}

// The document turned (as Image > Rotate does, which then tells the
// application its pixels settled): the thumbnail takes the new proportions
// and shows the turned picture, not the old one squeezed into the old box.
TEST_F(ImageIconTest, TakesTheNewProportionsWhenTheDocumentIsTurned) {
  ASSERT_NO_FATAL_FAILURE(ShowWideInAnIcon());
  Qz_Object* icon = icon_;
  Qz_Object* win = win_;

  ASSERT_EQ(Qz__RotateImage(image_, 9000, 0), 1);
  ASSERT_EQ(image_->width, 20);
  Qz_DoNotify(&Qz_GetImageBase()->applicationImage->object, kQzAppPixelsSettled, image_);
  ASSERT_TRUE(ui_.settle(win));

  Qz_Object* view = reinterpret_cast<Qz_Object*>(Qz_DoMethod(icon, kImageIconGetView));
  const Qz_LayoutBox b = qztest::UiHarness::box(view);
  EXPECT_EQ(b.width, 24);
  EXPECT_EQ(b.height, 48);
  auto at = [&](int32_t x, int32_t y) {
    return uint32_t(image_->r[y][x]) << 16 | uint32_t(image_->g[y][x]) << 8 | image_->b[y][x];
  };
  EXPECT_EQ(ui_.pixel(win, b.left, b.top), at(0, 0));
  EXPECT_EQ(ui_.pixel(win, b.left + 23, b.top + 47), at(19, 39));
  EXPECT_EQ(ui_.pixel(win, b.left + 12, b.top + 24), at(10, 20));
}

// However narrow or flat the picture, its thumbnail sits in the middle of
// the icon's box, with even margins left and right or above and below.
TEST_F(ImageIconTest, CentresTheThumbnailInItsBoxWhateverThePicturesShape) {
  struct Case {
    int32_t width, height, thumbWidth, thumbHeight;
  } const cases[] = {
      {40, 20, 64, 32}, {80, 10, 64, 8},   // wide: margins above and below
      {20, 40, 24, 48}, {100, 400, 12, 48},  // tall: margins left and right
      {30, 30, 48, 48},                      // square: margins left and right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Qz_Image* image = LoadOther(c.width, c.height);
    ASSERT_NE(image, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowInAnIcon(image));
    Qz_Object* icon = icon_;
    Qz_Object* win = win_;

    const Qz_LayoutBox box = qztest::UiHarness::box(icon);
    const int32_t left = box.left + (64 - c.thumbWidth) / 2, top = box.top + (48 - c.thumbHeight) / 2;
    Qz_Object* view = reinterpret_cast<Qz_Object*>(Qz_DoMethod(icon, kImageIconGetView));
    const Qz_LayoutBox b = qztest::UiHarness::box(view);
    EXPECT_EQ(b.width, c.thumbWidth);
    EXPECT_EQ(b.height, c.thumbHeight);
    EXPECT_EQ(b.left, left);
    EXPECT_EQ(b.top, top);
    EXPECT_EQ(ui_.pixel(win, left, top), Pixel(0, 0));
    EXPECT_EQ(ui_.pixel(win, left + c.thumbWidth - 1, top + c.thumbHeight - 1),
              Pixel((c.thumbWidth - 1) * c.width / c.thumbWidth, (c.thumbHeight - 1) * c.height / c.thumbHeight));
    // The margins on either side show the same ground.
    if (c.thumbWidth < 64)
      EXPECT_EQ(ui_.pixel(win, box.left, top), ui_.pixel(win, box.left + 63, top));
    else
      EXPECT_EQ(ui_.pixel(win, left, box.top), ui_.pixel(win, left, box.top + 47));
    ui_.dispose(win);
  }
}

// The layer panel hands its icons a new layer from whichever thread told
// it the layer changed, while the panel's window thread draws them: the old
// picture is let go only once no draw of the icon can still hold it.
TEST_F(ImageIconTest, ANewImageFromAnotherThreadMeetsNoDrawHalfWay) {
  Qz_Image* first = LoadOther(40, 20);
  Qz_Image* second = LoadOther(20, 40);
  ASSERT_TRUE(first && second);
  ASSERT_NO_FATAL_FAILURE(ShowInAnIcon(first));
  std::atomic<bool> stop{false};
  std::thread drawer([&] {
    while (!stop.load()) {
      ui_.post(win_, icon_, kRootDraw);
      ui_.settle(win_);
    }
  });
  for (int i = 0; i < 200; ++i) Qz_DoMethod(icon_, kImageIconSetImage, i % 2 ? first : second);
  stop.store(true);
  drawer.join();
  ASSERT_TRUE(ui_.settle(win_));
  Qz_Object* view = reinterpret_cast<Qz_Object*>(Qz_DoMethod(icon_, kImageIconGetView));
  EXPECT_EQ(qztest::UiHarness::box(view).height, 32) << "the last image set is shown";
}

}  // namespace

namespace {

TEST_F(ImageIconTest, PopUpOffersTheOtherDocumentsAndAnnouncesTheOnePicked) {
  const std::string path = dir_.file("chosen.ppm");
  qztest::WritePicture(path, 30, 20);
  ASSERT_NE(LoadShown(path), nullptr);
  Qz_Object* popUp = Qz_CreateObject("ImagePopUp", kImagePopUpSetEnabled, 1, kImagePopUpSetImage, image_);
  ASSERT_NE(popUp, nullptr);
  int opened = 0;
  QzWord picked = 0;
  Qz_AddCallBackNotify(popUp->super, kPopUpOpening, kNotifyAnyValue, CountCall, reinterpret_cast<QzWord>(&opened));
  Qz_AddCallBackNotify(popUp, kImagePopUpChosen, kNotifyAnyValue, KeepValue, reinterpret_cast<QzWord>(&picked));
  Qz_Object* win = ui_.window("Pick", 10, 10);
  Qz_DoMethod(win, kGroupAddTail, popUp);
  ASSERT_TRUE(ui_.open(win));

  // Only the chosen document is open: nothing to offer, nothing opens.
  ui_.post(win, popUp, kRootSelect);
  ASSERT_TRUE(ui_.settle(win));
  EXPECT_EQ(opened, 0);

  Qz_Image* second = LoadOther(40, 10);
  Qz_Image* third = LoadOther(10, 40);
  ASSERT_TRUE(second && third);
  ui_.post(win, popUp, kRootSelect);
  ASSERT_TRUE(ui_.settle(win));
  EXPECT_EQ(opened, 1);
  // The grid is the pop-up's own content, reached while its members are the content's.
  ui_.post(win, popUp->super, kPopUpChildrenInPopUp, 1);
  ASSERT_TRUE(ui_.settle(win));
  const auto buttons = qztest::FindAllOf(popUp, "Button");
  ui_.post(win, popUp->super, kPopUpChildrenInPopUp, 0);
  ASSERT_TRUE(ui_.settle(win));
  ASSERT_EQ(buttons.size(), 2u) << "one for each other document";
  EXPECT_EQ(Qz_DoMethod(buttons[0], kRootGetUserData), reinterpret_cast<QzWord>(second));
  EXPECT_EQ(Qz_DoMethod(buttons[1], kRootGetUserData), reinterpret_cast<QzWord>(third));
  // Released over the third document's icon.
  const auto icons = qztest::FindAllOf(buttons[1], "ImageIcon");
  ASSERT_EQ(icons.size(), 1u);
  ui_.post(win, popUp->super, kPopUpChosen, icons[0]);
  ASSERT_TRUE(ui_.settle(win));
  EXPECT_EQ(picked, reinterpret_cast<QzWord>(third));
}

}  // namespace
