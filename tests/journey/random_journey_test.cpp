// Random journeys through the program's own commands, checked step by step
// against the pictures they showed. CI takes a few short journeys from
// fixed seeds; by hand, longer ones from fresh seeds:
//   QZ_JOURNEY_SEED=<first seed, or "fresh"> QZ_JOURNEY_RUNS=<journeys>
//   QZ_JOURNEY_STEPS=<steps each> QZ_JOURNEY_ALL=1 (every step kind)
//   QZ_JOURNEY_OFF=<step kinds never taken, such as "crop,mode">
//   QZ_JOURNEY_START=photo|new (else the seed chooses) test_journey
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "journey/journey.h"
#include "objects/object_quarantine.h"

namespace qztest::journey {
namespace {

// Step kinds the fixed journeys leave out while a fault they meet is open
// (QZ_JOURNEY_ALL=1 takes them all the same); none at present.
const std::set<Step> kOpenFaults = {};

uint32_t Setting(const char* name, uint32_t otherwise) {
  const char* value = std::getenv(name);
  if (!value || !*value) return otherwise;
  if (std::string(value) == "fresh")
    return uint32_t(std::chrono::system_clock::now().time_since_epoch().count());
  return uint32_t(std::strtoul(value, nullptr, 10));
}

// Step kinds named in a list such as "crop,mode".
std::set<Step> StepsNamed(const char* list) {
  std::set<Step> steps;
  const std::string names = list ? std::string(",") + list + "," : "";
  for (int i = 0; i <= int(Step::Redo); ++i)
    if (names.find(std::string(",") + StepName(Step(i)) + ",") != std::string::npos) steps.insert(Step(i));
  return steps;
}

TEST(RandomJourney, EveryUndoShowsThePictureBeforeTheStepAndRedoAllEndsWhereTheJourneyDid) {
  const uint32_t firstSeed = Setting("QZ_JOURNEY_SEED", 1);
  const uint32_t runs = Setting("QZ_JOURNEY_RUNS", 3);
  const int steps = int(Setting("QZ_JOURNEY_STEPS", 20));
  std::set<Step> off = Setting("QZ_JOURNEY_ALL", 0) ? std::set<Step>{} : kOpenFaults;
  const std::set<Step> alsoOff = StepsNamed(std::getenv("QZ_JOURNEY_OFF"));
  off.insert(alsoOff.begin(), alsoOff.end());
  const std::string startName = std::getenv("QZ_JOURNEY_START") ? std::getenv("QZ_JOURNEY_START") : "";
  const Start start = startName == "photo" ? Start::Photo : startName == "new" ? Start::NewPicture : Start::Either;
  int clean = 0;
  for (uint32_t run = 0; run < runs; ++run) {
    const uint32_t seed = firstSeed + run;
    JourneyProgram program;
    const JourneyResult result = Journey(program, seed, off).Run(steps, start);
    clean += result.stepsRun;
    EXPECT_EQ(result.fault, "") << result.log;
    // What the quarantine of disposed objects holds after a session.
    std::printf("journey seed %u: %d steps%s, %zu KiB of disposed objects held\n", seed, result.stepsRun,
                result.fault.empty() ? " clean" : "", qz::objects::objectQuarantine().bytes() / 1024);
  }
  std::printf("%d steps run clean\n", clean);
}

}  // namespace
}  // namespace qztest::journey
