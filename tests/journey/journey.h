// A random journey through the program: a photo opened or a picture made
// with File > New, then strokes and shapes in modes chosen from the mode
// selector and their options changed, fills, crops, scaling, turns by any
// angle, flips and added space, text, new layers, the current layer chosen,
// its transparency and its secondary image (a new one, another photo or
// none), and Fix, undone and redone in any order with the pointer
// anywhere; and at the end everything undone and redone again. Every
// picture is checked against the history (an undo shows the picture from
// before the step it undid, and undo-all then redo-all brings back the last
// picture exactly) and against a fresh picture made from what it holds
// (fresh_picture.h). A step that changes what shows without a step on the
// undo list (an option, a transparency, a secondary image) leaves the
// history only what it shows from then on; an option of a mode chosen but
// waiting for its layer's fix must change nothing shown.
//
// Each step taken is a move with everything it chose (a path, a colour, a
// menu command), written in the log as text a journey can be played from
// again, in full or shortened (journey_shrink.h).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "journey/journey_program.h"
#include "journey/picture_history.h"

namespace qztest::journey {

enum class Step {
  Stroke,     // freehand
  Shape,      // line, rectangle or ellipse
  Fill,       // the fill tool
  FillLayer,  // Layer > Fill
  Mode,       // a mode from the selector's pop-up
  Crop,       // a drag with the crop tool, then Crop
  Scale,      // twice or half the size
  Turn,       // a quarter or half turn
  Flip,       // the picture mirrored
  FlipLayer,  // the current layer mirrored
  Text,       // a text box typed into
  NewPaintLayer,  // Layer > New > Paint Layer
  NewImageLayer,  // Layer > New > Image Layer
  Fix,        // the tool bar's Fix
  Colour,     // another current colour
  Undo,       // Ctrl+Z with the pointer anywhere
  Redo,       // Edit > Redo with the pointer anywhere
  Option,     // an option of the current mode, as its panel sets it
  Secondary,  // the current layer's secondary image: a new one, another photo, or none
  Transparency,  // the current layer's transparency
  ChooseLayer,   // another layer made the current one
  Rotate,     // Image > Rotate by any angle
  AddSpace,   // Image > Add Space
};

const char* StepName(Step step);

// One step with what it chose: its numbers (points, a command, a colour)
// and a word (a mode's key); and whether the picture after it is checked
// against a fresh one. Not after every step: the fresh picture's modes take
// their images below from the kept ones and push the picture's own out, so
// what a later step would wrongly take from those would go unseen.
struct Move {
  Step step = Step::Fix;
  std::string word;
  std::vector<int32_t> numbers;
  bool againstFresh = true;
  bool operator==(const Move&) const = default;
};

// As the log writes it: name, (word), [numbers], and "~" when the picture
// after it is not checked against a fresh one.
std::string MoveText(const Move& move);
// Moves read back from that text, each optionally followed by "=<steps>"
// as the log writes them; none when a word is not a move.
std::optional<std::vector<Move>> ParseMoves(const std::string& text);

struct JourneyResult {
  int stepsRun = 0;   // steps done before a fault, or all of them
  std::string fault;  // what went wrong first; empty when nothing did
  std::string log;    // the steps, to play the journey again
  int freshChecks = 0;  // pictures found equal to a fresh picture of what they hold
  bool photo = false;   // it began with a photo rather than File > New
  std::vector<Move> moves;  // the steps taken, the one that went wrong last
};

// How the journey begins: as the seed chooses, or always with one of the two.
enum class Start { Either, Photo, NewPicture };

class Journey {
 public:
  // Steps in `off` are never taken; modes are chosen among `modes` when
  // any of them is offered, else among all the selector offers.
  Journey(JourneyProgram& program, uint32_t seed, std::set<Step> off, std::vector<std::string> modes = {});
  JourneyResult Run(int steps, Start start = Start::Either);
  // The moves as given, each checked, then the ending every journey has.
  // A move that no longer fits the picture (a crop beyond it, a layer
  // that is not there) is played as far as it fits, or left out.
  JourneyResult Replay(const std::vector<Move>& moves, bool photo);

 private:
  bool Begin(bool photo);
  Step Pick();
  // A move of the step with what it chooses drawn at random for the picture as it is.
  Move Draw(Step step);
  void Play(const Move& move);
  // Plays, logs and checks one move; false at a fault.
  bool Take(const Move& move);
  void PointerTo(int32_t where, PicturePoint at);
  void PointerAnywhere();
  std::vector<int32_t> AnywhereNumbers();
  PicturePoint AnyPoint(bool mayLeave);
  std::vector<int32_t> Path(int points, bool mayLeave);
  // The point as it fits the picture now: on it, or a little beyond it.
  PicturePoint Fitted(int32_t x, int32_t y, bool mayLeave) const;
  std::vector<PicturePoint> FittedPath(const std::vector<int32_t>& numbers, size_t from) const;
  uint32_t Below(uint32_t n) { return uint32_t(random_() % n); }
  // Checks what the step did; false when it found a fault.
  // `unshown`: the step must leave the picture as it was.
  bool Check(Step step, uint32_t stepsBefore, bool againstFresh = true, bool unshown = false);
  // The picture shown against a fresh one made from what it holds; "" when equal.
  std::string AgainstFresh(const Picture& shown);
  bool RedoAll();
  bool EndWithUndoAllAndRedoAll();

  JourneyProgram& program_;
  std::mt19937 random_;
  std::set<Step> off_;
  std::vector<std::string> modes_;
  PictureHistory history_;
  JourneyResult result_;
};

}  // namespace qztest::journey
