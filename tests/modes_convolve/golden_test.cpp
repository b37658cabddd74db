// The convolution family's bytes pinned by hashes over busy pictures of
// awkward sizes, colour and grey, at several settings each.
#include "modes/qz_convolve_mode.h"
#include "modes/qz_relief_modes.h"
#include "support/mode_golden.h"

namespace {

// Sets a matrix of the given size, its weights row by row.
std::function<void(Qz_Object*)> Matrix(int32_t size, std::vector<int32_t> weights) {
  return [size, weights](Qz_Object* mode) {
    Qz_DoMethod(mode, kQzConvolveSetMatrixSize, uint32_t(size));
    for (size_t i = 0; i < weights.size(); ++i)
      Qz_DoMethod(mode, kQzConvolveSetMatrixEntry, uint32_t(i / size_t(size)), uint32_t(i % size_t(size)),
                  uint32_t(uint16_t(int16_t(weights[i]))));
  };
}

TEST(ConvolveGolden, ConvolveSharpenEdgesAndRelief) {
  qztest::ExpectGoldenHashes({
      {{"Convolve", {}}, 0xd65b871639f6452eu},
      {{"Convolve", {}}, 0xa6b1c493260901f0u, Matrix(1, {3})},
      {{"Convolve", {}}, 0xaf1fd0ce14bbc0ebu, Matrix(2, {1, -2, 4, 1})},
      {{"Convolve", {}}, 0xacf09cd7eadc1772u, Matrix(5, {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1})},
      // Weights whose sums outgrow 16 bits, a negative divisor's worth of sum.
      {{"Convolve", {}}, 0xa6776594ff071c8eu, Matrix(7, {300, 0, 0, -9000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 32767, 0, 0, 0, 0, 0, 0, -20000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, -4001})},
      {{"Convolve", {}}, 0xe0297a6ff8364dd0u, Matrix(3, {0, -1, 0, -1, 3, -1, 0, -1, 0})},
      {{"Sharpen", {}}, 0x8419402d9db36087u},
      {{"Sharpen", {{kQzSharpenSetAmount, 30}, {kQzSharpenSetRadius, 3}}}, 0x81c19f76face3ff9u},
      {{"EdgeDetect", {}}, 0xb90f56169c8eef17u},
      {{"EdgeDetect", {{kQzEdgeSetStrength, 7}, {kQzEdgeSetInvert, 1}}}, 0xdc58a1f48b02da87u},
      {{"Emboss", {}}, 0xac452565d2e4bdcfu},
      {{"Emboss", {{kQzModeSetAngle, 200}, {kQzModeSetRadius, 5}, {kQzModeSetAmount, 170}, {kQzModeSetColourMode, 1}}}, 0xa49dc148d44ab3a4u},
      {{"BasRelief", {}}, 0xa2142f73cdbb25abu},
      {{"BasRelief", {{kQzModeSetAngle, 33}, {kQzModeSetRadius, 3}, {kQzModeSetAmount, 60}}}, 0x0b26a12281744571u},
  });
}

}  // namespace
