// The B, G, R line converters and the per-row redraw bookkeeping.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "image/dirty_rows.h"
#include "image/qz_image.h"

namespace {

TEST(LineConvert, InterleavesAsBlueGreenRedAndSplitsBack) {
  const int32_t n = 17;  // one more than a step of sixteen
  std::vector<uint8_t> r(n), g(n), b(n), line(3 * n);
  for (int32_t i = 0; i < n; ++i) r[i] = uint8_t(i), g[i] = uint8_t(100 + i), b[i] = uint8_t(200 + i);
  // Each output pixel takes three bytes in blue, green, red order, and the split call below
  // reverses this.
  Qz_MakeRGBLine(r.data(), g.data(), b.data(), line.data(), n);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(line[3 * i], 200 + i);
    EXPECT_EQ(line[3 * i + 1], 100 + i);
    EXPECT_EQ(line[3 * i + 2], i);
  }
  std::vector<uint8_t> r2(n), g2(n), b2(n);
  Qz_SplitRGB(r2.data(), g2.data(), b2.data(), line.data(), n);
  EXPECT_EQ(r2, r);
  EXPECT_EQ(g2, g);
  EXPECT_EQ(b2, b);
}

TEST(LineConvert, ZoomRepeatsPixels) {
  const uint8_t r[] = {1, 2, 3}, g[] = {4, 5, 6}, b[] = {7, 8, 9}, grey[] = {10, 20, 30};
  struct Case {
    const char* name;
    int32_t from, to, step;
    std::vector<uint8_t> reds;
  };
  // The step is in 1024ths of a source pixel per output pixel, and from and to are inclusive
  // output columns. With a step of 512, column 3 reads source 3*512/1024 = 1, which is why "from
  // the middle" starts with red 2.
  const Case cases[] = {{"twice as wide", 0, 5, 512, {1, 1, 2, 2, 3, 3}},
                        {"from the middle", 3, 5, 512, {2, 3, 3}},
                        {"half as wide", 0, 1, 2048, {1, 3}},
                        {"unzoomed", 0, 2, 1024, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> line(3 * c.reds.size()), greyLine(3 * c.reds.size());
    Qz_MakeScaledRGBLine(r, g, b, line.data(), c.from, c.to, c.step);
    Qz_MakeScaledGreyLine(greyLine.data(), grey, c.from, c.to, c.step);
    for (size_t i = 0; i < c.reds.size(); ++i) {
      EXPECT_EQ(line[3 * i + 2], c.reds[i]);
      // Byte 0 is blue, and each blue value is the matching red plus 6.
      EXPECT_EQ(line[3 * i], c.reds[i] + 6);
      // A grey pixel copies the one grey byte into blue and red alike.
      EXPECT_EQ(greyLine[3 * i], c.reds[i] * 10);
      EXPECT_EQ(greyLine[3 * i + 2], c.reds[i] * 10);
    }
  }
}

// Zoomed rows between two source rows blend them by how near each is.
TEST(LineConvert, SmoothZoomBlendsTheRowsAroundEachZoomedRow) {
  const uint8_t r0[] = {0, 100}, r1[] = {200, 40}, r2[] = {255, 255};
  const uint8_t g0[] = {10, 10}, g1[] = {10, 10}, g2[] = {10, 10};
  const uint8_t* reds[] = {r0, r1, r2};
  const uint8_t* greens[] = {g0, g1, g2};
  struct Case {
    const char* name;
    int32_t row, zoomedHeight, from, to, step;
    std::vector<uint8_t> reds;
  };
  // A zoomed row's source position is row * 3 / zoomedHeight. Row 1 of 12 is 0.25, giving 0.75*0 +
  // 0.25*200 = 50 and 0.75*100 + 0.25*40 = 85. Row 3 of 6 is 1.5, and (200+255)/2 truncates to
  // 227.
  const Case cases[] = {
      {"on a source row", 2, 6, 0, 1, 1024, {200, 40}},     // row 2 of 6 is source row 1 exactly
      {"a quarter of the way down", 1, 12, 0, 1, 1024, {50, 85}},  // 0.25 of the way from row 0 to row 1
      {"half way", 3, 6, 0, 1, 1024, {227, 147}},           // between rows 1 and 2
      {"the last row has none below", 5, 6, 0, 1, 1024, {255, 255}},
      {"columns zoomed too", 1, 12, 0, 3, 512, {50, 50, 85, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with 0xEE so that a byte the converter leaves unwritten fails the checks.
    std::vector<uint8_t> line(3 * c.reds.size(), 0xEE);
    // Green is a constant 10 in every row and is passed again as blue, so blending must leave both
    // at 10.
    Qz_MakeSmoothScaledRGBLine(reds, greens, greens, 3, line.data(), c.from, c.to, c.row, c.step, c.zoomedHeight);
    for (size_t i = 0; i < c.reds.size(); ++i) {
      EXPECT_EQ(line[3 * i + 2], c.reds[i]) << i;
      EXPECT_EQ(line[3 * i], 10) << i;
      EXPECT_EQ(line[3 * i + 1], 10) << i;
    }
  }
}

// The shared redraw buffer: made by the first lock, kept, made again after a
// change of screen, and held by one thread at a time.
TEST(RedrawBuffer, MadeOnceKeptAndMadeAgainAfterAScreenChange) {
  // Without a window nothing is made, and the call answers 0.
  EXPECT_EQ(Qz__InitRedraw(nullptr), 0);
  void* made = Qz__LockRedrawBuffer(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, Qz_GetImageBase()->redrawBuffer);
  EXPECT_GE(Qz_GetImageBase()->redrawBufferWidth, 2048);
  Qz__UnlockRedrawBuffer(nullptr);
  // Lock answers a pointer only when it has just made the buffer, and answers null once the buffer
  // already exists.
  EXPECT_EQ(Qz__LockRedrawBuffer(nullptr), nullptr) << "kept";
  EXPECT_EQ(Qz_GetImageBase()->redrawBuffer, made);
  Qz__UnlockRedrawBuffer(nullptr);
  Qz_Object* window = Qz_CreateObject("Root");
  ASSERT_NE(window, nullptr);
  // A window counts as a screen change: the call answers 1 and drops the buffer, so the next lock
  // makes a new one.
  EXPECT_EQ(Qz__InitRedraw(window), 1);
  Qz_DisposeObject(window);
  EXPECT_EQ(Qz_GetImageBase()->redrawBuffer, nullptr);
  EXPECT_NE(Qz__LockRedrawBuffer(nullptr), nullptr);
  Qz__UnlockRedrawBuffer(nullptr);
}

TEST(RedrawBuffer, OneThreadAtATime) {
  constexpr int kThreads = 4, kRounds = 500;
  // Four threads add to this plain counter, so the total comes out exact only if the lock lets one
  // thread in at a time.
  int64_t written = 0;  // unguarded but for the buffer's lock
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&written] {
      for (int i = 0; i < kRounds; ++i) {
        Qz__LockRedrawBuffer(nullptr);
        static_cast<uint8_t*>(Qz_GetImageBase()->redrawBuffer)[0] = uint8_t(i);
        ++written;
        Qz__UnlockRedrawBuffer(nullptr);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(written, int64_t(kThreads) * kRounds);
}

TEST(DirtyRows, MarksJoinIntoRectanglesAndTakeClears) {
  qz::DirtyRows rows;
  // The grid is 100 columns by 50 rows, and mark takes x0, y0, x1, y1.
  rows.reset(100, 50);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(rows.take().empty());
  EXPECT_TRUE(rows.mark(0, 3, 0, 3));  // column 0 alone counts
  EXPECT_TRUE(rows.mark(10, 4, 20, 6));
  EXPECT_TRUE(rows.mark(-5, 20, 500, 20));
  EXPECT_FALSE(rows.mark(100, 0, 120, 10));
  // Rows 3 to 6 join into one rectangle spanning columns 0 to 20. Row 20 is clamped to columns 0
  // to 99, and the mark starting at column 100 lies wholly outside the grid, so it is refused.
  const auto rects = rows.take();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].x0, 0);
  EXPECT_EQ(rects[0].y0, 3);
  EXPECT_EQ(rects[0].x1, 20);
  EXPECT_EQ(rects[0].y1, 6);
  EXPECT_EQ(rects[1].x0, 0);
  EXPECT_EQ(rects[1].x1, 99);
  EXPECT_EQ(rects[1].y0, 20);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(rows.take().empty());
}

TEST(DirtyRows, MarkingFromManyThreadsLosesNothing) {
  qz::DirtyRows rows;
  rows.reset(64, 64);
  std::vector<std::thread> threads;
  std::vector<qz::DirtyRect> taken;
  // Takes while the marking threads run, so that marks must survive a take racing with them.
  std::thread taker([&] {
    for (int i = 0; i < 200; ++i)
      for (const auto& r : rows.take()) taken.push_back(r);
  });
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&rows, t] {
      for (int y = t; y < 64; y += 4) rows.mark(y, y, y, y);
    });
  for (auto& thread : threads) thread.join();
  taker.join();
  // Collects whatever was marked after the taker's last take.
  for (const auto& r : rows.take()) taken.push_back(r);
  std::vector<bool> seen(64, false);
  for (const auto& r : taken)
    for (int32_t y = r.y0; y <= r.y1; ++y) seen[size_t(y)] = seen[size_t(y)] || (r.x0 <= y && y <= r.x1);
  for (int32_t y = 0; y < 64; ++y) EXPECT_TRUE(seen[size_t(y)]) << y;
}

}  // namespace
