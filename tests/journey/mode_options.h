// The mode settings a journey changes as the mode's panel changes them
// (a slider dragged, a number typed): the setter the gadget sends, the
// getter that reads it back and the range the gadget offers. A fresh
// picture's modes are given the same values, and nothing else: what a
// mode works out for itself (a centre it was never given) it works out
// again on the fresh picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "objects/qz_object.h"

namespace qztest::journey {

struct ModeOption {
  const char* mode;  // the mode's key, as the selector names it
  const char* name;  // for the journey's log
  uint32_t setter, getter;
  int32_t least, most;
};

// Every option of the named mode the journey changes; none for most modes.
std::span<const ModeOption> OptionsOf(const std::string& mode);

// The options of `from` given to `to`, both modes of that name.
void CopyOptions(const std::string& mode, Qz_Object* from, Qz_Object* to);

}  // namespace qztest::journey
