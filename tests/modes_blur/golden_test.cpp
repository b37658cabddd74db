// The blurs' bytes pinned by hashes over busy pictures of awkward sizes,
// colour and grey, at several settings each.
#include "blur_test_kit.h"
#include "modes/blur_directional.h"
#include "support/mode_golden.h"

namespace {

using qztest::GoldenCase;

// Setter identifiers for BloomBlur, written as plain numbers. The panels test gives BloomBlur's
// two radius gadgets these same values.
constexpr uint32_t kBloomSetXRadius = 2458, kBloomSetYRadius = 2478;
// PlusBlur is driven through these two setters, not through the kQzDirectionalSet* constants that
// CrossBlur and StarBlur take below.
constexpr uint32_t kPlusSetLength = 2066, kPlusSetPercent = 2086;

// The radii are 0, 1, 2, the mode's first value (the empty list), 4, 6, 7, 11 and 29. The panels
// test shows the first value is 3 and 29 is the top of the slider range, so the cases run from no
// blur to the largest radius.
TEST(BlurGolden, GaussianBlur) {
  // Each entry pairs a mode name and the setter-value pairs applied to it with the hash its
  // rendered bytes must give. An empty list leaves every setting at its first value.
  qztest::ExpectGoldenHashes({
      {{"GaussianBlur", {{kQzModeSetRadius, 0}}}, 0xa6b1c493260901f0u},
      {{"GaussianBlur", {{kQzModeSetRadius, 1}}}, 0xe1e3c8715a2237c9u},
      {{"GaussianBlur", {{kQzModeSetRadius, 2}}}, 0x01f48eb3990e8c09u},
      {{"GaussianBlur", {}}, 0xfe4e712b04cfb1b5u},
      {{"GaussianBlur", {{kQzModeSetRadius, 4}}}, 0xcd9c6651e1b7d024u},
      {{"GaussianBlur", {{kQzModeSetRadius, 6}}}, 0x80f5929cd31e9df5u},
      {{"GaussianBlur", {{kQzModeSetRadius, 7}}}, 0x21ce955449296b69u},
      {{"GaussianBlur", {{kQzModeSetRadius, 11}}}, 0xd25f9c302afc7766u},
      {{"GaussianBlur", {{kQzModeSetRadius, 29}}}, 0x4087685a142839dcu},
  });
}

// Radius pairs with zero on one axis, unequal radii and a wide X radius of 40 come first. Then
// each subclass runs at its first values, with BloomBlur and UnsharpMask also at explicit
// settings.
TEST(BlurGolden, BoxBlurAndItsSubclasses) {
  qztest::ExpectGoldenHashes({
      {{"Blur", {{kQzModeSetXRadius, 1}, {kQzModeSetYRadius, 1}}}, 0xc911e26033570ac1u},
      {{"Blur", {{kQzModeSetXRadius, 0}, {kQzModeSetYRadius, 2}}}, 0xefb2b24ea2d84ad1u},
      {{"Blur", {{kQzModeSetXRadius, 3}, {kQzModeSetYRadius, 0}}}, 0x80ad2cff87705e48u},
      {{"Blur", {{kQzModeSetXRadius, 2}, {kQzModeSetYRadius, 5}}}, 0x6169f462bbc08330u},
      {{"Blur", {{kQzModeSetXRadius, 40}, {kQzModeSetYRadius, 7}}}, 0xf8d72ff33f74fa56u},
      {{"BloomBlur", {}}, 0xca80a5ebf5af9158u},
      {{"BloomBlur", {{kBloomSetXRadius, 1}, {kBloomSetYRadius, 4}}}, 0xbe546979bebe3237u},
      {{"FireBlur", {}}, 0x6184c26278c7a570u},
      {{"Glow", {}}, 0x1126caafbb631247u},
      {{"HSVBlur", {}}, 0xc6b35a1f491410f7u},
      {{"UnsharpMask", {}}, 0xf4e2a05bbe3494beu},
      {{"UnsharpMask", {{kQzModeSetRadius, 4}, {kQzModeSetAmount, 90}, {kQzModeSetThreshold, 6}}}, 0x5fd03bc057c2dc06u},
  });
}

// CrossBlur runs at lengths 1 and 255, the ends of its panel's 1..255 slider. Its angles include
// 200, past a half turn, and its percent runs from the full 100 down to 5.
TEST(BlurGolden, DirectionalBlurs) {
  qztest::ExpectGoldenHashes({
      {{"MotionBlur", {}}, 0x4d9de04d93328333u},
      {{"PanBlur", {{kQzDirectionalSetLength, 9}, {kQzDirectionalSetAngle, 120}}}, 0x10764a2cfab90133u},
      {{"CrossBlur", {}}, 0xe44dbb0424c47f06u},
      {{"CrossBlur", {{kQzDirectionalSetLength, 1}, {kQzDirectionalSetAngle, 0}, {kQzDirectionalSetPercent, 100}}}, 0x88843de03d75510fu},
      {{"CrossBlur", {{kQzDirectionalSetLength, 40}, {kQzDirectionalSetAngle, 200}, {kQzDirectionalSetPercent, 100}}}, 0x83558ea699286edfu},
      {{"CrossBlur", {{kQzDirectionalSetLength, 255}, {kQzDirectionalSetAngle, 45}, {kQzDirectionalSetPercent, 100}}}, 0x3d226aa18cb5275du},
      {{"CrossBlur", {{kQzDirectionalSetLength, 30}, {kQzDirectionalSetAngle, 10}, {kQzDirectionalSetPercent, 5}}}, 0xcbae9cd534797137u},
      {{"PlusBlur", {}}, 0xa5853a2e92f801c1u},
      {{"PlusBlur", {{kPlusSetLength, 3}, {kPlusSetPercent, 100}}}, 0x5146539a8b6990e7u},
      {{"StarBlur", {}}, 0x1501fd18f492554au},
      {{"StarBlur", {{kQzDirectionalSetLength, 255}, {kQzDirectionalSetAngle, 30}, {kQzDirectionalSetPercent, 100}}}, 0xde644a93a25518abu},
      {{"StarBlur", {{kQzDirectionalSetLength, 5}, {kQzDirectionalSetAngle, 90}, {kQzDirectionalSetPercent, 20}}}, 0x61a9518e487c2715u},
  });
}

}  // namespace
