// A journey that went wrong, played again from its moves and shortened:
// moves are left out, a run of them at a time, as long as what is left
// still goes wrong the same way (the same words in the fault, its numbers
// aside), each try in a program of its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "journey/journey.h"

namespace qztest::journey {

// A journey as the log writes it after "seed N:": how it began ("photo" or
// "new-picture") and its moves, up to the ending ("|") if there is one.
struct WrittenJourney {
  bool photo = false;
  std::vector<Move> moves;
};
std::optional<WrittenJourney> ParseJourney(const std::string& text);

// The fault without its numbers and the step it came after, and whether
// the picture showed black where it went wrong first: what makes two faults
// the same.
std::string FaultKind(const std::string& fault);

struct Shortened {
  std::vector<Move> moves;
  std::string fault;  // the fault the shortest journey ends in
  int tries = 0;
};

// At most `tries` journeys are played; pictures composited in strips of
// `stripPixels` (as JourneyProgram takes them), steps in `off` checked as
// the journey that went wrong checked them.
Shortened Shrink(const WrittenJourney& journey, const std::string& fault, int32_t stripPixels,
                 const std::set<Step>& off, int tries);

// "photo" or "new-picture", then the moves as the log writes them.
std::string JourneyText(bool photo, const std::vector<Move>& moves);

}  // namespace qztest::journey
