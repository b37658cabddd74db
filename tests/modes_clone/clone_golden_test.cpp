// Clone and roll pinned byte for byte: clamped and wrapped shifts, offsets
// inside, beyond and far beyond the picture, over pictures of awkward sizes
// (grey documents are left to their caller).
#include <gtest/gtest.h>

#include "compositor/mode_golden.h"
#include "image/qz_mode_protocol.h"

namespace {

constexpr uint32_t kX = kQzCloneSetX, kY = kQzCloneSetY, kWrap = kQzCloneSetWrap;

TEST(CloneGolden, OutputIsPinned) {
  const qztest::GoldenCase cases[] = {
      {{"Clone", {}}, 0x8dfaf7785ee7aecfu, 0xedd7b7ab896ff6d0u},
      {{"Clone", {{kX, 5}, {kY, -3}}}, 0x40398881f6061367u, 0xedd7b7ab896ff6d0u},
      {{"Clone", {{kX, -205}, {kY, 40}}}, 0xe2e73673070641e3u, 0xedd7b7ab896ff6d0u},
      {{"Clone", {{kX, -205}, {kY, 40}, {kWrap, 1}}}, 0x726afdd68da7b0bfu, 0xedd7b7ab896ff6d0u},
      {{"Clone", {{kX, 1000}, {kY, 9}, {kWrap, 1}}}, 0x828b7c1d6259aa7bu, 0xedd7b7ab896ff6d0u},
      {{"Clone", {{kX, -3}, {kY, 100000}}}, 0x70752fa2f3e49a8eu, 0xedd7b7ab896ff6d0u},
      {{"Roll", {}}, 0x8dd20b2e42dd4741u, 0xedd7b7ab896ff6d0u},
      {{"Roll", {{kX, -7}, {kY, 3}}}, 0xab8003a2bceada5bu, 0xedd7b7ab896ff6d0u},
  };
  qztest::ExpectGolden(cases);
}

}  // namespace
