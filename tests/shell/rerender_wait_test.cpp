// A re-render sent directly lets the views already drawing the document end
// first, and only those: views that begin drawing while it waits (views
// drawing back to back, their draws overlapping) never hold it up.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "image/image_shell.h"
#include "image/qz_image.h"
#include "image/view_drawing.h"
#include "objects/object_services.h"
#include "objects/qz_object.h"
#include "support/watchdog.h"

namespace {

constexpr uint32_t kMakeLayer = 0x100078;
// Views handing the drawing over to each other while the re-render waits.
constexpr int kHandOvers = 3;

class RerenderWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
    ASSERT_NE(image_, nullptr);
    ASSERT_NE(Qz_AllocImage(image_, 8, 8, 24, kQzAllocNoThread, nullptr), nullptr);
    ASSERT_NE(Qz_DoMethod(&image_->object, kMakeLayer, kQzPaintLayer, 8, 8, 8), 0u);
  }
  void TearDown() override {
    if (image_) Qz_DisposeObject(&image_->object);
  }
  // The re-render, sent directly on a thread of its own, which tells the
  // watchdog when it has returned.
  void Send(qztest::Watchdog* watchdog = nullptr) {
    sender_ = std::thread([this, watchdog] {
      result_.store(Qz_DoMethod(&image_->object, kQzImageRerender));
      returned_.store(true);
      if (watchdog) watchdog->done();
    });
  }
  Qz_Image* image_ = nullptr;
  std::thread sender_;
  std::atomic<QzWord> result_{0};
  std::atomic<bool> returned_{false};
};

TEST_F(RerenderWaitTest, WaitsUntilTheViewDrawingWhenItWasSentEnds) {
  const uint64_t drawing = qz::beginViewDrawing(image_);
  Send();
  while (qz::waitsForViewsDrawing(image_) == 0) std::this_thread::yield();
  EXPECT_FALSE(returned_.load()) << "re-rendered under a view still drawing";
  qz::endViewDrawing(image_, drawing);
  sender_.join();
  EXPECT_EQ(result_.load(), 1u);
  EXPECT_EQ(qz::waitsForViewsDrawing(image_), 0);
}

// Two views hand the drawing over to each other, the next beginning before
// the last ends, so some view draws the document at every moment: once the
// views drawing when it was sent have ended, the re-render goes ahead while
// the next one still draws. (A re-render waiting until no view draws would
// wait here for good, which the watchdog ends.)
TEST_F(RerenderWaitTest, ViewsDrawingBackToBackDoNotStarveIt) {
  uint64_t drawing = qz::beginViewDrawing(image_);
  for (int handOver = 0; handOver < kHandOvers; ++handOver) {
    SCOPED_TRACE(handOver);
    returned_ = false;
    qztest::Watchdog watchdog("the re-render while the next view draws");
    Send(&watchdog);
    while (qz::waitsForViewsDrawing(image_) == 0) std::this_thread::yield();
    const uint64_t next = qz::beginViewDrawing(image_);
    EXPECT_FALSE(returned_.load()) << "re-rendered under a view still drawing";
    qz::endViewDrawing(image_, drawing);
    drawing = next;
    watchdog.waitFor(1);
    sender_.join();
    EXPECT_EQ(result_.load(), 1u);
  }
  qz::endViewDrawing(image_, drawing);
  EXPECT_EQ(image_->redrawNesting.load(), 0);
  EXPECT_EQ(qz::waitsForViewsDrawing(image_), 0);
}

}  // namespace
