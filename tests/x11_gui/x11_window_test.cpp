// A Window object with a nested group on the X11 host: it opens on its
// thread, what its gadgets draw shows on the X screen, and it closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gadgets/qz_group.h"
#include "gadgets/qz_window.h"
#include "host/raster/pixel_buffer.h"
#include "platform/exec.h"
#include "platform/windows.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"
#include "x11_gui/x11_gui_support.h"

namespace {

namespace TestGadget = qztest::TestGadget;
using qztest::x11::frameOf;
using qztest::x11::Frame;
using qztest::x11::screenBoxOf;
using qztest::x11::ScreenBox;
using qztest::x11::shownPixel;
using qztest::x11::waitForPlatformWindow;

// The colour is given with red in the low byte: the red gadget passes 0x0000FF and must show
// 0xFF0000 on screen.
Qz_Object* gadget(int16_t w, int16_t h, uint32_t colour) {
  qztest::GadgetSpec s;
  s.minWidth = w;
  s.minHeight = h;
  s.colour = colour;
  return TestGadget::make(s);
}

// Members are appended in the order given, with 4 pixels of spacing between them.
Qz_Object* group(uint32_t mode, std::initializer_list<Qz_Object*> members) {
  Qz_Object* g = Qz_CreateObject("Group", kGroupSetMode, mode, kGroupSetSpacing, 4);
  for (Qz_Object* m : members) Qz_DoMethod(g, kGroupAddTail, m);
  return g;
}

TEST(X11Gui, WindowWithANestedGroupOpensDrawsAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  qztest::ScopedStateRoot stateRoot;
  Qz_Init();
  TestGadget::registerClass();
  Screen* screen = OpenScreenTags(nullptr);
  ASSERT_NE(screen, nullptr);
  Qz_Object* red = gadget(60, 40, 0x0000FF);
  Qz_Object* green = gadget(40, 18, 0x00FF00);
  Qz_Object* blue = gadget(40, 18, 0xFF0000);
  Qz_Object* win = Qz_CreateObject("Window", kWindowSetTitle, "Nested", kWindowSetKind, 1, kWindowSetX, 120,
                                   kWindowSetY, 90);
  ASSERT_NE(win, nullptr);
  Qz_DoMethod(win, kGroupAddTail, group(2, {red, group(1, {green, blue})}));
  Qz_DoMethod(win, kRootOpen);
  // kRootOpen opens the window on its thread, so the frame is read only after the platform window
  // exists.
  ASSERT_NE(waitForPlatformWindow(win), nullptr);
  const Frame frame = frameOf(win);
  // Mode 2 places red and the inner group side by side, giving 60 + 4 + 40 = 104. Mode 1 stacks
  // green over blue, giving 18 + 4 + 18 = 40, the same as red's height of 40.
  EXPECT_EQ(frame.outer.width - frame.borderLeft - frame.borderRight, 104);
  EXPECT_EQ(frame.outer.height - frame.borderTop - frame.borderBottom, 40);
  struct Case {
    Qz_Object* gadget;
    uint32_t rgb;
  };
  // The expected colours are in the screen's 0x00RRGGBB order.
  for (const Case& c : {Case{red, 0xFF0000}, Case{green, 0x00FF00}, Case{blue, 0x0000FF}}) {
    SCOPED_TRACE(c.rgb);
    const ScreenBox b = screenBoxOf(win, c.gadget);
    EXPECT_EQ(shownPixel(b.middleX(), b.middleY(), c.rgb), c.rgb);
  }
  const ScreenBox redBox = screenBoxOf(win, red);
  // A point 5 pixels inside red's box is taken while the window still exists, to check afterwards
  // that the desktop shows there.
  const int redX = redBox.left + 5, redY = redBox.top + 5;
  Qz_DisposeObject(win);  // stops the thread, which closes the window
  // Pen 0 is converted from its ColorRef form to 0x00RRGGBB so it can be compared with the grabbed
  // pixel.
  const uint32_t desktop = qz::raster::rgbFromColorRef(screen->Pens[0]);
  EXPECT_EQ(shownPixel(redX, redY, desktop), desktop);
  TestGadget::unregisterClass();
  Qz_CleanUp();
}

}  // namespace
