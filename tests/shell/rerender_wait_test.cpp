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

namespace {

constexpr uint32_t kMakeLayer = 0x100078;
// Enough hand-overs between two views for the re-render's thread to be
// scheduled many times over; a re-render still waiting after them waits
// for drawing to stop altogether.
constexpr int kMaxHandOvers = 100000;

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
  // The re-render, sent directly on a thread of its own.
  void Send() {
    sender_ = std::thread([this] {
      result_.store(Qz_DoMethod(&image_->object, kQzImageRerender));
      returned_.store(true);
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
// the last ends, so some view draws the document at every moment.
TEST_F(RerenderWaitTest, ViewsDrawingBackToBackDoNotStarveIt) {
  uint64_t drawing = qz::beginViewDrawing(image_);
  Send();
  int handOvers = 0;
  for (; handOvers < kMaxHandOvers && !returned_.load(); ++handOvers) {
    const uint64_t next = qz::beginViewDrawing(image_);
    qz::endViewDrawing(image_, drawing);
    drawing = next;
    std::this_thread::yield();
  }
  EXPECT_TRUE(returned_.load()) << "still waiting after " << handOvers << " hand-overs between views";
  qz::endViewDrawing(image_, drawing);
  sender_.join();
  EXPECT_EQ(result_.load(), 1u);
  EXPECT_EQ(image_->redrawNesting.load(), 0);
}

}  // namespace
