// The X11 host on a display of each true-colour depth (the ctest table in
// this folder starts it on 8-, 15-, 16-, 24- and 30-bit virtual displays):
// what a window draws shows on the X screen in the display's own pixels, the
// host reads the screen back as the colours shown, and it reports the
// display's bits per pixel.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/host_backend.h"
#include "host/raster/pixel_buffer.h"
#include "platform/graphics.h"
#include "platform/windows.h"
#include "root_reader.h"
#include "support/temp_dir.h"

namespace {

struct Depth {
  int depth;
  int bitsPerPixel;  // as the host reports it
  int redBits, greenBits, blueBits;
};

constexpr Depth kDepths[] = {
    {8, 8, 3, 3, 2}, {15, 16, 5, 5, 5}, {16, 16, 5, 6, 5}, {24, 32, 8, 8, 8}, {30, 32, 10, 10, 10},
};

const uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x808080, 0xC8641E};
constexpr int kBand = 24;  // width of each colour's band
constexpr int kLeft = 120, kTop = 140, kHeight = 40;

// The nearest level of a channel of that many bits, and that level as 8 bits.
uint32_t level(uint32_t value8, int bits) {
  const uint32_t maximum = (1u << bits) - 1;
  return (value8 * maximum + 127) / 255;
}
uint32_t eightBits(uint32_t value, int bits) {
  const uint32_t maximum = (1u << bits) - 1;
  return (value * 255 + maximum / 2) / maximum;
}
uint32_t shownColour(uint32_t rgb, const Depth& d) {
  return eightBits(level(rgb >> 16 & 0xFF, d.redBits), d.redBits) << 16 |
         eightBits(level(rgb >> 8 & 0xFF, d.greenBits), d.greenBits) << 8 |
         eightBits(level(rgb & 0xFF, d.blueBits), d.blueBits);
}

const Depth* depthUnderTest(const qztest::RootReader& x) {
  const char* given = std::getenv("QZ_TEST_DISPLAY_DEPTH");
  const int depth = given ? std::atoi(given) : x.defaultDepth();
  for (const Depth& d : kDepths)
    if (d.depth == depth) return &d;
  return nullptr;
}

TEST(X11HostDepth, WindowsShowTheirColoursInTheDisplaysPixels) {
  const qztest::RootReader x;
  if (!x.ok()) GTEST_SKIP() << "no X display";
  const Depth* d = depthUnderTest(x);
  if (!d) GTEST_SKIP() << "no case for this display's depth";
  SCOPED_TRACE(testing::Message() << d->depth << "-bit display");
  qztest::ScopedStateRoot stateRoot;
  Screen* screen = OpenScreenTags(nullptr);
  ASSERT_NE(screen, nullptr) << "the host did not start on this display";
  EXPECT_EQ(Qz_GetDisplayDepth(), static_cast<uint32_t>(d->bitsPerPixel));
  const int count = static_cast<int>(sizeof kColours / sizeof kColours[0]);
  Window* w = OpenWindowTags(nullptr, WA_Left, kLeft, WA_Top, kTop, WA_InnerWidth, count * kBand, WA_InnerHeight,
                             kHeight, WA_Flags, WFLG_BORDERLESS, TAG_DONE);
  ASSERT_NE(w, nullptr);
  Qz_LockHostCompose();
  for (int i = 0; i < count; ++i) {
    SetAPen(w->RPort, kDirectColourFlag | qz::raster::colorRefFromRgb(kColours[i]));
    RectFill(w->RPort, i * kBand, 0, (i + 1) * kBand - 1, kHeight - 1);
  }
  Qz_UnlockHostCompose();

  // Read back through the host until every band shows (or 5 seconds passed).
  std::vector<uint32_t> expected, seen;
  for (int i = 0; i < count; ++i) expected.push_back(shownColour(kColours[i], *d));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    Qz_HostFlush();
    seen.clear();
    std::vector<uint32_t> px;
    for (int i = 0; i < count; ++i)
      seen.push_back(qz::host::backend().grabScreen(kLeft + i * kBand + kBand / 2, kTop + kHeight / 2, 1, 1, &px)
                         ? px[0] : 0xFFFFFFFFu);
    if (seen == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(seen[i], expected[i]) << std::hex << "colour " << kColours[i] << " read back as " << seen[i];

  // What the server holds, read by another client in the root's visual,
  // where that visual is the window's (true colour).
  uint32_t red = 0, green = 0, blue = 0;
  if (x.trueColourRoot(&red, &green, &blue)) {
    const auto channel = [](uint32_t mask, uint32_t value8) {
      return level(value8, std::popcount(mask)) << std::countr_zero(mask);
    };
    for (int i = 0; i < count; ++i) {
      const uint32_t rgb = kColours[i];
      const uint32_t pixel = channel(red, rgb >> 16 & 0xFF) | channel(green, rgb >> 8 & 0xFF) | channel(blue, rgb & 0xFF);
      EXPECT_EQ(x.pixel(kLeft + i * kBand + kBand / 2, kTop + kHeight / 2), pixel) << std::hex << "colour " << rgb;
    }
  }
  CloseWindow(w);
}

}  // namespace
