// Which step down and right of the corner beside the panels a new document
// window takes, so the windows opened before it stay in sight.
#include <gtest/gtest.h>

#include <vector>

#include "image/document_cascade.h"

namespace {

using qz::view::cascadedCorner;
using qz::view::kCascadeStep;
using qz::view::releaseCascadeStep;
using qz::view::takeCascadeStep;

TEST(DocumentCascade, EachWindowTakesTheFirstFreeStepAndStaysOnItsHalfOfTheScreen) {
  const std::pair<int32_t, int32_t> corner{270, 70};
  // 1600x1000: the corner may go to 800 across and 500 down, 17 steps below
  // the first: the nineteenth window goes back to the corner.
  std::vector<int32_t> taken;
  for (int i = 0; i < 19; ++i) taken.push_back(takeCascadeStep(corner, 1600, 1000));
  for (int32_t i = 0; i < 19; ++i) EXPECT_EQ(taken[std::size_t(i)], i == 18 ? 0 : i) << "window " << i;
  EXPECT_EQ(cascadedCorner(corner, 17), std::make_pair(270 + 17 * kCascadeStep, 70 + 17 * kCascadeStep));
  EXPECT_LE(cascadedCorner(corner, 17).second, 500);

  // A window that goes frees its step for the next one.
  releaseCascadeStep(3);
  EXPECT_EQ(takeCascadeStep(corner, 1600, 1000), 3);
  // With every step held, the one fewest windows hold: step 0 holds two now.
  EXPECT_EQ(takeCascadeStep(corner, 1600, 1000), 1);

  for (int32_t step : taken) releaseCascadeStep(step);
  releaseCascadeStep(1);
  // A corner past the middle of a small screen still has its one step.
  EXPECT_EQ(takeCascadeStep({700, 500}, 1024, 768), 0);
  EXPECT_EQ(takeCascadeStep({700, 500}, 1024, 768), 0);
  releaseCascadeStep(0);
  releaseCascadeStep(0);
  // Releasing what nobody holds changes nothing.
  releaseCascadeStep(5);
  releaseCascadeStep(-1);
  EXPECT_EQ(takeCascadeStep(corner, 1600, 1000), 0);
  releaseCascadeStep(0);
}

}  // namespace
