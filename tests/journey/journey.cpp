#include "journey/journey.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace qztest::journey {
namespace {

struct StepKind {
  Step step;
  const char* name;
  int weight;  // how often it comes, among the others
};

constexpr StepKind kSteps[] = {
    {Step::Stroke, "stroke", 10},   {Step::Shape, "shape", 6},       {Step::Fill, "fill", 3},
    {Step::FillLayer, "fill-layer", 1}, {Step::Mode, "mode", 6},    {Step::Crop, "crop", 2},
    {Step::Scale, "scale", 2},      {Step::Turn, "turn", 2},         {Step::Flip, "flip", 2},
    {Step::FlipLayer, "flip-layer", 1}, {Step::Text, "text", 2},     {Step::NewPaintLayer, "new-paint-layer", 1},
    {Step::NewImageLayer, "new-image-layer", 1},
    {Step::Fix, "fix", 2},          {Step::Colour, "colour", 2},     {Step::Undo, "undo", 14},
    {Step::Redo, "redo", 8},
};

// The menu commands the steps use.
constexpr uint16_t kScaleTwice = 78, kScaleHalf = 79;
constexpr uint16_t kTurns[] = {95, 96, 97};
constexpr uint16_t kFlips[] = {89, 90, 91};
constexpr uint16_t kLayerFlips[] = {92, 93, 94};
constexpr uint16_t kNewPaintLayer = 73, kNewImageLayer = 74, kFillLayer = 143;
// The photo's size, and the sides a picture keeps within while scaled.
constexpr int32_t kPhotoWidth = 48, kPhotoHeight = 36, kLargestSide = 96, kSmallestSide = 12;
constexpr int kMostLayers = 4;
// Places of the screen away from the picture: the mode selector's window
// and the empty desktop below everything.
constexpr PicturePoint kAside[] = {{760, 40}, {600, 720}, {1000, 400}};

std::string Point(PicturePoint p) { return std::to_string(p.first) + "," + std::to_string(p.second); }

std::string PathText(const std::vector<PicturePoint>& path) {
  std::string out;
  for (const PicturePoint& p : path) out += (out.empty() ? "" : " ") + Point(p);
  return out;
}

}  // namespace

const char* StepName(Step step) {
  for (const StepKind& kind : kSteps)
    if (kind.step == step) return kind.name;
  return "?";
}

Journey::Journey(JourneyProgram& program, uint32_t seed, std::set<Step> off)
    : program_(program), random_(seed), off_(std::move(off)) {
  result_.log = "seed " + std::to_string(seed) + ":";
}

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

PicturePoint Journey::AnyPoint(bool mayLeave) {
  const Qz_Image* doc = program_.Document();
  const int32_t w = doc->width, h = doc->height;
  if (!mayLeave) return {int32_t(Below(uint32_t(w))), int32_t(Below(uint32_t(h)))};
  // A little beyond each edge too.
  const int32_t mx = w / 8 + 1, my = h / 8 + 1;
  return {int32_t(Below(uint32_t(w + 2 * mx))) - mx, int32_t(Below(uint32_t(h + 2 * my))) - my};
}

std::vector<PicturePoint> Journey::Path(int points, bool mayLeave) {
  std::vector<PicturePoint> path;
  // Strokes start on the picture; they may wander off it.
  path.push_back(AnyPoint(false));
  for (int i = 1; i < points; ++i) path.push_back(AnyPoint(mayLeave));
  return path;
}

void Journey::PointerAnywhere() {
  const uint32_t where = Below(4);
  if (where == 0) {
    const PicturePoint p = AnyPoint(true);
    result_.log += "(pointer " + Point(p) + ")";
    program_.PointerToPicture(p);
    return;
  }
  const PicturePoint p = kAside[where - 1];
  result_.log += "(pointer screen " + Point(p) + ")";
  program_.PointerToScreen(p.first, p.second);
}

void Journey::Take(Step step) {
  Qz_Image* doc = program_.Document();
  std::string& log = result_.log;
  log += std::string(" ") + StepName(step);
  switch (step) {
    case Step::Stroke: {
      const std::vector<PicturePoint> path = Path(2 + int(Below(4)), true);
      log += "[" + PathText(path) + "]";
      program_.ChooseTool(Tool::Freehand);
      program_.Drag(path);
      return;
    }
    case Step::Shape: {
      const Tool tools[] = {Tool::Line, Tool::Rectangle, Tool::Ellipse};
      const char* names[] = {"line", "rectangle", "ellipse"};
      const uint32_t which = Below(3);
      const std::vector<PicturePoint> path = Path(2 + int(Below(2)), true);
      log += std::string("(") + names[which] + ")[" + PathText(path) + "]";
      program_.ChooseTool(tools[which]);
      program_.Drag(path);
      return;
    }
    case Step::Fill: {
      const PicturePoint p = AnyPoint(false);
      log += "[" + Point(p) + "]";
      program_.ChooseTool(Tool::Fill);
      program_.Click(p);
      return;
    }
    case Step::FillLayer: program_.Menu(kFillLayer); return;
    case Step::Mode: {
      const std::vector<std::string>& modes = OfferedModes();
      const std::string& key = modes[Below(uint32_t(modes.size()))];
      log += "(" + key + ")";
      program_.ChooseMode(key);
      return;
    }
    case Step::Crop: {
      const int32_t w = doc->width, h = doc->height;
      if (w < 2 * kSmallestSide || h < 2 * kSmallestSide) return;
      const int32_t x0 = int32_t(Below(uint32_t(w / 2))), y0 = int32_t(Below(uint32_t(h / 2)));
      const int32_t x1 = x0 + kSmallestSide + int32_t(Below(uint32_t(w - x0 - kSmallestSide)));
      const int32_t y1 = y0 + kSmallestSide + int32_t(Below(uint32_t(h - y0 - kSmallestSide)));
      log += "[" + Point({x0, y0}) + " " + Point({x1, y1}) + "]";
      program_.ChooseTool(Tool::Crop);
      program_.Drag({{x0, y0}, {x1, y1}});
      program_.PressCrop();
      return;
    }
    case Step::Scale: {
      const bool twice = Below(2) == 0;
      const int32_t side = std::max(doc->width, doc->height), least = std::min(doc->width, doc->height);
      if (twice ? side * 2 > kLargestSide : least / 2 < kSmallestSide) {
        log += "(skipped)";
        return;
      }
      log += twice ? "(twice)" : "(half)";
      program_.Menu(twice ? kScaleTwice : kScaleHalf);
      return;
    }
    case Step::Turn: {
      const uint16_t command = kTurns[Below(3)];
      log += "(" + std::to_string(command) + ")";
      program_.Menu(command);
      return;
    }
    case Step::Flip: {
      const uint16_t command = kFlips[Below(3)];
      log += "(" + std::to_string(command) + ")";
      program_.Menu(command);
      return;
    }
    case Step::FlipLayer: {
      const uint16_t command = kLayerFlips[Below(3)];
      log += "(" + std::to_string(command) + ")";
      program_.Menu(command);
      return;
    }
    case Step::Text: {
      const PicturePoint p = AnyPoint(false);
      log += "[" + Point(p) + "]";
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
      if (program_.Shown().layers >= kMostLayers) {
        log += "(skipped)";
        return;
      }
      program_.Menu(step == Step::NewPaintLayer ? kNewPaintLayer : kNewImageLayer);
      return;
    case Step::Fix: program_.Fix(); return;
    case Step::Colour: {
      const uint32_t colour = uint32_t(random_()) & 0xFFFFFF;
      char text[16];
      std::snprintf(text, sizeof text, "(%06x)", colour);
      log += text;
      program_.SetColour(colour);
      return;
    }
    case Step::Undo:
      PointerAnywhere();
      program_.UndoKey();
      return;
    case Step::Redo:
      PointerAnywhere();
      program_.Redo();
      return;
  }
}

bool Journey::Check(Step step, uint32_t stepsBefore) {
  const uint32_t steps = program_.UndoSteps();
  const Picture shown = program_.Shown();
  result_.log += "=" + std::to_string(steps);
  std::string wrong;
  if (step == Step::Undo) wrong = history_.Undone(stepsBefore, steps, shown);
  else if (step == Step::Redo) wrong = history_.Redone(stepsBefore, steps, shown);
  else wrong = history_.Done(stepsBefore, steps, program_.RedoSteps(), shown);
  // Once a mode was chosen, the selector shows the mode the next stroke paints with.
  const std::string modeShown = off_.count(Step::Mode) ? "" : program_.ModeShown();
  if (wrong.empty() && !modeShown.empty() && modeShown != program_.ModePainting())
    wrong = "the selector shows " + modeShown + " but the layer paints with " + program_.ModePainting();
  if (wrong.empty()) return true;
  result_.fault = std::string("after ") + StepName(step) + ": " + wrong;
  return false;
}

// Redoes every step the redo list holds, each checked; false at a fault.
bool Journey::RedoAll() {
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
  for (uint32_t steps = program_.UndoSteps(); steps > history_.FirstSteps(); steps = program_.UndoSteps()) {
    PointerAnywhere();
    program_.UndoKey();
    if (!Check(Step::Undo, steps)) return false;
    if (program_.UndoSteps() == steps) break;  // undo goes no further
  }
  result_.log += " redo-all";
  if (!RedoAll()) return false;
  const Picture end = program_.Shown();
  if (end == last) return true;
  result_.fault = "undo-all then redo-all ends " + std::to_string(PixelsApart(last, end)) +
                  " pixels apart from the last picture (" + std::to_string(end.width) + "x" +
                  std::to_string(end.height) + " for " + std::to_string(last.width) + "x" +
                  std::to_string(last.height) + ")";
  return false;
}

JourneyResult Journey::Run(int steps, Start start) {
  const bool coin = Below(2) == 0;
  const bool photo = start == Start::Either ? coin : start == Start::Photo;
  bool opened = program_.OpenPhoto(kPhotoWidth, kPhotoHeight);
  if (opened && !photo) opened = program_.NewPicture();
  result_.log += photo ? " photo" : " new-picture";
  if (!opened) {
    result_.fault = "the picture did not open";
    return result_;
  }
  history_.Start(program_.UndoSteps(), program_.Shown());
  for (int i = 0; i < steps; ++i) {
    const Step step = Pick();
    const uint32_t before = program_.UndoSteps();
    Take(step);
    if (!Check(step, before)) return result_;
    result_.stepsRun = i + 1;
  }
  EndWithUndoAllAndRedoAll();
  return result_;
}

}  // namespace qztest::journey
