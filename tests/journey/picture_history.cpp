#include "journey/picture_history.h"

#include <algorithm>

namespace qztest::journey {
namespace {

std::string SizeOf(const Picture& p) {
  return std::to_string(p.width) + "x" + std::to_string(p.height) + " with " + std::to_string(p.layers) + " layers";
}

}  // namespace

void PictureHistory::Start(uint32_t steps, const Picture& shown) {
  first_ = steps;
  pictures_.assign(steps + 1, std::nullopt);
  pictures_[steps] = shown;
}

std::string PictureHistory::Compare(uint32_t steps, const Picture& shown, const char* what) {
  if (steps >= pictures_.size()) pictures_.resize(steps + 1);
  std::optional<Picture>& known = pictures_[steps];
  if (!known) {
    // A length only passed through (a step that adds two entries): seen now.
    known = shown;
    return "";
  }
  if (*known == shown) return "";
  return std::string(what) + ": the picture is " + SizeOf(shown) + ", " + std::to_string(PixelsApart(*known, shown)) +
         " pixels apart from the " + SizeOf(*known) + " shown when the undo list held " + std::to_string(steps) +
         " steps (first at " + FirstApart(shown, *known) + ")";
}

std::string PictureHistory::Done(uint32_t stepsBefore, uint32_t steps, uint32_t redoSteps, const Picture& shown) {
  std::string wrong;
  if (steps < stepsBefore)
    wrong = "the step took " + std::to_string(stepsBefore - steps) + " earlier steps off the undo list";
  else if (steps > stepsBefore && redoSteps != 0)
    wrong = "a new step left " + std::to_string(redoSteps) + " steps to redo";
  // What could be redone before is gone once something new is done.
  if (redoSteps == 0 || steps != stepsBefore) pictures_.resize(steps + 1);
  if (steps >= pictures_.size()) pictures_.resize(steps + 1);
  // A step of several entries (a stroke after a new colour fixes the layer
  // first) passes through lengths it shows no picture for.
  for (uint32_t passed = stepsBefore + 1; passed < steps; ++passed) pictures_[passed].reset();
  pictures_[steps] = shown;
  return wrong;
}

// One undo or redo moves a whole step: an action chained to the one before
// it (a colour chosen after a stroke) goes with it.
std::string PictureHistory::Undone(uint32_t stepsBefore, uint32_t steps, const Picture& shown) {
  if (steps == stepsBefore) return Compare(steps, shown, "an undo that undid nothing changed the picture");
  if (steps > stepsBefore)
    return "an undo took the undo list from " + std::to_string(stepsBefore) + " to " + std::to_string(steps) +
           " steps";
  return Compare(steps, shown, "undo");
}

std::string PictureHistory::Redone(uint32_t stepsBefore, uint32_t steps, const Picture& shown) {
  if (steps == stepsBefore) return Compare(steps, shown, "a redo that redid nothing changed the picture");
  if (steps < stepsBefore)
    return "a redo took the undo list from " + std::to_string(stepsBefore) + " to " + std::to_string(steps) +
           " steps";
  if (stepsBefore < unrecordedAt_) {
    // Redone with a change made after it: this picture and every later one are new.
    pictures_.assign(std::max<size_t>(pictures_.size(), steps + 1), std::nullopt);
    pictures_[steps] = shown;
    return "";
  }
  return Compare(steps, shown, "redo");
}

std::string PictureHistory::Unshown(uint32_t stepsBefore, uint32_t steps, const Picture& shown) {
  if (steps != stepsBefore)
    return "a change that is no step took the undo list from " + std::to_string(stepsBefore) + " to " +
           std::to_string(steps) + " steps";
  return Compare(steps, shown, "a change waiting for the layer's fix");
}

std::string PictureHistory::Unrecorded(uint32_t stepsBefore, uint32_t steps, const Picture& shown) {
  if (steps != stepsBefore)
    return "a change that is no step took the undo list from " + std::to_string(stepsBefore) + " to " +
           std::to_string(steps) + " steps";
  pictures_.assign(std::max<size_t>(pictures_.size(), steps + 1), std::nullopt);
  pictures_[steps] = shown;
  unrecordedAt_ = std::max(unrecordedAt_, steps);
  return "";
}

}  // namespace qztest::journey
