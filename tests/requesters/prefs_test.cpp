// The preferences: what a new object stores, what a restore takes from the
// file, and what the window's Save, Use and Cancel do to the globals.
#include "requesters/qz_prefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_window.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "image/qz_image.h"
#include "objects/catalogue.h"
#include "objects/object_services.h"
#include "objects/object_text.h"
#include "platform/exec.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace {

// Reads the whole file as bytes. If the file cannot be opened, nothing is streamed and the result
// is an empty string, which is why the Save test asserts that the text is not empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The object's own attributes: the file without its window's lines.
std::string OwnLines(const std::string& text) {
  // Keeps every line that has no "Qz_SetWindow" in it, plus any such line that also contains
  // "Spacing". A window-place line such as Qz_SetWindowX is dropped, and a spacing attribute stays
  // with the object's own lines.
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("Qz_SetWindow") == std::string::npos || line.find("Spacing") != std::string::npos)
      out += line + "\n";
  return out;
}

class PrefsTest : public testing::Test {
 protected:
  // Normalises a path under Data/Prefs and creates its parent folder so the preferences file can
  // be written. The trailing "x" exists only so parent_path() yields the folder itself.
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    char root[4096];
    Qz_NormalizePath("Data/Prefs/x", root, sizeof root);
    std::filesystem::create_directories(std::filesystem::path(root).parent_path());
    Qz__LoadCatalog("Data/Lingua/Quillantrix", "");
    ASSERT_EQ(Qz_InitQuillantrixPrefsClass(nullptr), 1u);
    qz::prefs::toolTips().store(1);  // as start-up leaves it
  }
  void TearDown() override {
    // prefs_ is only set by tests that restore one. It is disposed before its class is cleaned up.
    if (prefs_) Qz_DisposeObject(prefs_);
    Qz_CleanupQuillantrixPrefsClass();
    Qz__FreeCatalog();
    Qz_CleanupImageBase();
  }
  // Sends the open method, then polls in one-tick delays for up to two seconds until the platform
  // window exists. It returns false if the window never appears or the UI does not settle.
  bool Open() {
    Qz_DoMethod(prefs_, kRootOpen);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!Qz__PlatformWindowOf(prefs_->super) && std::chrono::steady_clock::now() < deadline) Delay(1);
    return Qz__PlatformWindowOf(prefs_->super) && ui_.settle(prefs_->super);
  }
  // The buttons close the window once their work is done.
  bool Closed() {
    // Mirrors Open: polls for up to two seconds until the platform window is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Qz__PlatformWindowOf(prefs_->super) && std::chrono::steady_clock::now() < deadline) Delay(1);
    return !Qz__PlatformWindowOf(prefs_->super);
  }
  // Looks the gadget up by name in the window's tree and clicks the centre of its layout box, for
  // example left 10 and width 40 gives x 30. It then waits for the UI to settle, and fails the
  // test if no gadget has that name.
  void Click(const char* name) {
    auto* gadget = reinterpret_cast<Qz_Object*>(Qz_DoMethod(prefs_->super, kRootFindByName, name));
    ASSERT_NE(gadget, nullptr) << name;
    const Qz_LayoutBox b = qztest::UiHarness::box(gadget);
    ui_.click(prefs_->super, b.left + b.width / 2, b.top + b.height / 2);
    ASSERT_TRUE(ui_.settle(prefs_->super));
  }
  // Applies the same path normalisation SetUp used, so a relative state-file name maps to the
  // folder created there.
  std::string StateFile(const char* relative) {
    char path[4096];
    Qz_NormalizePath(relative, path, sizeof path);
    return path;
  }

  qztest::UiHarness ui_;
  Qz_Object* prefs_ = nullptr;
};

TEST_F(PrefsTest, SaveOfNewPreferencesWritesTheDefaults) {
  prefs_ = Qz_RestorePrefs(kPrefsFile);  // no file yet
  ASSERT_NE(prefs_, nullptr);
  ASSERT_TRUE(Open());
  Click("Save");
  ASSERT_TRUE(Closed());
  // The written file must match the golden file once the window-place lines are stripped. The
  // place lines must still be present after the object's own lines.
  const std::string written = ReadAll(StateFile(kPrefsFile));
  ASSERT_FALSE(written.empty());
  const std::string golden = ReadAll(std::string(QZ_TEST_DATA_DIR) + "/prefs/QuillantrixPrefs.QzStr");
  EXPECT_EQ(OwnLines(written), golden);
  EXPECT_NE(written.find("Qz_SetWindowX"), std::string::npos) << "the window's place is stored after them";
}

TEST_F(PrefsTest, RestorePrefersTheFileAndKeepsDefaultsForMissingValues) {
  const std::string path = StateFile(kPrefsFile);
  std::ofstream(path) << "QuillantrixPrefs\n{\n\tQz_SetMaxUndoRedoSize,\t\t\t5,\n"
                         "\tQz_SetGlobalColourRGB,\t\t\t10203,\n\tQz_SetAreYouSurePrefs,\t\t\t1,\n}\n";
  // The file supplies only undo size, colour and the are-you-sure flag. Everything else has to
  // come from the defaults.
  prefs_ = Qz_RestorePrefs(kPrefsFile);
  ASSERT_NE(prefs_, nullptr);
  Qz_ImageBase* base = Qz_GetImageBase();
  EXPECT_EQ(base->undoLevels.load(), 5u);
  EXPECT_EQ(base->colour[0], 3);
  EXPECT_EQ(base->colour[1], 2);
  EXPECT_EQ(base->colour[2], 1);
  EXPECT_EQ(base->closeQuestion.load(), 1);
  // Stepped zoom is absent from the file, so it keeps the start-up value of 1.
  EXPECT_EQ(base->steppedZoom.load(), 1) << "missing from the file: the default";
  // Each attribute's getter id is its setter id plus kPrefsGetterOffset.
  EXPECT_EQ(Qz_DoMethod(prefs_, kPrefsSetUndoSize + kPrefsGetterOffset), 5u);
  // Disposed here so the second restore can take prefs_. TearDown then disposes that second
  // object.
  Qz_DisposeObject(prefs_);

  // A file whose root is not preferences gives the values in force.
  std::ofstream(path) << "Window\n{\n}\n";
  // A root other than QuillantrixPrefs still yields a prefs object. Its undo size is 5, the value
  // the first restore left in force.
  prefs_ = Qz_RestorePrefs(kPrefsFile);
  ASSERT_NE(prefs_, nullptr);
  EXPECT_STREQ(prefs_->objectClass->name, "QuillantrixPrefs");
  EXPECT_EQ(Qz_DoMethod(prefs_, kPrefsSetUndoSize + kPrefsGetterOffset), 5u);
}

// Cancel, Escape and the close box each close the window and show the
// settings in force again, the magnifier's too (it has no global of its
// own); Use applies the boxes.
TEST_F(PrefsTest, CancelEscapeAndTheCloseBoxDiscardTheEditsAndUseAppliesThem) {
  prefs_ = Qz_RestorePrefs(kPrefsFile);
  // These two settings have no gadget in the window. They are set once before the loop and checked
  // after all four cases.
  Qz_DoMethod(prefs_, kPrefsSetXSpacing, 7);
  Qz_DoMethod(prefs_, kPrefsSetSmartRefresh, 1);
  Qz_ImageBase* base = Qz_GetImageBase();
  // Each case has a label, the action that closes the window, and the value both boxes should hold
  // afterwards: 0 when the edits are discarded, 1 when Use applies them.
  const struct {
    const char* name;
    std::function<void()> close;
    int32_t applied;
  } cases[] = {
      {"Cancel discards the edits", [this] { Click("Cancel"); }, 0},
      {"Escape discards the edits", [] { qz::headless::typeKey(qz::host::kVkEscape, 27); }, 0},
      {"the close box discards the edits",
       [this] {
         Window* w = Qz__PlatformWindowOf(prefs_->super);
         ASSERT_NE(w, nullptr);
         // Aims left of the right window edge, inside the frame, at half the caption height. For
         // example, LeftEdge 100, Width 300 and kFrameWidth 4 give x = 100 + 300 - 4 - 2 - 7 =
         // 387.
         qz::headless::click(w->LeftEdge + w->Width - kFrameWidth - 2 - 7,
                             w->TopEdge + kFrameWidth + kCaptionHeight / 2);
       },
       0},
      {"Use applies them", [this] { Click("Use"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are reset to 0 before each case, so clicking their boxes switches them on.
    // Whatever state the previous case left, only this case's close action decides the outcome.
    base->closeQuestion = 0;
    Qz_DoMethod(prefs_, kPrefsSetMagnifyRedraw, 0);
    ASSERT_TRUE(Open());
    Click("AreYouSure");
    Click("MagnifyRedraw");
    EXPECT_EQ(base->closeQuestion.load(), 0) << "a box alone changes no global";
    c.close();
    ASSERT_TRUE(Closed());
    // After closing, the global, the object's own getter and the magnifier getter must all agree
    // with the expected value.
    EXPECT_EQ(base->closeQuestion.load(), c.applied);
    EXPECT_EQ(Qz_DoMethod(prefs_, kPrefsSetAreYouSure + kPrefsGetterOffset), uint32_t(c.applied));
    EXPECT_EQ(Qz_DoMethod(prefs_, kPrefsGetMagnifyRedraw), uint32_t(c.applied));
  }
  // Settings without a gadget here keep their globals through Use.
  EXPECT_EQ(qz::prefs::windowXSpacing().load(), 7);
  EXPECT_EQ(qz::prefs::smartRefresh().load(), 1);
  EXPECT_EQ(Qz_DoMethod(prefs_, kPrefsSetXSpacing + kPrefsGetterOffset), 7u);
}

// Applying the settings readies the screen redraw for whatever screen they
// leave: the shared redraw buffer is made again at its next use.
TEST_F(PrefsTest, ApplyingMakesTheRedrawBufferAgain) {
  prefs_ = Qz_RestorePrefs(kPrefsFile);
  ASSERT_NE(prefs_, nullptr);
  // The first lock makes the shared buffer. Asserting that it exists makes the null after Apply
  // show that Apply dropped it.
  Qz__LockRedrawBuffer(nullptr);
  Qz__UnlockRedrawBuffer(nullptr);
  ASSERT_NE(Qz_GetImageBase()->redrawBuffer, nullptr);
  Qz_DoMethod(prefs_, kPrefsApply);
  EXPECT_EQ(Qz_GetImageBase()->redrawBuffer, nullptr);
}

TEST_F(PrefsTest, FoldersFollowTheSamePathFlagAndAreCut) {
  prefs_ = Qz_RestorePrefs(kPrefsFile);
  Qz_ImageBase* base = Qz_GetImageBase();
  struct Case {
    const char* name;
    int32_t samePath;
    const char* saveFolder;
  };
  const Case cases[] = {{"flag on: the save folder follows", 1, "/pictures/in"},
                        {"flag off: it stays", 0, "/keep"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the save folder "/keep" and sets the flag before the load path.
    // Setting the load path is the step after which the save folder is checked.
    Qz_DoMethod(prefs_, kPrefsSetSavePath, "/keep");
    Qz_DoMethod(prefs_, kPrefsSetSamePath, c.samePath);
    Qz_DoMethod(prefs_, kPrefsSetLoadPath, "/pictures/in");
    EXPECT_EQ(base->loadFolder, "/pictures/in");
    EXPECT_EQ(base->saveFolder, c.saveFolder);
  }
  // Two-byte characters after two slashes: 259 bytes would end inside one.
  std::string longFolder = "//";
  while (longFolder.size() < 300) longFolder += "\xC3\xA9";
  // The loop stops at 300 bytes: two slashes plus 149 two-byte characters. The expected 258 bytes
  // are the two slashes plus 128 whole characters. One byte more would split the next character.
  Qz_DoMethod(prefs_, kPrefsSetLoadPath, longFolder.c_str());
  EXPECT_EQ(base->loadFolder, longFolder.substr(0, 258));
}

}  // namespace
