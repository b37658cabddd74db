// Journeys the random ones found wrong, shortened and played again as they
// were written: each runs clean, every picture equal to a fresh picture of
// what it holds and every undo showing the picture before its step (and,
// in the thread checker's build, with no race).
#include <gtest/gtest.h>

#include "journey/journey.h"
#include "journey/journey_shrink.h"

namespace qztest::journey {
namespace {

struct FoundJourney {
  const char* name;
  const char* moves;   // as the log writes them after "seed N:"
  int32_t stripPixels;  // as the journey that found it composited
  int plays = 1;        // a race the thread checker sees now and then: played more than once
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
    // Add Space painted its margins with no lock while the view's redraw,
    // which the enlargement had set going, read the same rows.
    {"space added again and again",
     "photo add-space[3,4,5,6] stroke[5,5,30,30] add-space[2,2,2,2] add-space[1,7,1,1] undo[1,760,40] "
     "add-space[6,1,0,2]",
     1, 3},
    // Radial Blur sets its centre as a change of its settings once chosen:
    // the re-render that asked for put the chosen mode in force over the
    // fill, and a redo of the choice left it waiting.
    {"Radial Blur chosen over a filled layer", "new-picture fill-layer mode(RadialBlur)", 1},
    // A changed option of a mode waiting for the fix put it in force over
    // the stroke painted before the choice.
    {"an option of Swirl chosen after a stroke",
     "photo stroke[12,14,1,18,24,8,24,2,26,3] mode(Swirl) option(Swirl)[2086,-42]", 1},
    // A colour chosen for a paint layer under another waited, and the next
    // stroke on it put the colour in force over the shape with no step to
    // undo: undone, the stroke left part of the shape in the new colour.
    {"a colour for a paint layer under another, then a stroke",
     "new-picture new-paint-layer choose-layer[0] shape[0,25,39,45,20] colour[255] stroke[10,10,20,20]", 1},
    // Swirl waiting on the picture's only layer when a layer was added over
    // it: the next stroke on it put Swirl in force over the first one.
    {"Swirl waiting on the only layer, a layer added, then a stroke on the first",
     "new-picture stroke[12,14,1,18,24,8,24,2,26,3] mode(Swirl) new-paint-layer choose-layer[0] stroke[10,10,20,20]",
     1},
    // Undone at the end, the choice of a mode on the layer above told the
    // selector its mode, though the current layer was the one below.
    {"a choice on another layer undone",
     "photo transparency[37]~ new-paint-layer choose-layer[1]~ mode(RubEmboss)~ turn[96]~ turn[97] "
     "stroke[13,9,2,39,9,50,38,46]~ new-paint-layer mode(BumpMap) stroke[11,8,27,2,14,24,13,46,4,4] mode(RubAdd) "
     "choose-layer[1]",
     64},
};

TEST(FoundJourney, PlaysClean) {
  for (const FoundJourney& found : kFound) {
    SCOPED_TRACE(found.name);
    const std::optional<WrittenJourney> written = ParseJourney(found.moves);
    ASSERT_TRUE(written);
    for (int play = 0; play < found.plays; ++play) {
      JourneyProgram program(found.stripPixels);
      const JourneyResult result = Journey(program, 1, {}).Replay(written->moves, written->photo);
      EXPECT_EQ(result.fault, "") << result.log;
    }
  }
}

}  // namespace
}  // namespace qztest::journey
