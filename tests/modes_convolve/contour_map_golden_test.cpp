// The contour map pinned byte for byte: no move, moves along every
// quarter, grids of one pixel and long narrow ones, over pictures of
// awkward sizes (grey documents are left to their caller).
#include <gtest/gtest.h>

#include "compositor/mode_golden.h"
#include "modes/qz_relief_modes.h"

namespace {

constexpr uint32_t kAmount = kQzContourSetAmount, kAngle = kQzContourSetAngle;
constexpr uint32_t kGridX = kQzContourSetGridX, kGridY = kQzContourSetGridY;

TEST(ContourMapGolden, OutputIsPinned) {
  const qztest::GoldenCase cases[] = {
      {{"ContourMap", {}}, 0x9ce36dbcd004782cu, 0xedd7b7ab896ff6d0u},
      {{"ContourMap", {{kAmount, 0}}}, 0xc645a2e7114228c2u, 0xedd7b7ab896ff6d0u},
      {{"ContourMap", {{kAmount, 255}, {kAngle, 200}, {kGridX, 1}, {kGridY, 1}}}, 0xed9cb8e617bff3b8u, 0xedd7b7ab896ff6d0u},
      {{"ContourMap", {{kAmount, 90}, {kAngle, -45}, {kGridX, 37}, {kGridY, 3}}}, 0x55eace1acca1b654u, 0xedd7b7ab896ff6d0u},
      {{"ContourMap", {{kAmount, 170}, {kAngle, 100}, {kGridX, 255}}}, 0xddefbb7aa30f9198u, 0xedd7b7ab896ff6d0u},
  };
  qztest::ExpectGolden(cases);
}

}  // namespace
