// The cut and fetch checks over a family's table of mode cases: one test
// per case for the same bytes however cut (each stays short under the
// thread sanitizer), and every case reading only what it fetched. Defines
// a parameterized test, so include it from one file of a test program and
// instantiate it there with the family's cases:
//   INSTANTIATE_TEST_SUITE_P(Family, SameBytesHoweverCut, testing::ValuesIn(Cases()), qztest::CaseTestName);
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"

namespace qztest {

inline void PrintTo(const ModeCase& c, std::ostream* os) { *os << CaseName(c); }

// "Median3" for the fourth case of the table.
inline std::string CaseTestName(const testing::TestParamInfo<ModeCase>& info) {
  return std::string(info.param.mode) + std::to_string(info.index);
}

inline void ExpectEveryCaseReadsOnlyWhatItFetched(const std::vector<ModeCase>& cases) {
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(CaseName(c));
    ExpectCaseReadsOnlyWhatItFetched(c);
  }
}

}  // namespace qztest

namespace {

class SameBytesHoweverCut : public testing::TestWithParam<qztest::ModeCase> {};

TEST_P(SameBytesHoweverCut, WholeInBlocksAndOnAnyWorkers) {
  SCOPED_TRACE(qztest::CaseName(GetParam()));
  qztest::ExpectCaseSameHoweverCut(GetParam());
}

}  // namespace
