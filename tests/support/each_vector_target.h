// Runs a check once for every vector target this build compiles and this
// machine has, with Highway's dispatch pinned to that target, so the kernels
// behind HWY_DYNAMIC_DISPATCH are all exercised, not only the best one.
#pragma once

#include <hwy/targets.h>

#include <cstdint>

namespace qztest {

// Calls check(name) with dispatch pinned to each target in turn; name is the
// target's name for failure messages. Dispatch is back to normal afterwards,
// also when check throws.
template <typename Check>
void forEachVectorTarget(Check&& check) {
  struct Unpin {
    ~Unpin() { hwy::SetSupportedTargetsForTest(0); }
  } unpin;
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    check(hwy::TargetName(target));
  }
}

}  // namespace qztest
