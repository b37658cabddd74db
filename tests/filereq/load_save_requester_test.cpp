// Loading and saving without a name go through the file requester: the
// files chosen are loaded in list order, a save asks before replacing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>

#include "gadgets/qz_file_requester.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_list_tree.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "host/headless/headless_host.h"
#include "image/image_shell.h"
#include "objects/catalogue.h"
#include "objects/message_box.h"
#include "platform/exec.h"
#include "platform/filesystem.h"
#include "platform/windows.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/postscript_options.h"
#include "qzio/postscript_page.h"
#include "qzio/root_qzio.h"
#include "support/object_tree.h"
#include "support/pattern_ppm.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitQZIOOptionsClass(Qz_GlobalData*);
QZ_EXPORT void Qz_CleanupQZIOOptionsClass(void);
QZ_EXTERN_C_END

namespace {

constexpr uint32_t kQuiet = 4;
constexpr uint32_t kOptionsFormatName = 0x3e8002a;
constexpr uint32_t kOptionsFormatObject = 0x3e8003e;

class LoadSaveRequester : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    ASSERT_EQ(Qz_InitImageClass(Qz_GetGlobalData()), 1u);
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitPPMQZIOClass(nullptr);
    Qz_InitPCXQZIOClass(nullptr);
    Qz_InitJPEGQZIOClass(nullptr);
    Qz_InitPSQZIOClass(nullptr);
    Qz_InitEPSQZIOClass(nullptr);
    ASSERT_EQ(Qz_InitQZIOOptionsClass(Qz_GetGlobalData()), 1u);
    Qz_GetImageBase()->ioGlobalData = QZIO_Init(nullptr);  // the save-format list
    qztest::WritePattern(dir.file("one.ppm"), 5, 3);
    qztest::WritePattern(dir.file("two.ppm"), 4, 6);
    Qz_GetImageBase()->loadFolder = dir.path();
    Qz_GetImageBase()->saveFolder = dir.path();
    // The file requester alone, as the cases not about the format requester expect.
    Qz_GetImageBase()->fileRequesterChoice = 1;
    qz::msgbox::resetScript();
  }
  void TearDown() override {
    for (Qz_Image* image : made) Qz_DisposeObject(&image->object);
    QZIO_Cleanup();
    Qz_GetImageBase()->ioGlobalData = nullptr;
    Qz_CleanupQZIOOptionsClass();
    Qz_CleanupEPSQZIOClass();
    Qz_CleanupPSQZIOClass();
    Qz_CleanupJPEGQZIOClass();
    Qz_CleanupPCXQZIOClass();
    Qz_CleanupPPMQZIOClass();
    Qz_CleanupRootQZIOClass();
    Qz_CleanupImageClass();
    Qz_CleanupImageBase();
  }
  // The active window's object when it has that title. Read under the
  // compose lock, which a closing window is freed under: the requester
  // closed a moment ago may be going while it is looked at.
  static Qz_Object* activeWindowTitled(const char* title) {
    Qz_LockHostCompose();
    Window* active = Qz_GetActiveWindow();
    Qz_Object* owner = active && active->Title && std::strcmp(active->Title, title ? title : "") == 0
                           ? static_cast<Qz_Object*>(active->OwnerObject)
                           : nullptr;
    Qz_UnlockHostCompose();
    return owner;
  }
  // The window titled so, once it is the active one; none after 10 seconds.
  Qz_Object* shown(const char* title) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Qz_Object* window = activeWindowTitled(title)) {
        ui.settle(window);
        return window;
      }
      Delay(1);
    }
    ADD_FAILURE() << title << " did not come up";
    return nullptr;
  }
  // The requester titled so, once it is up and has listed its two pictures.
  Qz_Object* requester(const char* title) {
    if (!title) title = "";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Qz_Object* window = activeWindowTitled(title)) {
        ui.settle(window);
        // The rows are added on the window's thread; they are counted there.
        QzWord listed = 0;
        ui.onWindowThread(window, [&] {
          auto* list = reinterpret_cast<Qz_Object*>(Qz_DoMethod(window, kRootFindByName, "FileRequesterList"));
          listed = list ? Qz_DoMethod(list, kGroupCount) : 0;
        });
        if (listed >= 2) return window;
      }
      Delay(1);
    }
    ADD_FAILURE() << title << " did not come up";
    return nullptr;
  }

  void loadingLoadsEveryChosenFileInListOrder();
  void loadingCancelledLoadsNothing();
  void savingAsksBeforeReplacing();
  void savingALoadOnlyFormatAsksForAJpeg();
  void savingStartsInTheFolderInUse();
  void theFormatOptionsShownWorkWithThePictureSaved();
  void frontEndsTakeTheirTagsAsArguments();
  void aLayerFromNoFileAsksForTheFile();
  void theFormatIsAskedForFirstWhenPreferred();
  void tallFormatOptionsSqueezeNeitherFieldsNorLists();

  qztest::UiHarness ui;
  qztest::TempDir dir;
  std::vector<Qz_Image*> made;
};

// One test: the image base and the library are opened once per program.
TEST_F(LoadSaveRequester, LoadingAndSavingWithoutANameGoThroughTheRequester) {
  loadingLoadsEveryChosenFileInListOrder();
  loadingCancelledLoadsNothing();
  savingAsksBeforeReplacing();
  savingALoadOnlyFormatAsksForAJpeg();
  savingStartsInTheFolderInUse();
  theFormatOptionsShownWorkWithThePictureSaved();
  frontEndsTakeTheirTagsAsArguments();
  aLayerFromNoFileAsksForTheFile();
  theFormatIsAskedForFirstWhenPreferred();
  tallFormatOptionsSqueezeNeitherFieldsNorLists();
}

void LoadSaveRequester::loadingLoadsEveryChosenFileInListOrder() {
  SCOPED_TRACE("loading");
  auto answer = std::async(std::launch::async, [] {
    return Qz__LoadImageA(nullptr, nullptr, nullptr, kQzLoadPlain | kQuiet, nullptr);
  });
  if (Qz_Object* w = requester(Qz_CatalogString(25))) {
    auto* list = reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, "FileRequesterList"));
    auto* first = reinterpret_cast<Qz_Object*>(Qz_DoMethod(list, kGroupFirst));
    auto* second = reinterpret_cast<Qz_Object*>(Qz_DoMethod(list, kGroupNext, first));
    ui.post(w, list, kListTreeAddSelected, second);
    ui.post(w, list, kListTreeAddSelected, first);
    ui.settle(w);
    qz::headless::typeKey(0x0D, 13);
  }
  Qz_Image* last = answer.get();
  ASSERT_NE(last, nullptr);
  made.push_back(last);
  EXPECT_STREQ(last->name, dir.file("two.ppm").c_str()) << "the last of the list is answered";
  EXPECT_EQ(last->width, 4);
  EXPECT_EQ(Qz_GetImageBase()->lastLoaded, "two.ppm");
}

void LoadSaveRequester::loadingCancelledLoadsNothing() {
  SCOPED_TRACE("cancelled");
  auto answer = std::async(std::launch::async, [] {
    return Qz__LoadImageA(nullptr, nullptr, nullptr, kQzLoadPlain | kQuiet, nullptr);
  });
  if (requester(Qz_CatalogString(25))) qz::headless::typeKey(0x1B, 27);
  EXPECT_EQ(answer.get(), nullptr);
}

// The question names the file; Cancel brings the requester back with the
// name typed, so another can be chosen, and cancelling that writes nothing.
void LoadSaveRequester::savingAsksBeforeReplacing() {
  SCOPED_TRACE("saving");
  Qz_Image* image = Qz__LoadImageA(dir.file("one.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet, nullptr);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  const std::string before = qztest::fileContents(dir.file("two.ppm"));
  auto nameField = [](Qz_Object* w) {
    return reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, "FileRequesterName"));
  };
  struct Case {
    const char* name;
    qz::msgbox::Answer answer;
    bool replaced;
  } cases[] = {{"Cancel keeps the file", qz::msgbox::Answer::Cancel, false},
               {"OK replaces it", qz::msgbox::Answer::Ok, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qz::msgbox::resetScript();
    qz::msgbox::scriptAnswer(c.answer);
    auto saved = std::async(std::launch::async, [&] {
      return qz::saveToFile(image, nullptr, "PPM", nullptr, kQuiet) ? 1 : 0;
    });
    if (Qz_Object* w = requester(Qz_CatalogString(26))) {
      const std::vector<Qz_Object*> options = qztest::FindAllOf(w, "QZIOOptions");
      EXPECT_EQ(options.size(), 1u);
      const auto* format = options.empty() ? nullptr
                                           : reinterpret_cast<const char*>(Qz_DoMethod(options[0], kOptionsFormatName));
      EXPECT_STREQ(format ? format : "(none)", "PPM") << "the format pop-up lists the formats, the image's chosen";
      ui.post(w, nameField(w), kStringEditSetText, "two.ppm");
      ui.settle(w);
      qz::headless::typeKey(0x0D, 13);
    }
    if (!c.replaced) {
      // Asked again, the name kept; then cancelled.
      for (int i = 0; i < 1000 && qz::msgbox::shownBoxes().empty(); ++i) Delay(1);
      if (Qz_Object* w = requester(Qz_CatalogString(26))) {
        const auto* typed = reinterpret_cast<const char*>(Qz_DoMethod(nameField(w), kStringEditGetText));
        EXPECT_STREQ(typed ? typed : "(none)", "two.ppm");
        qz::headless::typeKey(0x1B, 27);
      }
    }
    EXPECT_EQ(saved.get(), c.replaced ? 1 : 0);
    ASSERT_EQ(qz::msgbox::shownBoxes().size(), 1u);
    EXPECT_EQ(qz::msgbox::shownBoxes()[0].text,
              "\"" + dir.file("two.ppm") + "\"\n" + Qz_CatalogString(339));
    EXPECT_EQ(qztest::fileContents(dir.file("two.ppm")) != before, c.replaced);
  }
  EXPECT_EQ(Qz_GetImageBase()->lastSaved, "two.ppm");
}

// Save of a picture from a format that only loads (PCX) does not fail: the
// requester comes up on JPEG with the name's extension changed, and the
// picture is saved, and named, as the JPEG.
void LoadSaveRequester::savingALoadOnlyFormatAsksForAJpeg() {
  SCOPED_TRACE("load-only format");
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const std::string pcx = dir.file("scan.pcx");
  ASSERT_EQ(std::system(("convert -size 7x5 xc:'#3060C0' '" + pcx + "'").c_str()), 0);
  Qz_Image* image = Qz__LoadImageA(pcx.c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet, nullptr);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  ASSERT_STREQ(image->saveFormat, "PCX");
  const std::string before = qztest::fileContents(pcx);
  qz::msgbox::resetScript();
  // As Save (Ctrl+S) asks: the picture's own name and format.
  auto saved = std::async(std::launch::async, [&] {
    return qz::saveToFile(image, image->name, image->saveFormat, nullptr, 0) ? 1 : 0;
  });
  if (Qz_Object* w = requester(Qz_CatalogString(26))) {
    const std::vector<Qz_Object*> options = qztest::FindAllOf(w, "QZIOOptions");
    const auto* format = options.empty() ? nullptr
                                         : reinterpret_cast<const char*>(Qz_DoMethod(options[0], kOptionsFormatName));
    EXPECT_STREQ(format ? format : "(none)", "JPEG");
    auto* field = reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, "FileRequesterName"));
    const auto* typed = reinterpret_cast<const char*>(Qz_DoMethod(field, kStringEditGetText));
    EXPECT_STREQ(typed ? typed : "(none)", "scan.jpg");
    qz::headless::typeKey(0x0D, 13);
  }
  EXPECT_EQ(saved.get(), 1);
  EXPECT_TRUE(qz::msgbox::shownBoxes().empty()) << qz::msgbox::shownBoxes().front().text;
  EXPECT_EQ(qztest::fileContents(pcx), before);
  EXPECT_EQ(qztest::fileContents(dir.file("scan.jpg")).substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_STREQ(image->name, dir.file("scan.jpg").c_str());
  EXPECT_STREQ(image->saveFormat, "JPEG");
}

// The save requester starts in the folder last saved to while it is still
// there; else in the picture's own folder; else in the home folder.
void LoadSaveRequester::savingStartsInTheFolderInUse() {
  SCOPED_TRACE("start folder");
  for (const char* folder : {"pics", "home"}) {
    ASSERT_EQ(std::system(("mkdir -p '" + dir.file(folder) + "'").c_str()), 0);
    qztest::WritePattern(dir.file(std::string(folder) + "/a.ppm"), 3, 3);
    qztest::WritePattern(dir.file(std::string(folder) + "/b.ppm"), 3, 3);
  }
  const char* home = std::getenv("HOME");
  const std::string oldHome = home ? home : "";
  setenv("HOME", dir.file("home").c_str(), 1);
  Qz_Image* image =
      Qz__LoadImageA(dir.file("pics/a.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet, nullptr);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  struct Case {
    const char* name;
    std::string saveFolder;
    bool named;
    std::string shown;
  } cases[] = {
      {"the folder last saved to", dir.path(), true, dir.path()},
      {"none yet: the picture's folder", "", true, dir.file("pics")},
      {"one gone since: the picture's folder", dir.file("gone"), true, dir.file("pics")},
      {"gone, and a picture in no file: home", dir.file("gone"), false, dir.file("home")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_GetImageBase()->saveFolder = c.saveFolder;
    char* name = image->name;
    if (!c.named) image->name = nullptr;
    auto saved = std::async(std::launch::async, [&] {
      return qz::saveToFile(image, nullptr, "PPM", nullptr, kQuiet) ? 1 : 0;
    });
    if (Qz_Object* w = requester(Qz_CatalogString(26))) {
      auto* path = reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, "FileRequesterPath"));
      std::string shown;
      ui.onWindowThread(w, [&] {
        const auto* text = reinterpret_cast<const char*>(Qz_DoMethod(path, kStringEditGetText));
        shown = text ? text : "";
      });
      EXPECT_EQ(shown, c.shown);
      qz::headless::typeKey(0x1B, 27);
    }
    EXPECT_EQ(saved.get(), 0);
    image->name = name;
  }
  setenv("HOME", oldHome.c_str(), 1);
}

// The save requester's format options are given the picture: EPS's "Image
// Size" shows a 200 x 100 picture fitted inside Letter's 10 mm borders
// (195.9 x 97.95 mm), and a width typed there (100 mm) places it in the
// file: 28 points in, 283 by 142 points large.
void LoadSaveRequester::theFormatOptionsShownWorkWithThePictureSaved() {
  SCOPED_TRACE("format options");
  qztest::WritePattern(dir.file("wide.ppm"), 200, 100);
  Qz_Image* image = Qz__LoadImageA(dir.file("wide.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet, nullptr);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  qz::msgbox::resetScript();
  auto saved = std::async(std::launch::async, [&] {
    return qz::saveToFile(image, nullptr, "EPS", nullptr, kQuiet | kQzSaveKeepName) ? 1 : 0;
  });
  if (Qz_Object* w = requester(Qz_CatalogString(26))) {
    const std::vector<Qz_Object*> options = qztest::FindAllOf(w, "QZIOOptions");
    const std::vector<Qz_Object*> edits = qztest::FindAllOf(w, "MeasurementEdit");
    // Page width and height, four borders, image width and height, resolution.
    if (options.size() != 1 || edits.size() != 9) {
      ADD_FAILURE() << "no EPS options in the requester";
      qz::headless::typeKey(0x1B, 27);
      saved.get();
      return;
    }
    float shown[2] = {}, answered[2] = {};
    ui.onWindowThread(w, [&] {
      auto* format = reinterpret_cast<Qz_Object*>(Qz_DoMethod(options[0], kOptionsFormatObject));
      answered[0] = Qz_ULONGToFloat(uint32_t(Qz_DoMethod(format, qzio::kPsGetImageWidth)));
      answered[1] = Qz_ULONGToFloat(uint32_t(Qz_DoMethod(format, qzio::kPsGetImageHeight)));
      shown[0] = Qz_ULONGToFloat(uint32_t(Qz_DoMethod(edits[6], kMeasurementGetValue)));
      shown[1] = Qz_ULONGToFloat(uint32_t(Qz_DoMethod(edits[7], kMeasurementGetValue)));
    });
    EXPECT_NEAR(answered[0], 195.9, 0.01);
    EXPECT_NEAR(answered[1], 97.95, 0.01);
    // The fields show whole millimetres.
    EXPECT_NEAR(shown[0], 196, 0.5);
    EXPECT_NEAR(shown[1], 98, 0.5);
    ui.post(w, edits[6], kMeasurementSetValue, Qz_FloatToULONG(100.0f));
    ui.post(w, reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, "FileRequesterName")), kStringEditSetText,
            "wide.eps");
    ui.settle(w);
    qz::headless::typeKey(0x0D, 13);
  }
  EXPECT_EQ(saved.get(), 1);
  EXPECT_TRUE(qz::msgbox::shownBoxes().empty());
  std::istringstream eps(qztest::fileContents(dir.file("wide.eps")));
  std::string line;
  while (std::getline(eps, line) && line.rfind("%%BoundingBox", 0) != 0) {
  }
  EXPECT_EQ(line, "%%BoundingBox: 28 28 311 170");
  qz::codec::postScriptPage().restoreDefaults();
}

void LoadSaveRequester::frontEndsTakeTheirTagsAsArguments() {
  SCOPED_TRACE("front ends");
  qztest::WritePattern(dir.file("three.ppm"), 7, 2);
  Qz_Image* image = Qz__LoadImage(dir.file("three.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet, 0u);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  EXPECT_EQ(image->width, 7);
  const std::string copy = dir.file("copy.ppm");
  // A save to a file answers 0, written or not: the copy loaded back below tells.
  EXPECT_EQ(Qz__SaveImage(image, copy.c_str(), "PPM", nullptr, kQuiet | kQzSaveKeepName | kQzSaveNoBackup), 0);
  EXPECT_STREQ(image->name, dir.file("three.ppm").c_str()) << "the name kept";
  Qz_Image* back = Qz__LoadImage(copy.c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet);
  ASSERT_NE(back, nullptr);
  made.push_back(back);
  EXPECT_EQ(back->height, 2);
  std::remove(copy.c_str());
}

// A layer from a file without a name: the open requester titled "Load
// Layer", in the load folder on the last file loaded; the file chosen
// becomes the layer and the folders follow; cancelled, nothing is added.
void LoadSaveRequester::aLayerFromNoFileAsksForTheFile() {
  SCOPED_TRACE("layer from a chosen file");
  constexpr uint32_t kAddLayerFromFile = 0x10008c;
  Qz_Image* image = Qz__LoadImage(dir.file("one.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  Qz_ImageBase* base = Qz_GetImageBase();
  base->lastLoaded = "three.ppm";
  base->foldersFollow = 1;
  base->saveFolder = "/";
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "chosen" : "cancelled");
    auto added = std::async(std::launch::async, [image] {
      return reinterpret_cast<Qz_Image*>(Qz_DoMethod(&image->object, kAddLayerFromFile, nullptr));
    });
    if (Qz_Object* w = requester(Qz_CatalogString(23))) {
      auto* name = reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, "FileRequesterName"));
      const auto* typed = name ? reinterpret_cast<const char*>(Qz_DoMethod(name, kStringEditGetText)) : nullptr;
      EXPECT_STREQ(typed ? typed : "(none)", "three.ppm") << "it starts on the last file loaded";
      qz::headless::typeKey(choose ? 0x0D : 0x1B, choose ? 13 : 27);
    }
    Qz_Image* layer = added.get();
    EXPECT_EQ(layer != nullptr, choose);
    if (layer) {
      EXPECT_EQ(layer->placement.layerWidth, 7);
      EXPECT_EQ(layer->placement.layerHeight, 2);
      EXPECT_EQ(image->activeLayer, layer);
    }
    EXPECT_EQ(base->saveFolder, choose ? dir.path() : std::string("/")) << "the save folder follows";
  }
  base->foldersFollow = 0;
  base->saveFolder = dir.path();
}

// With the file-requester preference at 0 the format is asked for first,
// in its own requester: OK makes the format chosen there the one saved and
// gives the file requester's name its extension (a picture in no file gets
// no name of an extension alone); Cancel shows no file requester and writes
// nothing, also when the caller named the file.
void LoadSaveRequester::theFormatIsAskedForFirstWhenPreferred() {
  SCOPED_TRACE("format first");
  Qz_Image* image = Qz__LoadImage(dir.file("one.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  Qz_GetImageBase()->fileRequesterChoice = 0;
  const std::string named = dir.file("named.pcx");
  struct Case {
    const char* name;
    const char* callerName;
    const char* format;
    bool ok;
    bool inAFile;         // the picture has a file of its own
    const char* offered;  // the name the file requester starts on
  } cases[] = {
      {"OK with JPEG chosen", nullptr, "PPM", true, true, "one.jpg"},
      {"OK for a picture in no file", nullptr, "PPM", true, false, ""},
      {"Cancel", nullptr, "PPM", false, true, ""},
      {"Cancel, the caller's name given with a format that cannot save", named.c_str(), "PCX", false, true, ""},
  };
  char* const file = image->name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qz::msgbox::resetScript();
    image->name = c.inAFile ? file : nullptr;
    auto saved = std::async(std::launch::async, [&] {
      return qz::saveToFile(image, c.callerName, c.format, nullptr, kQuiet | kQzSaveKeepName) ? 1 : 0;
    });
    if (Qz_Object* w = shown("Select File Format for Saving")) {
      const std::vector<Qz_Object*> options = qztest::FindAllOf(w, "QZIOOptions");
      const std::vector<Qz_Object*> popUps = qztest::FindAllOf(w, "PopUpList");
      EXPECT_EQ(options.size(), 1u);
      if (c.ok && options.size() == 1 && !popUps.empty()) {
        // The formats' pop-up is the options' first; its entries are chosen until JPEG is.
        std::string chosen;
        ui.onWindowThread(w, [&] {
          for (uint32_t i = 0; i < 32 && chosen != "JPEG"; ++i) {
            Qz_DoMethod(popUps[0], kPopUpListSetIndex, i);
            const auto* name = reinterpret_cast<const char*>(Qz_DoMethod(options[0], kOptionsFormatName));
            chosen = name ? name : "";
          }
        });
        EXPECT_EQ(chosen, "JPEG");
      }
      qz::headless::typeKey(c.ok ? 0x0D : 0x1B, c.ok ? 13 : 27);
    }
    if (c.ok) {
      if (Qz_Object* w = requester(Qz_CatalogString(26))) {
        auto* field = reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, "FileRequesterName"));
        const auto* typed = reinterpret_cast<const char*>(Qz_DoMethod(field, kStringEditGetText));
        EXPECT_STREQ(typed ? typed : "(none)", c.offered) << "the name takes the chosen format's extension";
        const std::vector<Qz_Object*> options = qztest::FindAllOf(w, "QZIOOptions");
        const auto* format = options.empty() ? nullptr
                                             : reinterpret_cast<const char*>(Qz_DoMethod(options[0], kOptionsFormatName));
        EXPECT_STREQ(format ? format : "(none)", "JPEG");
        ui.post(w, field, kStringEditSetText, "one.jpg");
        ui.settle(w);
        qz::headless::typeKey(0x0D, 13);
      }
    }
    // A file requester after Cancel is a fault; it is cancelled too, so the save ends.
    while (!c.ok && saved.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (!activeWindowTitled(Qz_CatalogString(26))) continue;
      ADD_FAILURE() << "the file requester came up after Cancel";
      qz::headless::typeKey(0x1B, 27);
      break;
    }
    EXPECT_EQ(saved.get(), c.ok ? 1 : 0);
    EXPECT_TRUE(qz::msgbox::shownBoxes().empty());
    EXPECT_EQ(qztest::fileContents(dir.file("one.jpg")).substr(0, 3), c.ok ? "\xFF\xD8\xFF" : "");
    EXPECT_FALSE(Qz_DoesFileExist(named.c_str()));
    EXPECT_FALSE(Qz_DoesFileExist(dir.file("named.jpg").c_str()));
    std::remove(dir.file("one.jpg").c_str());
  }
  image->name = file;
  Qz_GetImageBase()->fileRequesterChoice = 1;
}

// A save straight on EPS: "Select File Format for Saving" opens wide enough
// for every length field to show its value whole with its unit (each glyph
// of the headless font is 8 pixels wide, drawn from one pixel in), and the
// file requester under the same options keeps its lists some rows high.
void LoadSaveRequester::tallFormatOptionsSqueezeNeitherFieldsNorLists() {
  SCOPED_TRACE("tall format options");
  Qz_Image* image = Qz__LoadImage(dir.file("one.ppm").c_str(), nullptr, nullptr, kQzLoadPlain | kQuiet);
  ASSERT_NE(image, nullptr);
  made.push_back(image);
  Qz_GetImageBase()->fileRequesterChoice = 0;
  qz::msgbox::resetScript();
  auto saved = std::async(std::launch::async, [&] {
    return qz::saveToFile(image, nullptr, "EPS", nullptr, kQuiet | kQzSaveKeepName) ? 1 : 0;
  });
  if (Qz_Object* w = shown("Select File Format for Saving")) {
    const std::vector<Qz_Object*> edits = qztest::FindAllOf(w, "MeasurementEdit");
    EXPECT_EQ(edits.size(), 9u);
    ui.onWindowThread(w, [&] {
      for (Qz_Object* edit : edits) {
        const std::vector<Qz_Object*> fields = qztest::FindAllOf(edit, "StringEdit");
        if (fields.size() != 1) continue;
        const std::string text = reinterpret_cast<const char*>(Qz_DoMethod(fields[0], kStringEditGetText));
        EXPECT_GE(qztest::UiHarness::box(fields[0]).width - 1, int(text.size()) * 8) << text;
      }
    });
    qz::headless::typeKey(0x0D, 13);
  }
  if (Qz_Object* w = requester(Qz_CatalogString(26))) {
    ui.onWindowThread(w, [&] {
      for (const char* list : {"FileRequesterList"}) {
        auto* found = reinterpret_cast<Qz_Object*>(Qz_DoMethod(w, kRootFindByName, list));
        EXPECT_GE(qztest::UiHarness::box(found).height, int(kFileListLeastHeight)) << list;
      }
      for (Qz_Object* tree : qztest::FindAllOf(w, "DirTree"))
        EXPECT_GE(qztest::UiHarness::box(tree).height, int(kFileListLeastHeight)) << "the folder tree";
    });
    qz::headless::typeKey(0x1B, 27);
  }
  EXPECT_EQ(saved.get(), 0);
  Qz_GetImageBase()->fileRequesterChoice = 1;
}

}  // namespace
