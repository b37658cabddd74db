// The save-for-the-web window on the X11 host: the image and its preview
// reach the X screen with the compressed size, and Cancel closes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/web_save_dialog.h"
#include "image/image_shell.h"
#include "image/qz_image.h"
#include "platform/exec.h"
#include "platform/windows.h"
#include "support/pattern_ppm.h"
#include "support/temp_dir.h"
#include "support/web_print_classes.h"
#include "x11_gui/x11_gui_support.h"

namespace {

using namespace qztest::x11;
using Gadget = qz::web::WebSaveDialog::Gadget;

// Packs the pattern's channel values at (x, y) into 0x00RRGGBB, the form Screenshot::at returns,
// so screen pixels compare directly with what WritePattern wrote.
uint32_t patternPixel(int32_t x, int32_t y) {
  return uint32_t(qztest::PatternRed(x, y)) << 16 | uint32_t(qztest::PatternGreen(x, y)) << 8 |
         qztest::PatternBlue(x, y);
}

TEST(X11WebSave, ShowsTheImageItsPreviewAndTheCompressedSize) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!qztest::haveTool("xdotool") || !qztest::haveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick is missing";
  qztest::ScopedStateRoot stateRoot;
  qztest::TempDir dir;
  ASSERT_TRUE(qztest::OpenWebPrintClasses());
  ASSERT_NE(OpenScreenTags(nullptr), nullptr);

  constexpr int32_t kWidth = 120, kHeight = 90;
  qztest::WritePattern(dir.file("p.ppm"), kWidth, kHeight);
  // The dialog gets this image, which is disposed only after the dialog's block has closed.
  Qz_Image* image = Qz__LoadImageA(dir.file("p.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | 4, nullptr);
  ASSERT_NE(image, nullptr);
  {
    auto dialog = qz::web::WebSaveDialog::open(image);
    ASSERT_NE(dialog, nullptr);
    // Waits up to 1500 Delay(1) ticks for the first compressed-size estimate, since the size
    // gadget has nothing to show before one exists.
    for (int i = 0; i < 1500 && dialog->estimates() == 0; ++i) Delay(1);
    ASSERT_GT(dialog->estimates(), 0u);
    Qz_Object* win = dialog->gadget(Gadget::Window);
    // The dialog's window opens on its own thread, and its frame cannot be read until the platform
    // window exists.
    ASSERT_NE(waitForPlatformWindow(win), nullptr);
    ASSERT_TRUE(settle(win));
    const std::vector<LabelledButton> buttons = buttonsOf(win);
    ASSERT_TRUE(waitForButtonLabels(buttons));
    const ScreenBox size = screenBoxOf(win, dialog->gadget(Gadget::CompressedSize));
    // At least 20 ink pixels in the size gadget mean its text has reached the X screen before the
    // screenshot is taken.
    ASSERT_TRUE(waitForInk(size.left, size.top, size.width, size.height, 20));

    Screenshot shot;
    ASSERT_TRUE(shot.take(screenshotPath("web_save_screenshot.png")));
    // The image view shows the picture's own pixels at its top left.
    const ScreenBox view = screenBoxOf(win, dialog->gadget(Gadget::ImageView));
    // Three points inside the 120 by 90 picture, the origin among them; the view must show the
    // exact pattern values with no offset or scaling.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 3}, std::pair{30, 20}}) {
      EXPECT_EQ(shot.at(view.left + x, view.top + y), patternPixel(x, y)) << x << "," << y;
    }
    // The preview shows the JPEG trial: near the picture, not the window's face.
    const ScreenBox preview = screenBoxOf(win, dialog->gadget(Gadget::PreviewView));
    const uint32_t got = shot.at(preview.left + 30, preview.top + 20);
    const uint32_t want = patternPixel(30, 20);
    // Compares each channel on its own, because the JPEG trial is lossy. A wanted red of 0x80
    // accepts anything from 0x68 to 0x98.
    for (int shift : {16, 8, 0})
      EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 24) << std::hex << got;
    ASSERT_TRUE(clickObject(win, dialog->gadget(Gadget::Cancel)));
    // run reports the Cancel click as false.
    EXPECT_FALSE(dialog->run());
  }
  // Disposed only after the dialog has gone out of scope, so the dialog never outlives the image
  // it was opened on.
  Qz_DisposeObject(&image->object);
  qztest::CloseWebPrintClasses();
}

}  // namespace
