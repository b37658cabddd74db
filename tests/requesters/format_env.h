// Set-up shared by the format-options and batch tests: the image base with
// the image-file library open over a few format classes, the catalogue,
// and the headless screen.
#pragma once

#include <gtest/gtest.h>

#include "image/qz_image.h"
#include "objects/catalogue.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "requesters/qz_qzio_options.h"
#include "support/ui_harness.h"

namespace qztest {

// Fixture shared by the format tests. SetUp registers the root QZIO class and every format class
// before calling QZIO_Init, because the library builds its save-format list as it opens; a class
// registered later is not offered until the library is opened again.
class FormatFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    Qz__LoadCatalog("Data/Lingua/Quillantrix", "");
    Qz_InitRootQZIOClass(nullptr);
    for (auto init : kInits) init(nullptr);
    ASSERT_EQ(Qz_InitQZIOOptionsClass(nullptr), 1u);
    Qz_GetImageBase()->ioGlobalData = QZIO_Init(nullptr);
    ASSERT_NE(Qz_GetImageBase()->ioGlobalData, nullptr);
  }
  // Closes the library and clears its pointer first. Then it releases the options class, the
  // format classes, the root class, the catalogue and the image base, unwinding the layers SetUp
  // built.
  void TearDown() override {
    QZIO_Cleanup();
    Qz_GetImageBase()->ioGlobalData = nullptr;
    Qz_CleanupQZIOOptionsClass();
    for (auto cleanup : kCleanups) cleanup();
    Qz_CleanupRootQZIOClass();
    Qz__FreeCatalog();
    Qz_CleanupImageBase();
  }

  // Headless screen helper for derived tests that open windows or click gadgets.
  UiHarness ui_;

 private:
  // kInits and kCleanups pair up by index. A new format needs an entry in both arrays, or its
  // class stays registered past TearDown.
  static constexpr QzWord (*kInits[])(Qz_GlobalData*) = {Qz_InitBMPQZIOClass, Qz_InitJPEGQZIOClass,
                                                          Qz_InitPNGQZIOClass, Qz_InitTIFFQZIOClass,
                                                          Qz_InitQuillantrixQZIOClass, Qz_InitPPMQZIOClass,
                                                          Qz_InitPSQZIOClass, Qz_InitEPSQZIOClass};
  static constexpr void (*kCleanups[])() = {Qz_CleanupBMPQZIOClass, Qz_CleanupJPEGQZIOClass,
                                            Qz_CleanupPNGQZIOClass, Qz_CleanupTIFFQZIOClass,
                                            Qz_CleanupQuillantrixQZIOClass, Qz_CleanupPPMQZIOClass,
                                            Qz_CleanupPSQZIOClass, Qz_CleanupEPSQZIOClass};
};

}  // namespace qztest
