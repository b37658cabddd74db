// What pictures take, counted as their planes are made: a plane's block,
// a document with its first layer (about seven bytes a pixel, fourteen with an
// image layer, whose planes have undo planes of their own), every size up to
// the largest without wrapping, and sizes no
// plane can have. Nothing here allocates what it counts.
#include "image/memory_estimate.h"

#include <gtest/gtest.h>

#include "objects/qz_planes.h"

namespace {

TEST(MemoryEstimate, APlaneBlockIsItsPaddedRowsTableAndSlack) {
  struct Case {
    int32_t width, rows;
    uint64_t expected;
  } const cases[] = {
      {64, 10, 64 * 10 + 10 * 8 + 128},
      {65, 10, 128 * 10 + 10 * 8 + 128},
      {65536, 65538, uint64_t(65536) * 65538 + uint64_t(65538) * 8 + 128},
      {0, 10, 0},
      {10, -1, 0},
      {INT32_MAX, INT32_MAX, 0},  // far beyond any plane: refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.rows);
    EXPECT_EQ(Qz_PlaneBlockBytes(c.width, c.rows, 8), c.expected);
  }
}

TEST(MemoryEstimate, ANewDocumentTakesAboutSevenOrTenBytesAPixelAtEverySize) {
  struct Case {
    int32_t width, height, kind;
    double bytesPerPixel;
  } const cases[] = {
      {640, 480, 1, 7},      {640, 480, 2, 14},       {4096, 4096, 1, 7},
      {60000, 60000, 1, 7},  {65536, 65536, 1, 7},    {65536, 65536, 2, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " kind " << c.kind);
    const uint64_t bytes = qz::newDocumentBytes(c.width, c.height, 24, c.kind, 8);
    const double pixels = double(c.width) * c.height;
    EXPECT_GE(double(bytes), c.bytesPerPixel * pixels);
    EXPECT_LE(double(bytes), c.bytesPerPixel * pixels * 1.2);
  }
  // 60000 x 60000: about 23.5 GB.
  EXPECT_GT(qz::newDocumentBytes(60000, 60000, 24, 1, 8), uint64_t(23) << 30);
}

TEST(MemoryEstimate, SizesNoPlaneCanHaveCountAsEndless) {
  EXPECT_EQ(qz::imageBytes(kQzDocument, 0, 10, 24, 0), UINT64_MAX);
  EXPECT_EQ(qz::imageBytes(kQzDocument, 10, -3, 24, 0), UINT64_MAX);
  EXPECT_EQ(qz::imageBytes(kQzDocument, INT32_MAX, INT32_MAX, 24, 0), UINT64_MAX);
  EXPECT_EQ(qz::newDocumentBytes(INT32_MAX, INT32_MAX, 24, 1, 8), UINT64_MAX);
  EXPECT_EQ(qz::addBytes(UINT64_MAX - 1, 2), UINT64_MAX);
}

TEST(MemoryEstimate, ALoadCountsTheFilesBufferAndItsConversion) {
  const uint64_t plain = qz::loadedPictureBytes(1000, 1000, false);
  const uint64_t converted = qz::loadedPictureBytes(1000, 1000, true);
  EXPECT_GE(plain, uint64_t(7) * 1000 * 1000);
  EXPECT_EQ(converted - plain, 3 * Qz_PlaneBlockBytes(1000, 1000, 8));
}

}  // namespace
