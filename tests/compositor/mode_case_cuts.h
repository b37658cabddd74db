// The cut and fetch checks over a family's table of mode cases: one test
// per case for the same bytes however cut (each stays short under the
// thread sanitizer), and every case reading only what it fetched. Defines
// a parameterized test, so include it from one file of a test program and
// name the family's cases there:
//   QZ_MODE_CASE_CUT_TESTS(FamilyCutsAndThreads, Cases());
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compositor/compositor_kit.h"

namespace qztest {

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

// The cut test of every case of `cases` (a std::vector<ModeCase>) and the
// fetch test over all of them, in test suite `Suite`.
#define QZ_MODE_CASE_CUT_TESTS(Suite, cases)                                                               \
  INSTANTIATE_TEST_SUITE_P(Suite, SameBytesHoweverCut, testing::ValuesIn(cases), qztest::CaseTestName); \
  TEST(Suite, ReadsOnlyWhatItFetchedOnAnUpperLayer) { qztest::ExpectEveryCaseReadsOnlyWhatItFetched(cases); }
