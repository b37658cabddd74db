// Random journeys through the program's own commands, checked step by step
// against the pictures they showed and against fresh pictures of what they
// hold. CI takes a few short journeys from fixed seeds; by hand, longer
// ones from fresh seeds:
//   QZ_JOURNEY_SEED=<first seed, or "fresh"> QZ_JOURNEY_RUNS=<journeys>
//   QZ_JOURNEY_STEPS=<steps each> QZ_JOURNEY_ALL=1 (every step kind)
//   QZ_JOURNEY_OFF=<step kinds never taken, such as "crop,mode">
//   QZ_JOURNEY_MODES=<the modes chosen, such as "Swirl,GaussianBlur">
//   QZ_JOURNEY_START=photo|new (else the seed chooses)
//   QZ_JOURNEY_STRIPS=<least pixels of a compositing strip, 1 the finest;
//   else the seed chooses among the program's own, 1 and 64>
//   QZ_JOURNEY_SHRINK=<most journeys played to shorten one that went wrong>
//   test_journey --gtest_filter='RandomJourney.*'
// A journey from its log (the text after "seed N:", up to "|"), played again
// (QZ_JOURNEY_RUNS times, until it goes wrong) and, with QZ_JOURNEY_SHRINK,
// shortened:
//   QZ_JOURNEY_REPLAY='photo stroke[3,4,20,9]=4 ...' QZ_JOURNEY_STRIPS=1 test_journey
// A hundred journeys of 150 steps take about two hours a process; several
// processes may run side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <unistd.h>

#include "journey/journey.h"
#include "journey/journey_shrink.h"
#include "objects/object_quarantine.h"

namespace qztest::journey {
namespace {

// Step kinds and modes the fixed journeys leave out while a fault they
// meet is open (QZ_JOURNEY_ALL=1 takes them all the same).
const std::set<Step> kOpenFaults = {};
const std::set<std::string> kOpenModeFaults = {};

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
  for (int i = 0; i <= int(Step::AddSpace); ++i)
    if (names.find(std::string(",") + StepName(Step(i)) + ",") != std::string::npos) steps.insert(Step(i));
  return steps;
}

// The memory the process holds, to see it stays flat over many journeys.
long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Mode keys named in a list such as "Swirl,GaussianBlur".
std::vector<std::string> ModesNamed(const char* list) {
  std::vector<std::string> modes;
  std::istringstream in(list ? list : "");
  for (std::string mode; std::getline(in, mode, ',');)
    if (!mode.empty()) modes.push_back(mode);
  return modes;
}

// A journey that went wrong, shortened when asked.
void ReportShortened(const JourneyResult& result, int32_t strips, const std::set<Step>& off) {
  const int tries = int(Setting("QZ_JOURNEY_SHRINK", 0));
  if (result.fault.empty() || tries <= 0) return;
  const Shortened shortened = Shrink({result.photo, result.moves}, result.fault, strips, off, tries);
  std::printf("shortened in %d tries to %zu moves (strips of %d pixels): %s\n  %s\n", shortened.tries,
              shortened.moves.size(), strips, JourneyText(result.photo, shortened.moves).c_str(),
              shortened.fault.c_str());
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
  if (const char* replay = std::getenv("QZ_JOURNEY_REPLAY")) {
    const std::optional<WrittenJourney> written = ParseJourney(replay);
    ASSERT_TRUE(written) << "not a journey: " << replay;
    const int32_t strips = int32_t(Setting("QZ_JOURNEY_STRIPS", 0));
    // Played QZ_JOURNEY_RUNS times in this process (once unless set).
    for (uint32_t run = 0; run < Setting("QZ_JOURNEY_RUNS", 1); ++run) {
      JourneyResult result;
      {
        JourneyProgram program(strips);
        result = Journey(program, firstSeed, off).Replay(written->moves, written->photo);
      }
      EXPECT_EQ(result.fault, "") << "play " << run + 1 << ": " << result.log;
      ReportShortened(result, strips, off);
      if (!result.fault.empty()) break;
    }
    return;
  }
  std::vector<std::string> modes = ModesNamed(std::getenv("QZ_JOURNEY_MODES"));
  if (modes.empty() && !Setting("QZ_JOURNEY_ALL", 0))
    for (const std::string& mode : OfferedModes())
      if (!kOpenModeFaults.contains(mode)) modes.push_back(mode);
  int clean = 0;
  for (uint32_t run = 0; run < runs; ++run) {
    const uint32_t seed = firstSeed + run;
    // Small pictures cut into strips as a poster is, on the worker threads, or composited whole.
    constexpr int32_t kStrips[] = {0, 1, 64};
    const int32_t strips = int32_t(Setting("QZ_JOURNEY_STRIPS", uint32_t(kStrips[seed % 3])));
    JourneyResult result;
    size_t held = 0;
    {
      JourneyProgram program(strips);
      result = Journey(program, seed, off, modes).Run(steps, start);
      // What the quarantine of disposed objects holds after a session.
      held = qz::objects::objectQuarantine().bytes();
    }
    clean += result.stepsRun;
    EXPECT_EQ(result.fault, "") << "strips of " << strips << " pixels, " << result.log;
    std::printf("journey seed %u (strips of %d pixels): %d steps%s, %d pictures as fresh ones, %zu KiB of disposed "
                "objects held, %ld KiB resident\n",
                seed, strips, result.stepsRun, result.fault.empty() ? " clean" : "", result.freshChecks, held / 1024,
                ResidentKiB());
    ReportShortened(result, strips, off);
  }
  std::printf("%d steps run clean\n", clean);
}

}  // namespace
}  // namespace qztest::journey
