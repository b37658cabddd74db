// The bump map's bytes pinned by hashes over busy pictures of awkward sizes
// at several settings (the data below as its picture).
#include "image/qz_mode_protocol.h"
#include "support/mode_golden.h"

namespace {

TEST(TextureGolden, BumpMap) {
  qztest::ExpectGoldenHashes({
      {{"BumpMap", {}}, 0x486a887132fa3e5cu},
      {{"BumpMap", {{kQzBumpMapSetRadius, 5}, {kQzBumpMapSetAngle, 30}, {kQzBumpMapSetAmount, -150},
                    {kQzBumpMapSetColour, 1}}}, 0x9e749a0b2cdeb879u},
      {{"BumpMap", {{kQzBumpMapSetRadius, 128}, {kQzBumpMapSetAngle, 250}, {kQzBumpMapSetAmount, 200}}}, 0xf43aed5f55b473c8u},
      {{"BumpMap", {{kQzBumpMapSetRadius, 2}, {kQzBumpMapSetAngle, 90}, {kQzBumpMapSetAmount, 37}}}, 0x70f4d46b75eaec18u},
  });
}

}  // namespace
