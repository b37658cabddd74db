/*
 * Sets up the shared world for the app-shell tests and gives them small helpers. A gtest global
 * environment registers the document classes, three QZIO classes and a test mode before any test
 * runs, and removes them in reverse order afterwards. The test mode, LevelTestMode, holds one
 * level byte that two methods set and read, and it renders every channel of every row as that
 * byte; it passes any other method id on to its superclass. The helpers load a document quietly
 * with no view, write and load a pattern document, flatten an image's planes, and dispose of the
 * documents and images a test made.
 */
#include "appshell_env.h"

#include <atomic>
#include <fstream>

#include "actions/qz_actions.h"
#include "image/qz_compositor.h"
#include "modes/mode_kit.h"
#include "objects/qz_class_kit.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "support/document_classes.h"
#include "support/documents.h"

namespace qztest {
namespace {

constexpr uint32_t kQuiet = 4;

struct LevelMode {
  Qz_Object header;
  // Atomic, so a render on another thread reads a whole value while a test sets it.
  std::atomic<int32_t> level{kDefaultLevel};
};

// The setter and the getter name each other as partners; the all-zero entry ends the table.
const Qz_Method kLevelMethods[] = {
    {kSetLevel, "Qz_SetTestLevel", kQzMethodSetter, kGetLevel, "%ld", 0, nullptr, 0, 0},
    {kGetLevel, "Qz_GetTestLevel", kQzMethodStoredGetter, kSetLevel, nullptr, 0, "%ld", 0, 0},
    {0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};

QzWord LevelDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  auto* mode = reinterpret_cast<LevelMode*>(object);
  switch (id) {
    // Only the low 8 bits are kept, so setting 300 stores 44.
    case kSetLevel: mode->level.store(int32_t(args[0]) & 0xFF); return 0;
    case kGetLevel: return QzWord(uint32_t(mode->level.load()));
    case kQzModeRender: {
      // Read once, so every row of one render gets the same level even if it is set meanwhile.
      const uint8_t level = uint8_t(mode->level.load());
      return qz::modes::renderRows(qz::modes::renderMessage(args), 0,
                                   [&](const uint8_t* const*, uint8_t* const dst[3], int32_t count) {
                                     for (int c = 0; c < 3; ++c)
                                       for (int32_t i = 0; i < count; ++i) dst[c][i] = level;
                                   });
    }
    default: return Qz_DoMethodA(object->super, id, args);
  }
}

const qz::kit::ClassDecl kLevelMode = {
    .name = "LevelTestMode", .superName = "RootMode", .classId = 0x7E200000,
    .instance = qz::kit::instanceOf<LevelMode>(), .handler = LevelDispatch,
    .methods = kLevelMethods, .notice = ""};

class AppShellEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(beginDocumentClasses());
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitPPMQZIOClass(nullptr);
    Qz_InitQuillantrixQZIOClass(nullptr);
    // Registration must report exactly one class added, or no test can use "LevelTest".
    ASSERT_EQ(qz::kit::addClass(kLevelMode), 1u);
  }
  void TearDown() override {
    qz::kit::removeClass(kLevelMode);
    Qz_CleanupQuillantrixQZIOClass();
    Qz_CleanupPPMQZIOClass();
    Qz_CleanupRootQZIOClass();
    endDocumentClasses();
  }
};
// Registered during static initialisation, so gtest runs SetUp before the first test; gtest owns
// the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AppShellEnvironment);

}  // namespace

// The result is all rows of red, then green, then blue, width bytes per row, so a 2x2 image gives
// 12 bytes and two images compare byte for byte.
std::vector<uint8_t> Planes(const Qz_Image* image) {
  std::vector<uint8_t> bytes;
  for (Qz_Plane plane : {image->r, image->g, image->b})
    for (int32_t y = 0; y < image->height; ++y)
      bytes.insert(bytes.end(), plane[y], plane[y] + image->width);
  return bytes;
}

void AppShellTest::TearDown() { DisposeAll(); }

Qz_Image* AppShellTest::LoadDocument(const std::string& path) {
  return Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQzLoadNoView | kQuiet, nullptr);
}

Qz_Image* AppShellTest::LoadPatternDocument(int32_t width, int32_t height) {
  const std::string path = dir_.file("pattern.ppm");
  WritePattern(path, width, height);
  return LoadDocument(path);
}

void AppShellTest::DisposeAll() {
  disposeAllDocuments();
  // Made images go after the documents, and the list is cleared, so a second call disposes of
  // nothing twice.
  for (Qz_Image* image : made_) Qz_DisposeObject(&image->object);
  made_.clear();
}

}  // namespace qztest
