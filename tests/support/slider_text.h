// Reading what a compact slider shows: its value in its format.
#pragma once

#include "objects/qz_object.h"
#include "support/ui_harness.h"

namespace qztest {

// Whether the slider shows its value as a compact slider of the same range
// and value with the given format does: the two are laid one under the
// other in a window and their pixels compared. The slider is lent to the
// window and put back at the end of its group.
bool SliderShowsFormat(UiHarness& ui, Qz_Object* slider, const char* format);

}  // namespace qztest
