// The pictures a journey has shown, by the length of the undo list when
// they showed: an undo must bring back the picture of the shorter list, a
// redo the picture of the longer one, and no step may take earlier steps
// off the list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journey/journey_program.h"

namespace qztest::journey {

class PictureHistory {
 public:
  void Start(uint32_t steps, const Picture& shown);
  // Each check answers what went wrong, or "" when nothing did.
  // After a step that is neither an undo nor a redo.
  std::string Done(uint32_t stepsBefore, uint32_t steps, uint32_t redoSteps, const Picture& shown);
  std::string Undone(uint32_t stepsBefore, uint32_t steps, const Picture& shown);
  std::string Redone(uint32_t stepsBefore, uint32_t steps, const Picture& shown);
  // After a change that is no step of its own (an option, a transparency):
  // every picture known before shows otherwise now; only this one is known.
  // A step done before it and redone after it is done with the change (a
  // fix lays the layer down at its new transparency): what it and the
  // steps redone after it show is not known then either.
  std::string Unrecorded(uint32_t stepsBefore, uint32_t steps, const Picture& shown);
  // After a change that is no step and must not show yet (an option of a
  // mode waiting for its layer's fix): the picture is the one before it.
  std::string Unshown(uint32_t stepsBefore, uint32_t steps, const Picture& shown);
  uint32_t FirstSteps() const { return first_; }
  // True when a change that is no step came after some step on the list:
  // undoing everything and redoing it need not end where it began.
  bool ChangedUnderSteps() const { return unrecordedAt_ > first_; }

 private:
  std::string Compare(uint32_t steps, const Picture& shown, const char* what);

  std::vector<std::optional<Picture>> pictures_;  // by the undo list's length; none: not seen
  uint32_t first_ = 0;
  uint32_t unrecordedAt_ = 0;  // the longest list a change that is no step came after
};

}  // namespace qztest::journey
