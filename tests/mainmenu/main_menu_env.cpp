/*
 * Sets up, once for the whole test run, the document classes, the root, PPM and clipboard I/O
 * classes and the language catalogue, and takes them down in reverse order afterwards.
 * MainMenuTest makes each document by writing a pattern PPM into its directory and loading it
 * without a view, optionally making it the active image. Every document is disposed after each
 * test.
 */
#include "main_menu_env.h"

#include "image/image_shell.h"
#include "objects/catalogue.h"
#include "platform/paths.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "support/document_classes.h"
#include "support/pattern_ppm.h"
#include "support/documents.h"

namespace qztest {
namespace {

constexpr uint32_t kQuiet = 4;

class MainMenuEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(qztest::beginDocumentClasses());
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitPPMQZIOClass(nullptr);
    Qz_InitClipboardQZIOClass(nullptr);
    char root[4096] = {};
    ASSERT_GT(Qz_GetDataRoot(root, sizeof root), 0u);
    ASSERT_EQ(Qz__LoadCatalog((std::string(root) + "/Data/Lingua/Quillantrix.etf").c_str(), ""), 1);
  }
  void TearDown() override {
    Qz__FreeCatalog();
    Qz_CleanupClipboardQZIOClass();
    Qz_CleanupPPMQZIOClass();
    Qz_CleanupRootQZIOClass();
    qztest::endDocumentClasses();
  }
};
// Registering at static initialisation lets gtest run SetUp before any test without a main of its
// own.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MainMenuEnvironment);

}  // namespace

void MainMenuTest::TearDown() { DisposeAll(); }

Qz_Image* MainMenuTest::Document(int32_t width, int32_t height, bool active) {
  // The running count gives each document its own file, so no load reuses an earlier pattern.
  const std::string path = dir_.file("pattern" + std::to_string(made_++) + ".ppm");
  WritePattern(path, width, height);
  Qz_Image* image = Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQzLoadNoView | kQuiet, nullptr);
  if (image && active) MakeActive(image);
  return image;
}

void MainMenuTest::MakeActive(Qz_Image* image) {
  Qz_DoMethod(&Qz_GetImageBase()->applicationImage->object, kQzAppMakeActiveImage, image);
}

void MainMenuTest::DisposeAll() {
  disposeAllDocuments();
}

}  // namespace qztest
