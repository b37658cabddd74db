// Pixelize pinned byte for byte: cells of one pixel, of the default six,
// long and tall ones and ones wider than the picture, over pictures of
// awkward sizes (grey documents are left to their caller).
#include <gtest/gtest.h>

#include "compositor/mode_golden.h"

namespace {

TEST(PixelizeGolden, OutputIsPinned) {
  const qztest::GoldenCase cases[] = {
      {{"Pixelize", {}}, 0xa39bc634061eb33au, 0xedd7b7ab896ff6d0u},
      {{"Pixelize", {{0x820, 1}, {0x834, 1}}}, 0x8dfaf7785ee7aecfu, 0xedd7b7ab896ff6d0u},
      {{"Pixelize", {{0x820, 7}, {0x834, 3}}}, 0xa905477fbcc72b9cu, 0xedd7b7ab896ff6d0u},
      {{"Pixelize", {{0x820, 2}, {0x834, 256}}}, 0x3df14e7572c1c735u, 0xedd7b7ab896ff6d0u},
      {{"Pixelize", {{0x820, 256}, {0x834, 2}}}, 0x22abb8b1fcd478aeu, 0xedd7b7ab896ff6d0u},
      {{"Pixelize", {{0x820, 16}, {0x834, 5}}}, 0xb736781c1181370bu, 0xedd7b7ab896ff6d0u},
      {{"Pixelize", {{0x820, 33}, {0x834, 9}}}, 0x23b331e319b5a66du, 0xedd7b7ab896ff6d0u},
  };
  qztest::ExpectGolden(cases);
}

}  // namespace
