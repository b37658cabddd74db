/*
 * Drives a session against the program, either drawn at random or replayed from a logged text, and
 * checks each move as it goes. Run draws each move from weighted step kinds, while Replay takes
 * moves parsed by ParseMoves. Each move is played through the program's tools, menus, pointer and
 * keys, then checked against the undo history and, when marked, against a fresh composite of the
 * same layers. Begin must open the picture and start the history first. Take plays and checks one
 * move. At the end the journey redoes all, undoes all back to the first steps, and redoes all
 * again. The first fault stops the journey and is stored in the result next to its log.
 */
#include "journey/journey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "journey/fresh_picture.h"
#include "journey/mode_options.h"

namespace qztest::journey {
namespace {

// One kind of step: its name, as logged and parsed, and its weight when Pick draws a step.
struct StepKind {
  Step step;
  const char* name;
  int weight;  // how often it comes, among the others
};

// With nothing turned off the weights add up to 77, so an undo comes 14 times in 77. A name must
// not contain "(", "[", "=" or "~", because ParseMoves ends the name at the first of these.
constexpr StepKind kSteps[] = {
    {Step::Stroke, "stroke", 10},   {Step::Shape, "shape", 6},       {Step::Fill, "fill", 3},
    {Step::FillLayer, "fill-layer", 1}, {Step::Mode, "mode", 6},    {Step::Crop, "crop", 2},
    {Step::Scale, "scale", 2},      {Step::Turn, "turn", 2},         {Step::Flip, "flip", 2},
    {Step::FlipLayer, "flip-layer", 1}, {Step::Text, "text", 2},     {Step::NewPaintLayer, "new-paint-layer", 1},
    {Step::NewImageLayer, "new-image-layer", 1},
    {Step::Fix, "fix", 2},          {Step::Colour, "colour", 2},     {Step::Undo, "undo", 14},
    {Step::Redo, "redo", 8},        {Step::Option, "option", 3},     {Step::Secondary, "secondary", 3},
    {Step::Transparency, "transparency", 2}, {Step::ChooseLayer, "choose-layer", 2},
    {Step::Rotate, "rotate", 1},    {Step::AddSpace, "add-space", 1},
};

// Steps that change what shows without a step on the undo list.
bool Unrecorded(Step step) {
  // Check sends these steps to history_.Unrecorded instead of Done, so the undo list is not
  // expected to grow after them.
  return step == Step::Option || step == Step::Secondary || step == Step::Transparency;
}

// The menu commands the steps use.
constexpr int32_t kScaleTwice = 78, kScaleHalf = 79;
// Play accepts a turn, flip or layer flip only when its number is in the matching table; any other
// number is logged as skipped.
constexpr int32_t kTurns[] = {95, 96, 97};
constexpr int32_t kFlips[] = {89, 90, 91};
constexpr int32_t kLayerFlips[] = {92, 93, 94};
constexpr uint16_t kNewPaintLayer = 73, kNewImageLayer = 74, kFillLayer = 143;
constexpr uint16_t kNewSecondary = 106, kCloseSecondary = 107;
// The secondary image steps, as their first number.
enum SecondaryKind : int32_t { kSecondaryNew, kSecondaryLoad, kSecondaryOther, kSecondaryClose, kSecondaryNone };
// Draw loads another photo only while fewer than this many are loaded; after that it picks one of
// those already loaded.
constexpr int kMostOtherPhotos = 2;
// The photo's size, and the sides a picture keeps within while scaled.
constexpr int32_t kPhotoWidth = 48, kPhotoHeight = 36, kLargestSide = 96, kSmallestSide = 12;
// Play skips a new layer once the shown picture has this many layers. Draw picks the choose-layer
// index below this count, and Play then takes that index modulo the real number of layers.
constexpr int kMostLayers = 4;
// Places of the screen away from the picture: the mode selector's window
// and the empty desktop below everything (1 to 3; 0 is a point of the picture).
constexpr PicturePoint kAside[] = {{0, 0}, {760, 40}, {600, 720}, {1000, 400}};

// A shape's first number picks one of these tools, clamped to 0 through 2 in Play.
constexpr Tool kShapeTools[] = {Tool::Line, Tool::Rectangle, Tool::Ellipse};

// A missing number reads as 0, so a short move from a shortened or hand-written log still plays.
int32_t Number(const Move& move, size_t i) { return i < move.numbers.size() ? move.numbers[i] : 0; }

bool IsOneOf(int32_t command, const int32_t (&commands)[3]) {
  return std::find(std::begin(commands), std::end(commands), command) != std::end(commands);
}

}  // namespace

// Gives "?" for a step not in kSteps; ParseMoves would reject that name.
const char* StepName(Step step) {
  for (const StepKind& kind : kSteps)
    if (kind.step == step) return kind.name;
  return "?";
}

// For example, an undo with numbers {1,760,40} that is not checked against a fresh picture prints
// as "undo[1,760,40]~". Check then appends "=N" to the log, where N is the undo list's length.
std::string MoveText(const Move& move) {
  std::string text = StepName(move.step);
  if (!move.word.empty()) text += "(" + move.word + ")";
  if (!move.numbers.empty()) {
    text += "[";
    for (size_t i = 0; i < move.numbers.size(); ++i) text += (i ? "," : "") + std::to_string(move.numbers[i]);
    text += "]";
  }
  if (!move.againstFresh) text += "~";
  return text;
}

// Returns nullopt for an unknown name or an unclosed bracket, and an empty vector for empty text.
// The "=N" after a move is read past and ignored.
std::optional<std::vector<Move>> ParseMoves(const std::string& text) {
  std::vector<Move> moves;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    // A move that did nothing is left out.
    if (token.find("(skipped)") != std::string::npos) continue;
    // For "mode(Swirl)~=5" the name ends before "(", giving "mode".
    const size_t nameEnd = token.find_first_of("([=~");
    const std::string name = token.substr(0, nameEnd);
    const auto kind = std::find_if(std::begin(kSteps), std::end(kSteps),
                                   [&](const StepKind& k) { return name == k.name; });
    if (kind == std::end(kSteps)) return std::nullopt;
    Move move{kind->step, "", {}};
    // With a bare name, nameEnd is npos; the min turns it into the token's end so nothing more is
    // read.
    size_t at = std::min(nameEnd, token.size());
    if (at < token.size() && token[at] == '(') {
      const size_t close = token.find(')', at);
      if (close == std::string::npos) return std::nullopt;
      move.word = token.substr(at + 1, close - at - 1);
      at = close + 1;
    }
    if (at < token.size() && token[at] == '[') {
      const size_t close = token.find(']', at);
      if (close == std::string::npos) return std::nullopt;
      std::istringstream numbers(token.substr(at + 1, close - at - 1));
      std::string number;
      while (std::getline(numbers, number, ','))
        move.numbers.push_back(int32_t(std::strtol(number.c_str(), nullptr, 10)));
      at = close + 1;
    }
    // What follows the numbers, up to the undo list's length.
    const std::string rest = token.substr(at);
    // Only the text before "=" is searched. "~=5" gives false, while "=7" gives true, the default
    // for a move that is checked against a fresh picture.
    move.againstFresh = rest.substr(0, rest.find('=')).find('~') == std::string::npos;
    moves.push_back(std::move(move));
  }
  return moves;
}

// Modes not offered are dropped without a word; if none remain, Draw picks from every offered
// mode. The log starts with "seed N:", and the written moves follow it.
Journey::Journey(JourneyProgram& program, uint32_t seed, std::set<Step> off, std::vector<std::string> modes)
    : program_(program), random_(seed), off_(std::move(off)) {
  result_.log = "seed " + std::to_string(seed) + ":";
  for (const std::string& mode : modes)
    if (std::find(OfferedModes().begin(), OfferedModes().end(), mode) != OfferedModes().end()) modes_.push_back(mode);
}

// Weighted draw: a number below the sum of the weights of kinds still on, then a walk through the
// table that subtracts each weight. For example, with nothing off the total is 77. A draw of 12
// passes stroke (10), leaving 2, which falls inside shape (6). The last return is reached only if
// the walk runs out.
Step Journey::Pick() {
  int total = 0;
  for (const StepKind& kind : kSteps)
    if (!off_.count(kind.step)) total += kind.weight;
  int left = int(Below(uint32_t(total)));
  for (const StepKind& kind : kSteps) {
    if (off_.count(kind.step)) continue;
    if (left < kind.weight) return kind.step;
    left -= kind.weight;
  }
  return Step::Stroke;
}

// With mayLeave the margin is an eighth of each side plus one. On the 48x36 photo, mx is 7 and my
// is 5, so x runs from -7 to 54 and y from -5 to 40.
PicturePoint Journey::AnyPoint(bool mayLeave) {
  const Qz_Image* doc = program_.Document();
  const int32_t w = doc->width, h = doc->height;
  if (!mayLeave) return {int32_t(Below(uint32_t(w))), int32_t(Below(uint32_t(h)))};
  // A little beyond each edge too.
  const int32_t mx = w / 8 + 1, my = h / 8 + 1;
  return {int32_t(Below(uint32_t(w + 2 * mx))) - mx, int32_t(Below(uint32_t(h + 2 * my))) - my};
}

// Only the first point is kept on the picture.
std::vector<int32_t> Journey::Path(int points, bool mayLeave) {
  std::vector<int32_t> path;
  // Strokes start on the picture; they may wander off it.
  for (int i = 0; i < points; ++i) {
    const PicturePoint p = AnyPoint(i > 0 && mayLeave);
    path.push_back(p.first);
    path.push_back(p.second);
  }
  return path;
}

// Clamps to the same bounds AnyPoint draws from, so a logged move replayed on a picture of another
// size lands where a drawn one could. On a 48x36 picture without mayLeave, x = 60 becomes 47.
PicturePoint Journey::Fitted(int32_t x, int32_t y, bool mayLeave) const {
  const Qz_Image* doc = program_.Document();
  const int32_t w = doc->width, h = doc->height;
  const int32_t mx = mayLeave ? w / 8 + 1 : 0, my = mayLeave ? h / 8 + 1 : 0;
  return {std::clamp(x, -mx, w - 1 + mx), std::clamp(y, -my, h - 1 + my)};
}

// Numbers are read in pairs starting at from, and an odd number left over is dropped. As in Path,
// only the first point is kept on the picture.
std::vector<PicturePoint> Journey::FittedPath(const std::vector<int32_t>& numbers, size_t from) const {
  std::vector<PicturePoint> path;
  for (size_t i = from; i + 1 < numbers.size(); i += 2)
    path.push_back(Fitted(numbers[i], numbers[i + 1], !path.empty()));
  return path;
}

// A first number of 0 draws a point near the picture; 1 to 3 pick a place aside. The point is kept
// in every case, so the move always has three numbers.
std::vector<int32_t> Journey::AnywhereNumbers() {
  const int32_t where = int32_t(Below(4));
  const PicturePoint p = where == 0 ? AnyPoint(true) : kAside[where];
  return {where, p.first, p.second};
}

// A where of 0, below 0 or past the table means a point of the picture, fitted with its margin.
void Journey::PointerTo(int32_t where, PicturePoint at) {
  if (where <= 0 || where >= int32_t(std::size(kAside))) {
    program_.PointerToPicture(Fitted(at.first, at.second, true));
    return;
  }
  program_.PointerToScreen(kAside[where].first, kAside[where].second);
}

void Journey::PointerAnywhere() {
  const std::vector<int32_t> n = AnywhereNumbers();
  PointerTo(n[0], {n[1], n[2]});
}

// Two moves in three are checked against a fresh picture.
Move Journey::Draw(Step step) {
  const Qz_Image* doc = program_.Document();
  const int32_t w = doc->width, h = doc->height;
  Move move{step, "", {}, Below(3) != 0};
  switch (step) {
    case Step::Stroke: move.numbers = Path(2 + int(Below(4)), true); break;
    case Step::Shape: {
      move.numbers = {int32_t(Below(3))};
      const std::vector<int32_t> path = Path(2 + int(Below(2)), true);
      move.numbers.insert(move.numbers.end(), path.begin(), path.end());
      break;
    }
    case Step::Fill:
    case Step::Text: move.numbers = Path(1, false); break;
    case Step::Mode: {
      const std::vector<std::string>& modes = modes_.empty() ? OfferedModes() : modes_;
      move.word = modes[Below(uint32_t(modes.size()))];
      break;
    }
    case Step::Crop: {
      // Both sides must be at least 24, so a box of at least 12 fits after a start in the first
      // half. For w = 48 and x0 = 20, x1 falls between 32 and 47; at most it reaches w - 1.
      if (w < 2 * kSmallestSide || h < 2 * kSmallestSide) break;
      const int32_t x0 = int32_t(Below(uint32_t(w / 2))), y0 = int32_t(Below(uint32_t(h / 2)));
      const int32_t x1 = x0 + kSmallestSide + int32_t(Below(uint32_t(w - x0 - kSmallestSide)));
      const int32_t y1 = y0 + kSmallestSide + int32_t(Below(uint32_t(h - y0 - kSmallestSide)));
      move.numbers = {x0, y0, x1, y1};
      break;
    }
    case Step::Scale: move.numbers = {Below(2) == 0 ? kScaleTwice : kScaleHalf}; break;
    case Step::Turn: move.numbers = {kTurns[Below(3)]}; break;
    case Step::Flip: move.numbers = {kFlips[Below(3)]}; break;
    case Step::FlipLayer: move.numbers = {kLayerFlips[Below(3)]}; break;
    // Only the low 24 bits are kept, here and again in Play.
    case Step::Colour: move.numbers = {int32_t(uint32_t(random_()) & 0xFFFFFF)}; break;
    case Step::Undo:
    case Step::Redo: move.numbers = AnywhereNumbers(); break;
    case Step::Option: {
      // The option belongs to the mode the selector shows, or else to the one painting. Play skips
      // the move if that mode differs when the move is played.
      move.word = program_.ModeShown().empty() ? program_.ModePainting() : program_.ModeShown();
      const std::span<const ModeOption> options = OptionsOf(move.word);
      if (options.empty()) break;
      const ModeOption& option = options[Below(uint32_t(options.size()))];
      // The value is drawn evenly from least to most, both ends included.
      move.numbers = {int32_t(option.setter), option.least + int32_t(Below(uint32_t(option.most - option.least + 1)))};
      break;
    }
    case Step::Secondary: {
      // Kinds 1 and 2 both become a load or the choice of a loaded photo. A loaded photo's sides
      // run from 12 to 95.
      const int32_t kind = int32_t(Below(5));
      const size_t others = program_.OtherPhotos().size();
      if (kind == kSecondaryLoad || kind == kSecondaryOther) {
        // Another photo loaded while there is room, else one loaded before.
        if (others < size_t(kMostOtherPhotos) && (others == 0 || Below(2) == 0))
          move.numbers = {kSecondaryLoad, kSmallestSide + int32_t(Below(kLargestSide - kSmallestSide)),
                          kSmallestSide + int32_t(Below(kLargestSide - kSmallestSide))};
        else
          move.numbers = {kSecondaryOther, int32_t(Below(uint32_t(others)))};
      } else {
        move.numbers = {kind};
      }
      break;
    }
    case Step::Transparency:
      // Mostly a little, now and then all of it.
      move.numbers = {Below(4) == 0 ? int32_t(Below(101)) : int32_t(Below(40))};
      break;
    case Step::ChooseLayer: move.numbers = {int32_t(Below(kMostLayers))}; break;
    // Degrees run from -170 to 169, and the second number is 0 or 1, passed to Rotate as a flag.
    case Step::Rotate: move.numbers = {int32_t(Below(340)) - 170, int32_t(Below(2))}; break;
    case Step::AddSpace:
      // Each of the four margins is drawn from 0 to 8.
      for (int side = 0; side < 4; ++side) move.numbers.push_back(int32_t(Below(9)));
      break;
    case Step::FillLayer:
    case Step::NewPaintLayer:
    case Step::NewImageLayer:
    case Step::Fix: break;
  }
  return move;
}

void Journey::Play(const Move& move) {
  Qz_Image* doc = program_.Document();
  std::string& log = result_.log;
  log += " " + MoveText(move);
  // The lambda returns void, so return skipped() both logs the skip and leaves Play.
  auto skipped = [&] { log += "(skipped)"; };
  const int32_t w = doc->width, h = doc->height;
  switch (move.step) {
    case Step::Stroke:
    case Step::Shape: {
      const bool shape = move.step == Step::Shape;
      // A shape's first number is its tool, so its path starts at the second number.
      const std::vector<PicturePoint> path = FittedPath(move.numbers, shape ? 1 : 0);
      if (path.empty()) return skipped();
      program_.ChooseTool(shape ? kShapeTools[std::clamp(Number(move, 0), 0, 2)] : Tool::Freehand);
      program_.Drag(path);
      return;
    }
    case Step::Fill:
      program_.ChooseTool(Tool::Fill);
      program_.Click(Fitted(Number(move, 0), Number(move, 1), false));
      return;
    case Step::FillLayer: program_.Menu(kFillLayer); return;
    case Step::Mode: program_.ChooseMode(move.word); return;
    case Step::Crop: {
      if (move.numbers.size() < 4) return skipped();
      const PicturePoint from = Fitted(move.numbers[0], move.numbers[1], false);
      const PicturePoint to = Fitted(move.numbers[2], move.numbers[3], false);
      // A crop box less than 2 pixels across either way is skipped.
      if (to.first - from.first < 2 || to.second - from.second < 2) return skipped();
      program_.ChooseTool(Tool::Crop);
      program_.Drag({from, to});
      program_.PressCrop();
      return;
    }
    case Step::Scale: {
      const bool twice = Number(move, 0) == kScaleTwice;
      const int32_t side = std::max(w, h), least = std::min(w, h);
      // On 48x36, doubling gives 96, which is allowed, but 96x72 cannot double again. Halving
      // 24x18 would give 9 on the shorter side, below 12, so it is skipped.
      if (twice ? side * 2 > kLargestSide : least / 2 < kSmallestSide) return skipped();
      program_.Menu(uint16_t(twice ? kScaleTwice : kScaleHalf));
      return;
    }
    case Step::Turn:
    case Step::Flip:
    case Step::FlipLayer: {
      const int32_t command = Number(move, 0);
      const bool known = move.step == Step::Turn   ? IsOneOf(command, kTurns)
                         : move.step == Step::Flip ? IsOneOf(command, kFlips)
                                                   : IsOneOf(command, kLayerFlips);
      if (!known) return skipped();
      program_.Menu(uint16_t(command));
      return;
    }
    case Step::Text: {
      const PicturePoint p = Fitted(Number(move, 0), Number(move, 1), false);
      program_.ChooseTool(Tool::Text);
      program_.Click(p);
      // A press inside the new box puts the caret there; the ticks draw the typing.
      program_.Click({p.first + 1, p.second + 1});
      program_.Type("Qz");
      program_.Tick();
      program_.ChooseTool(Tool::Freehand);
      return;
    }
    case Step::NewPaintLayer:
    case Step::NewImageLayer:
      // The count comes from the shown picture, not from the document's layer list.
      if (program_.Shown().layers >= kMostLayers) return skipped();
      program_.Menu(move.step == Step::NewPaintLayer ? kNewPaintLayer : kNewImageLayer);
      return;
    case Step::Fix: program_.Fix(); return;
    case Step::Colour: program_.SetColour(uint32_t(Number(move, 0)) & 0xFFFFFF); return;
    case Step::Undo:
    case Step::Redo:
      // The pointer goes where the move's numbers say before the key, so a replay puts it where
      // the logged move did.
      PointerTo(Number(move, 0), {Number(move, 1), Number(move, 2)});
      if (move.step == Step::Undo) program_.UndoKey();
      else program_.Redo();
      return;
    case Step::Option: {
      // Only the mode the panel shows has the option.
      const std::string shown = program_.ModeShown().empty() ? program_.ModePainting() : program_.ModeShown();
      // A move with fewer than two numbers, or one logged for another mode, is skipped.
      if (move.numbers.size() < 2 || shown != move.word) return skipped();
      program_.SetModeOption(uint32_t(move.numbers[0]), move.numbers[1]);
      return;
    }
    case Step::Secondary:
      switch (Number(move, 0)) {
        case kSecondaryNew: program_.Menu(kNewSecondary); return;
        case kSecondaryLoad:
          // Each side is at least 1, whatever the numbers say.
          if (Qz_Image* other = program_.LoadOtherPhoto(std::max(1, Number(move, 1)), std::max(1, Number(move, 2))))
            program_.SetSecondary(other);
          return;
        case kSecondaryOther: {
          const std::vector<Qz_Image*>& others = program_.OtherPhotos();
          if (others.empty()) return skipped();
          // The index is taken modulo the number of loaded photos, so a logged index past their
          // count still picks one.
          program_.SetSecondary(others[size_t(std::max(0, Number(move, 1))) % others.size()]);
          return;
        }
        case kSecondaryClose: program_.Menu(kCloseSecondary); return;
        default: program_.SetSecondary(nullptr); return;
      }
    case Step::Transparency: program_.SetTransparency(std::clamp(Number(move, 0), 0, 100)); return;
    case Step::ChooseLayer: {
      std::vector<Qz_Image*> layers;
      for (Qz_Image* layer = first_layer(doc); layer; layer = next_layer(layer)) layers.push_back(layer);
      if (layers.empty()) return skipped();
      // A negative index counts as 0, and a large one wraps around the real number of layers.
      program_.ChooseLayer(layers[size_t(std::max(0, Number(move, 0))) % layers.size()]);
      return;
    }
    case Step::Rotate: {
      const int32_t degrees = Number(move, 0);
      // The turned picture's sides.
      const double a = degrees * M_PI / 180;
      // These are the sides of the turned picture's bounding box. For 48x36 at 90 degrees they are
      // 36 and 48; at 45 degrees each is about 59.4.
      const double rw = w * std::abs(std::cos(a)) + h * std::abs(std::sin(a));
      const double rh = w * std::abs(std::sin(a)) + h * std::abs(std::cos(a));
      // A turn of 0 degrees is skipped, as is one whose box would come within 2 of the largest
      // side.
      if (degrees == 0 || std::max(rw, rh) > kLargestSide - 2) return skipped();
      program_.Rotate(degrees, Number(move, 1) != 0);
      return;
    }
    case Step::AddSpace: {
      if (move.numbers.size() < 4) return skipped();
      const std::vector<int32_t>& m = move.numbers;
      // For example, 48x36 with [3,4,5,6] becomes 56x46, inside 96. A negative margin is skipped.
      if (std::min({m[0], m[1], m[2], m[3]}) < 0 || w + m[0] + m[2] > kLargestSide || h + m[1] + m[3] > kLargestSide)
        return skipped();
      program_.AddSpace(m[0], m[1], m[2], m[3]);
      return;
    }
  }
}

// Picks the history check by step. Undo and redo are compared with pictures seen before. An option
// on a waiting mode must change nothing. Unrecorded steps must leave the list as it was, and any
// other step must record a step. Then come the fresh comparison and the selector check, and the
// first message found is the fault.
bool Journey::Check(Step step, uint32_t stepsBefore, bool againstFresh, bool unshown) {
  const uint32_t steps = program_.UndoSteps();
  const Picture shown = program_.Shown();
  result_.log += "=" + std::to_string(steps);
  std::string wrong;
  if (step == Step::Undo) wrong = history_.Undone(stepsBefore, steps, shown);
  else if (step == Step::Redo) wrong = history_.Redone(stepsBefore, steps, shown);
  else if (unshown) wrong = history_.Unshown(stepsBefore, steps, shown);
  else if (Unrecorded(step)) wrong = history_.Unrecorded(stepsBefore, steps, shown);
  else wrong = history_.Done(stepsBefore, steps, program_.RedoSteps(), shown);
  if (wrong.empty() && againstFresh) wrong = AgainstFresh(shown);
  // Once a mode was chosen, the selector shows the mode the next stroke paints with.
  const std::string modeShown = off_.count(Step::Mode) ? "" : program_.ModeShown();
  if (wrong.empty() && !modeShown.empty() && modeShown != program_.ModePainting())
    wrong = "the selector shows " + modeShown + " but the layer paints with " + program_.ModePainting();
  if (wrong.empty()) return true;
  result_.fault = std::string("after ") + StepName(step) + ": " + wrong;
  return false;
}

std::string Journey::AgainstFresh(const Picture& shown) {
  const Picture fresh = FreshComposite(program_.Document());
  // Only a match counts toward freshChecks.
  if (fresh == shown) {
    ++result_.freshChecks;
    return "";
  }
  return "the picture is " + std::to_string(PixelsApart(shown, fresh)) +
         " pixels apart from a fresh picture of the same layers (first at " + FirstApart(shown, fresh) + ")";
}

// Redoes every step the redo list holds, each checked; false at a fault.
bool Journey::RedoAll() {
  // Stops when the redo list is empty or when a redo leaves its length unchanged.
  for (uint32_t redo = program_.RedoSteps(); redo > 0; redo = program_.RedoSteps()) {
    const uint32_t steps = program_.UndoSteps();
    PointerAnywhere();
    program_.Redo();
    if (!Check(Step::Redo, steps)) return false;
    if (program_.RedoSteps() == redo) break;  // redo goes no further
  }
  return true;
}

bool Journey::EndWithUndoAllAndRedoAll() {
  // The journey ends where everything it could redo is redone.
  result_.log += " | redo-all";
  if (!RedoAll()) return false;
  const Picture last = program_.Shown();
  result_.log += " undo-all";
  // Undoes only down to the history's first steps, so the steps that opened the picture stay.
  for (uint32_t steps = program_.UndoSteps(); steps > history_.FirstSteps(); steps = program_.UndoSteps()) {
    PointerAnywhere();
    program_.UndoKey();
    if (!Check(Step::Undo, steps)) return false;
    if (program_.UndoSteps() == steps) break;  // undo goes no further
  }
  result_.log += " redo-all";
  if (!RedoAll()) return false;
  const Picture end = program_.Shown();
  // The run also passes when the history reports a change under recorded steps; then redoing is
  // not expected to rebuild the last picture.
  if (end == last || history_.ChangedUnderSteps()) return true;
  result_.fault = "undo-all then redo-all ends " + std::to_string(PixelsApart(last, end)) +
                  " pixels apart from the last picture (" + std::to_string(end.width) + "x" +
                  std::to_string(end.height) + " for " + std::to_string(last.width) + "x" +
                  std::to_string(last.height) + ")";
  return false;
}

bool Journey::Begin(bool photo) {
  result_.photo = photo;
  // The photo always opens first, and a new picture is made only after it opens. A failure in
  // either ends the journey with a fault.
  bool opened = program_.OpenPhoto(kPhotoWidth, kPhotoHeight);
  if (opened && !photo) opened = program_.NewPicture();
  result_.log += photo ? " photo" : " new-picture";
  if (!opened) {
    result_.fault = "the picture did not open";
    return false;
  }
  // The undo length and picture after opening become the starting point for the history's checks
  // and for the final undo-all.
  history_.Start(program_.UndoSteps(), program_.Shown());
  return true;
}

bool Journey::Take(const Move& move) {
  result_.moves.push_back(move);
  const uint32_t before = program_.UndoSteps();
  // An option of a mode chosen but not yet in force reaches no paint.
  const bool unshown = move.step == Step::Option && program_.ModeWaits();
  Play(move);
  if (!Check(move.step, before, move.againstFresh, unshown)) return false;
  ++result_.stepsRun;
  return true;
}

JourneyResult Journey::Run(int steps, Start start) {
  // The coin is drawn even when the start is fixed, so the random numbers that follow are the same
  // for a seed whatever the start.
  const bool coin = Below(2) == 0;
  if (!Begin(start == Start::Either ? coin : start == Start::Photo)) return result_;
  for (int i = 0; i < steps; ++i)
    if (!Take(Draw(Pick()))) return result_;
  EndWithUndoAllAndRedoAll();
  return result_;
}

// The seed still matters here: the end's redo-all and undo-all place the pointer with random
// draws.
JourneyResult Journey::Replay(const std::vector<Move>& moves, bool photo) {
  if (!Begin(photo)) return result_;
  for (const Move& move : moves)
    if (!Take(move)) return result_;
  EndWithUndoAllAndRedoAll();
  return result_;
}

}  // namespace qztest::journey
