// The roll blur pinned byte for byte: from its tables and evaluated
// directly, narrow and wide arcs, every quality, centres inside, on the
// corner and off the picture, over pictures of awkward sizes, 24-bit and
// grey.
#include <gtest/gtest.h>

#include "compositor/mode_golden.h"

namespace {

TEST(RollBlurGolden, OutputIsPinned) {
  const qztest::GoldenCase cases[] = {
      {{"RollBlur", {}}, 0xa7a871b7bbebad34u, 0xa278ae778279f989u},
      {{"RollBlur", {{2698, 40}, {2738, 11}, {2758, 19}}}, 0xb6b019a65c2aea7du, 0xa1295b53c30b8b95u},
      {{"RollBlur", {{2698, 30}, {2718, 60}}}, 0xab594a5785377b27u, 0xe6eda38de52dca66u},
      {{"RollBlur", {{2698, 100}, {2718, 99}}}, 0xd688b4c90ebdeaa4u, 0x5fbb8ee9ca407e7bu},
      {{"RollBlur", {{2698, 100}, {2718, 1}, {2738, 0}, {2758, 0}}}, 0x575ca9a605627057u, 0x828fb2af9ce300b3u},
      {{"RollBlur", {{2698, 80}, {2738, -40}, {2758, 10}}}, 0xc32578b20c7b1d5cu, 0x7db18c2f0476c372u},
      {{"RollBlur", {{2698, 45}, {2718, 70}, {2808, 1}}}, 0xa799312ee44a348u, 0x4683fedc11fd6b57u},
      {{"RollBlur", {{2698, 100}, {2808, 1}, {2738, 3}, {2758, 30}}}, 0xf451aac235b97d0au, 0xb0cb49b25bd072e9u},
  };
  qztest::ExpectGolden(cases);
}

}  // namespace
