// A random journey through the program: a photo opened or a picture made
// with File > New, then strokes and shapes in modes chosen from the mode
// selector, fills, crops, scaling, turns and flips, text, new layers and
// Fix, undone and redone in any order with the pointer anywhere; and at the
// end everything undone and redone again. Every picture is checked against
// the history: an undo shows the picture from before the step it undid,
// and undo-all then redo-all brings back the last picture exactly.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>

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
};

const char* StepName(Step step);

struct JourneyResult {
  int stepsRun = 0;   // steps done before a fault, or all of them
  std::string fault;  // what went wrong first; empty when nothing did
  std::string log;    // the steps, to play the journey again
};

// How the journey begins: as the seed chooses, or always with one of the two.
enum class Start { Either, Photo, NewPicture };

class Journey {
 public:
  // Steps in `off` are never taken.
  Journey(JourneyProgram& program, uint32_t seed, std::set<Step> off);
  JourneyResult Run(int steps, Start start = Start::Either);

 private:
  Step Pick();
  void Take(Step step);
  void PointerAnywhere();
  PicturePoint AnyPoint(bool mayLeave);
  std::vector<PicturePoint> Path(int points, bool mayLeave);
  uint32_t Below(uint32_t n) { return uint32_t(random_() % n); }
  // Checks what the step did; false when it found a fault.
  bool Check(Step step, uint32_t stepsBefore);
  bool RedoAll();
  bool EndWithUndoAllAndRedoAll();

  JourneyProgram& program_;
  std::mt19937 random_;
  std::set<Step> off_;
  PictureHistory history_;
  JourneyResult result_;
};

}  // namespace qztest::journey
