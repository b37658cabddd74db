// The vision modes and the flips pinned byte for byte: every sample set, each
// combine, distances from none to the whole picture and angles all round,
// over pictures of awkward sizes, 24-bit and grey.
#include <gtest/gtest.h>

#include "compositor/mode_golden.h"

namespace {

TEST(VisionGolden, OutputIsPinned) {
  const qztest::GoldenCase cases[] = {
      {{"DoubleVision", {}}, 0x8b96406b30430a35u, 0x1424806ae2cb9f51u},
      {{"DoubleVision", {{2086, 0}, {2066, 1}}}, 0x8dfaf7785ee7aecfu, 0x9b403a5c23a87ca3u},
      {{"DoubleVision", {{2106, 2}, {2066, 100}, {2086, 137}}}, 0x2cb5b6c62453b6b0u, 0xb664a881265dbfe4u},
      {{"TripleVision", {{2066, 100}, {2086, 33}, {2106, 2}}}, 0xe97b57c10daecbdeu, 0xc573fd5f10f99cbbu},
      {{"TripleVision", {{2106, 0}}}, 0x2f134cfa9036497bu, 0xff8f6321c74e2de2u},
      {{"QuadVision", {{2106, 0}, {2086, 200}}}, 0xbb13855cfa4202c4u, 0xa034b7e0c6aae988u},
      {{"QuadVision", {{2106, 2}, {2066, 13}}}, 0x32b5bb463d59048du, 0x2d379c6922335315u},
      {{"PentaVision", {}}, 0x7f6e6358c7dc4439u, 0x60873414da8693eau},
      {{"PentaVision", {{2106, 2}, {2066, 70}}}, 0xbdcc567b1ad59973u, 0x9adead98e207d0e5u},
      {{"PentaVision", {{2106, 0}, {2086, -300}}}, 0x8dcefd94e2b7e9beu, 0x8e1a29b96e089da0u},
      {{"OctaVision", {{2086, 17}, {2066, 90}}}, 0x82d9baff4f6d1276u, 0xf1ec7b0417cce1e5u},
      {{"OctaVision", {{2106, 2}}}, 0x3e031ff79d1b4b08u, 0x18bf81d30ec47527u},
      {{"NonaVision", {{2106, 2}, {2086, -120}}}, 0xfc4bb3117d1c7b81u, 0xe9badb9199db5ff5u},
      {{"NonaVision", {{2106, 0}, {2066, 25}}}, 0x5d691e1f1a0e61f6u, 0x601de195accca0f8u},
      {{"FlipX", {}}, 0xbc3ee2b539e1b805u, 0},
      {{"FlipY", {}}, 0x1084db67c02b3befu, 0},
  };
  qztest::ExpectGolden(cases);
}

}  // namespace
