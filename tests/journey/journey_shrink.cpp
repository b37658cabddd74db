#include "journey/journey_shrink.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qztest::journey {
namespace {

// The journey played in a program of its own: the fault it ends in, and the
// moves up to it.
JourneyResult Play(const WrittenJourney& journey, int32_t stripPixels, const std::set<Step>& off) {
  JourneyProgram program(stripPixels);
  return Journey(program, 1, off).Replay(journey.moves, journey.photo);
}

}  // namespace

std::optional<WrittenJourney> ParseJourney(const std::string& text) {
  WrittenJourney journey;
  std::string rest = text.substr(0, text.find('|'));
  const size_t start = rest.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  rest = rest.substr(start);
  const size_t wordEnd = rest.find(' ');
  const std::string first = rest.substr(0, wordEnd);
  if (first != "photo" && first != "new-picture") return std::nullopt;
  journey.photo = first == "photo";
  const std::optional<std::vector<Move>> moves =
      ParseMoves(wordEnd == std::string::npos ? "" : rest.substr(wordEnd));
  if (!moves) return std::nullopt;
  journey.moves = *moves;
  return journey;
}

std::string FaultKind(const std::string& fault) {
  const size_t colon = fault.rfind("after ", 0) == 0 ? fault.find(": ") : std::string::npos;
  std::string kind;
  for (char c : fault.substr(colon == std::string::npos ? 0 : colon + 2)) {
    if (c == '(') break;  // where it was first seen
    if (!std::isdigit(static_cast<unsigned char>(c))) kind += c;
  }
  // A picture gone black is another fault than one a few pixels off.
  const size_t first = fault.find("(first at ");
  const size_t shown = first == std::string::npos ? first : fault.find(": ", first);
  if (shown != std::string::npos && fault.compare(shown + 2, 6, "000000") == 0) kind += " black";
  return kind;
}

std::string JourneyText(bool photo, const std::vector<Move>& moves) {
  std::string text = photo ? "photo" : "new-picture";
  for (const Move& move : moves) text += " " + MoveText(move);
  return text;
}

Shortened Shrink(const WrittenJourney& journey, const std::string& fault, int32_t stripPixels,
                 const std::set<Step>& off, int tries) {
  const std::string kind = FaultKind(fault);
  Shortened best{journey.moves, fault, 0};
  // Leaves out runs of moves, halving their length when none can go.
  size_t runs = 2;
  while (best.moves.size() > 1 && best.tries < tries) {
    const size_t length = (best.moves.size() + runs - 1) / runs;
    bool shorter = false;
    for (size_t from = 0; from < best.moves.size() && best.tries < tries; from += length) {
      WrittenJourney tried{journey.photo, {}};
      for (size_t i = 0; i < best.moves.size(); ++i)
        if (i < from || i >= from + length) tried.moves.push_back(best.moves[i]);
      ++best.tries;
      const JourneyResult result = Play(tried, stripPixels, off);
      std::printf("  try %d: %zu moves, %s\n", best.tries, tried.moves.size(),
                  result.fault.empty() ? "clean" : result.fault.c_str());
      if (result.fault.empty() || FaultKind(result.fault) != kind) continue;
      // What comes after the move that went wrong plays no part.
      best.moves = result.moves;
      best.fault = result.fault;
      shorter = true;
      break;
    }
    if (shorter) {
      runs = std::max<size_t>(runs - 1, 2);
    } else {
      if (runs >= best.moves.size()) break;
      runs = std::min(best.moves.size(), runs * 2);
    }
  }
  return best;
}

}  // namespace qztest::journey
