// The slider lent to a window beside a reference slider, pixel for pixel.
#include "support/slider_text.h"

#include <gtest/gtest.h>

#include "gadgets/qz_group.h"
#include "gadgets/qz_sliders.h"
#include "objects/object_services.h"

namespace qztest {

bool SliderShowsFormat(UiHarness& ui, Qz_Object* slider, const char* format) {
  if (!slider) return false;
  Qz_Object* home = Qz_GetParentObject(slider);
  // The slider leaves its own group so it can join the test column; home remembers where it goes
  // back.
  if (home) Qz_DoMethod(home, kGroupRemove, slider);
  // The reference copies the slider's minimum, maximum and current value, so only the format can
  // make the two draw differently.
  Qz_Object* reference = Qz_CreateObject("CompactSlider", kValueSetMinimum, Qz_DoMethod(slider, kValueGetMinimum),
                                         kValueSetMaximum, Qz_DoMethod(slider, kValueGetMaximum), kValueSet,
                                         Qz_DoMethod(slider, kValueGet), kValueSetFormat, format);
  Qz_Object* column = ui.group(1, {slider, reference}, 4);
  Qz_Object* window = ui.window("slider text", 20, 20, 180, 0);
  Qz_DoMethod(window, kGroupAddTail, column);
  bool same = ui.open(window);
  EXPECT_TRUE(same) << "the window did not open";
  const Qz_LayoutBox a = UiHarness::box(slider), b = UiHarness::box(reference);
  // Equal, non-empty boxes are needed before a pixel comparison means anything; otherwise the
  // result is false without reading any pixel.
  if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) {
    ADD_FAILURE() << "the sliders were laid out apart: " << a.width << " x " << a.height << " and " << b.width
                  << " x " << b.height;
    same = false;
  }
  // The loop stops at the first differing pixel, and a window that failed to open already left
  // same false, so no pixel is read then.
  for (int32_t y = 0; same && y < a.height; ++y)
    for (int32_t x = 0; same && x < a.width; ++x)
      same = ui.pixel(window, a.left + x, a.top + y) == ui.pixel(window, b.left + x, b.top + y);
  // The slider leaves the window on its own thread, before the window goes.
  ui.post(window, column, kGroupRemove, slider);
  ui.settle(window);
  ui.dispose(window);
  // A slider without a parent stays without one; a slider that had one rejoins it as the last
  // member, whatever its place before.
  if (home) Qz_DoMethod(home, kGroupAddTail, slider);
  return same;
}

}  // namespace qztest
