// Keeps the windows behind a question or a requester from taking input for
// as long as it waits for its answer (Qz_HoldInputForAnswer): made before
// its window opens, gone once the answer is in, so nothing the user does
// behind it is queued for after the answer.
#pragma once

#include "objects/qz_object.h"
#include "platform/windows.h"

namespace qz::gadgets {

class AnswerHold {
 public:
  explicit AnswerHold(Qz_Object* window) : window_(window) { Qz_HoldInputForAnswer(window_); }
  ~AnswerHold() { Qz_ReleaseInputForAnswer(window_); }
  AnswerHold(const AnswerHold&) = delete;
  AnswerHold& operator=(const AnswerHold&) = delete;

 private:
  Qz_Object* window_;
};

}  // namespace qz::gadgets
