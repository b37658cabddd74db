// The rank filters' and the glow and star modes' bytes pinned by hashes over
// busy pictures of awkward sizes, colour and grey, at several settings each.
#include "modes/rank_filters.h"
#include "support/mode_golden.h"

namespace {

// Despeckle's method ids: the same numbers rank_filters_test.cpp names kDespeckleSetRadius,
// kDespeckleLow, kDespeckleSetThreshold and kDespeckleBelow.
constexpr uint32_t kDespeckleSetRadius = 0x814, kDespeckleLowQuality = 0x832, kDespeckleSetThreshold = 0x83C,
                   kDespeckleBelow = 0x850;
// GlowEdges' width and brightness ids, equal to kGlowWidth and kGlowBrightness in
// stylise_test.cpp.
constexpr uint32_t kGlowSetWidth = 0x86E, kGlowSetBrightness = 0x878;
constexpr uint32_t kStellateSetRadius = 0x826, kStellateSetAngle = 0x83A, kStellateSetDensity = 0x84E;
using qz::modes::rank::kSetFilterXRadius;
using qz::modes::rank::kSetFilterYRadius;

// Each entry pairs a mode name and its list of (method id, value) settings with the hash expected
// of its output; an empty list renders the mode with no setting changed. Median's radius 16 is the
// largest it keeps.
TEST(RankGolden, MediansAndDespeckle) {
  qztest::ExpectGoldenHashes({
      {{"Median", {}}, 0x1aaf94892b4ca2dcu},
      {{"Median", {{kQzModeSetRadius, 2}}}, 0xc72d7ae26f815cbbu},
      {{"Median", {{kQzModeSetRadius, 5}}}, 0xc670afaeff38615du},
      {{"Median", {{kQzModeSetRadius, 16}}}, 0x12dc10946e53528cu},
      {{"RemoveNoise", {}}, 0x0012f557b3ac184du},
      {{"RemoveNoise", {{kQzModeSetThreshold, 1}}}, 0xf87e8b3ca8070374u},
      {{"Despeckle", {}}, 0xc9c10566da4ff752u},
      {{"Despeckle", {{kDespeckleSetRadius, 3}, {kDespeckleLowQuality, 1}}}, 0xca90747349876a03u},
      {{"Despeckle", {{kDespeckleSetRadius, 2}, {kDespeckleSetThreshold, 20}, {kDespeckleBelow, 1}}}, 0x5b256193208d6365u},
  });
}

// Max and Min take separate horizontal and vertical radii; a radius of 0 on one axis narrows the
// window to a single column or row.
TEST(RankGolden, MaximumAndMinimum) {
  qztest::ExpectGoldenHashes({
      {{"Max", {}}, 0x2677d78359ce818fu},
      {{"Max", {{kSetFilterXRadius, 0}, {kSetFilterYRadius, 3}}}, 0xb6f7fc018abcf5beu},
      {{"Min", {}}, 0xbbfa77ce644cca5du},
      {{"Min", {{kSetFilterXRadius, 5}, {kSetFilterYRadius, 1}}}, 0xd7afbfcd41a907b2u},
  });
}

// GlowEdges' brightness runs from 40 to 500 and Stellate's radius from 9 to 255, so the hashes
// also pin how each treats large settings.
TEST(RankGolden, GlowEdgesAndStellate) {
  qztest::ExpectGoldenHashes({
      {{"GlowEdges", {}}, 0xecf6b81c3907dfd0u},
      {{"GlowEdges", {{kGlowSetWidth, 1}, {kGlowSetBrightness, 40}}}, 0x0b324f9976954f04u},
      {{"GlowEdges", {{kGlowSetWidth, 7}, {kGlowSetBrightness, 500}}}, 0xf27c4931264fa518u},
      {{"GlowEdges", {{kGlowSetWidth, 3}, {kGlowSetBrightness, 117}}}, 0xe0bdd7eebd6120bfu},
      {{"Stellate", {}}, 0x4e263e3878d8499cu},
      {{"Stellate", {{kStellateSetRadius, 20}, {kStellateSetAngle, 30}, {kStellateSetDensity, 100}}}, 0x6fa679ee8e259749u},
      {{"Stellate", {{kStellateSetRadius, 255}, {kStellateSetDensity, 1}}}, 0x509745a48a38d2b0u},
      {{"Stellate", {{kStellateSetRadius, 9}, {kStellateSetAngle, 300}, {kStellateSetDensity, 35}}}, 0xb454f0c542ea4600u},
  });
}

}  // namespace
