// Journeys the random ones found wrong, shortened and played again as they
// were written: each runs clean, every picture equal to a fresh picture of
// what it holds and every undo showing the picture before its step.
#include <gtest/gtest.h>

#include "journey/journey.h"
#include "journey/journey_shrink.h"

namespace qztest::journey {
namespace {

struct FoundJourney {
  const char* name;
  const char* moves;   // as the log writes them after "seed N:"
  int32_t stripPixels;  // as the journey that found it composited
};

const FoundJourney kFound[] = {
    // An image layer scaled with the picture showed its background alone
    // under the stroke's transparency: the line went black.
    {"a line on an image layer, then Double Size", "new-picture new-image-layer shape[0,38,20,6,27] scale[78]", 1},
    // Swirl kept its centre where the layer's middle was before the half
    // turn moved the layer (the picture, larger than the layer after a
    // turn by an angle, kept its size): much of its twist fell off the
    // picture into black.
    {"Swirl chosen over a layer smaller than the picture, then a half turn",
     "photo new-paint-layer stroke[1,16,15,19,2,-3,12,9] rotate[-145,0] mode(Swirl) turn[97]", 64},
};

TEST(FoundJourney, PlaysClean) {
  for (const FoundJourney& found : kFound) {
    SCOPED_TRACE(found.name);
    const std::optional<WrittenJourney> written = ParseJourney(found.moves);
    ASSERT_TRUE(written);
    JourneyProgram program(found.stripPixels);
    const JourneyResult result = Journey(program, 1, {}).Replay(written->moves, written->photo);
    EXPECT_EQ(result.fault, "") << result.log;
  }
}

}  // namespace
}  // namespace qztest::journey
