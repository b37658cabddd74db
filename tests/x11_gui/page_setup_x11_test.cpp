// The page set-up requester on the X11 host: it shows its paper, size and
// margin frames, and a click on OK gives the picture the resolution typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include "gadgets/qz_window.h"
#include "image/qz_image.h"
#include "objects/catalogue.h"
#include "platform/windows.h"
#include "qzio/root_qzio.h"
#include "requesters/qz_page_setup.h"
#include "support/temp_dir.h"
#include "x11_gui/x11_gui_support.h"

namespace {

using namespace qztest::x11;

TEST(X11PageSetup, OkGivesThePictureTheResolution) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!qztest::haveTool("xdotool") || !qztest::haveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick is missing";
  qztest::ScopedStateRoot stateRoot;
  // The image base comes first, since the image object and its pixels below depend on it.
  ASSERT_NE(Qz_InitImageBase(), nullptr);
  ASSERT_NE(OpenScreenTags(nullptr), nullptr);
  Qz__LoadCatalog("Data/Lingua/Quillantrix", "");
  Qz_InitRootQZIOClass(nullptr);
  // A result of 1 is the only value taken as the class being ready.
  ASSERT_EQ(Qz_InitPageSetupClass(nullptr), 1u);
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
  ASSERT_NE(image, nullptr);
  // A 600 by 300 picture, 24 bits deep.
  ASSERT_NE(Qz_AllocImage(image, 600, 300, 24, 0, nullptr), nullptr);
  // Starting at 72 makes the change to 150 after OK visible.
  image->resolution = 72;
  Qz_Object* page = Qz_CreateObject("PageSetup");
  ASSERT_NE(page, nullptr);
  Qz_DoMethod(page, kPageSetupSetImage, image);
  // The float 150 is passed in its word form, as the method takes words.
  Qz_DoMethod(page, kPageSetupResolution, Qz_FloatToULONG(150.0f));

  // Run waits until the requester is answered, so it is called on another thread while this one
  // drives the window through X.
  std::future<QzWord> answer = std::async(std::launch::async, [page] { return Qz_DoMethod(page, kPageSetupRun); });
  Qz_Object* win = waitForActiveWindow("Page Setup");
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(settle(win));
  ASSERT_TRUE(waitForButtonLabels(buttonsOf(win)));
  Screenshot shot;
  EXPECT_TRUE(shot.take(screenshotPath("page_setup_screenshot.png")));
  Qz_Object* ok = buttonLabelled(win, "Ok");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(clickObject(win, ok));
  // Ten seconds after the OK click, the run must have returned.
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(answer.get(), 1u);
  // The image only holds 150 after OK has been clicked.
  EXPECT_EQ(image->resolution, 150.0f);

  // Cleanup runs in reverse order of set-up.
  Qz_DisposeObject(page);
  Qz_DisposeObject(&image->object);
  Qz_CleanupPageSetupClass();
  Qz_CleanupRootQZIOClass();
  Qz__FreeCatalog();
  Qz_CleanupImageBase();
}

}  // namespace
