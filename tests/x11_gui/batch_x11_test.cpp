// The batch window on the X11 host, used as a person would: three PNG
// files added (through a scripted file requester), an output folder chosen,
// Convert clicked; the BMP files written hold the same pixels (ImageMagick
// compares them).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "gadgets/qz_screen.h"
#include "gadgets/qz_window.h"
#include "image/qz_image.h"
#include "objects/async_methods.h"
#include "objects/catalogue.h"
#include "objects/qz_root.h"
#include "platform/exec.h"
#include "platform/windows.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "requesters/qz_batch_process.h"
#include "requesters/qz_qzio_options.h"
#include "support/pattern_ppm.h"
#include "support/temp_dir.h"
#include "x11_gui/x11_gui_support.h"
#include "support/external_tools.h"

namespace {

using namespace qztest::x11;
namespace fs = std::filesystem;

// The classes and the screen a batch window needs, registered for one test.
struct BatchClasses {
  bool ready = false;
  BatchClasses() {
    if (Qz_InitImageBase() == nullptr || OpenScreenTags(nullptr) == nullptr) return;
    Qz__LoadCatalog("Data/Lingua/Quillantrix", "");
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitBMPQZIOClass(nullptr);
    Qz_InitPNGQZIOClass(nullptr);
    Qz_InitJPEGQZIOClass(nullptr);
    Qz_InitTIFFQZIOClass(nullptr);
    Qz_GetImageBase()->ioGlobalData = QZIO_Init(nullptr);
    ready = Qz_InitQZIOOptionsClass(nullptr) == 1 && Qz_InitBatchProcessClass(nullptr) == 1;
  }
  ~BatchClasses() {
    Qz_CleanupBatchProcessClass();
    Qz_CleanupQZIOOptionsClass();
    QZIO_Cleanup();
    Qz_GetImageBase()->ioGlobalData = nullptr;
    Qz_CleanupTIFFQZIOClass();
    Qz_CleanupJPEGQZIOClass();
    Qz_CleanupPNGQZIOClass();
    Qz_CleanupBMPQZIOClass();
    Qz_CleanupRootQZIOClass();
    Qz__FreeCatalog();
    Qz_CleanupImageBase();
  }
};

// The member of the open window's tree with that name, looked up on the
// window's thread (choosing a format changes the tree).
Qz_Object* named(Qz_Object* win, const char* name) {
  Qz_Object* found = nullptr;
  runOnWindowThread(win, [&] { found = reinterpret_cast<Qz_Object*>(Qz_DoMethod(win, kRootFindByName, name)); });
  return found;
}

std::vector<std::string> gSources;
std::string gFolder;
// How often the window's thread asked the choosers (a click on Add Files or
// Choose); the test waits for that, as the host may read a click late.
std::atomic<int> gChooserCalls{0};
std::vector<std::string> ChosenFiles(Qz_Object*) {
  ++gChooserCalls;
  return gSources;
}
std::string ChosenFolder(Qz_Object*, const std::string&) {
  ++gChooserCalls;
  return gFolder;
}

// Clicks the named button, which asks a chooser, and waits until it has.
void clickChooserButton(Qz_Object* win, const char* name) {
  const int before = gChooserCalls;
  ASSERT_TRUE(clickObject(win, named(win, name)));
  for (int i = 0; i < 250 && gChooserCalls == before; ++i) Delay(1);
  ASSERT_GT(gChooserCalls, before) << "the click was not taken";
  ASSERT_TRUE(settle(win));
}

TEST(X11Batch, ThreePngsConvertToBmpWithTheSamePixels) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!qztest::haveTool("xdotool") || !qztest::haveTool("import") || !qztest::haveTool("compare")) GTEST_SKIP() << "tools missing";
  qztest::ScopedStateRoot stateRoot;
  qztest::TempDir dir;
  fs::create_directory(dir.file("out"));
  const int sizes[3][2] = {{17, 9}, {40, 25}, {3, 60}};
  for (int i = 0; i < 3; ++i) {
    const std::string ppm = dir.file("p" + std::to_string(i) + ".ppm");
    gSources.push_back(dir.file("picture" + std::to_string(i) + ".png"));
    qztest::WritePattern(ppm, sizes[i][0], sizes[i][1]);
    ASSERT_EQ(std::system(("convert '" + ppm + "' '" + gSources.back() + "'").c_str()), 0);
  }
  gFolder = dir.file("out");

  BatchClasses classes;
  ASSERT_TRUE(classes.ready);
  qz::batch::setChoosers(ChosenFiles, ChosenFolder);

  Qz_Object* batch = Qz_CreateObject("BatchProcess");
  ASSERT_NE(batch, nullptr);
  std::future<QzWord> converted = std::async(std::launch::async, [batch] { return Qz_DoMethod(batch, kBatchRun); });
  Qz_Object* win = waitForActiveWindow("Batch Convert");
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(settle(win));
  // BMP chosen on the window's own thread, as the pop-up would.
  Qz_Object* format = named(win, "FileFormat");
  ASSERT_NE(format, nullptr);
  Qz_DoMethod(format, kRootSetAsyncPort, Qz_RootInstance(win)->asyncPort);
  Qz_DoAsyncMethod(format, kQzioOptionsReset, "BMP");
  ASSERT_TRUE(settle(win));
  for (const char* name : {"AddFiles", "Choose"}) {
    SCOPED_TRACE(name);
    clickChooserButton(win, name);
  }
  Screenshot shot;
  EXPECT_TRUE(shot.take(screenshotPath("batch_screenshot.png")));
  ASSERT_TRUE(clickObject(win, named(win, "Convert")));
  ASSERT_EQ(converted.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(converted.get(), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::string bmp = dir.file("out/picture" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(fs::exists(bmp)) << bmp;
    EXPECT_EQ(qztest::pixelDifferences(gSources[i], bmp), 0) << bmp;
  }

  Qz_DisposeObject(batch);
  qz::batch::setChoosers(nullptr, nullptr);
}

// Four files added, then TIFF chosen in the format pop-up (which lays the
// window out anew): the file list shows on the screen exactly what it showed
// before, the paths and no stray bytes; Convert writes all four, with their
// pixels (ImageMagick compares them).
TEST(X11Batch, TheFileListStaysIntactWhenTiffIsChosenAndEveryFileConverts) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!qztest::haveTool("xdotool") || !qztest::haveTool("compare")) GTEST_SKIP() << "tools missing";
  qztest::ScopedStateRoot stateRoot;
  qztest::TempDir dir;
  fs::create_directory(dir.file("out"));
  gSources.clear();
  for (int i = 0; i < 4; ++i) {
    const std::string ppm = dir.file("p" + std::to_string(i) + ".ppm");
    gSources.push_back(dir.file("photograph-number-" + std::to_string(i) + ".png"));
    qztest::WritePattern(ppm, 20 + 7 * i, 11 + i);
    ASSERT_EQ(std::system(("convert '" + ppm + "' '" + gSources.back() + "'").c_str()), 0);
  }
  gFolder = dir.file("out");
  BatchClasses classes;
  ASSERT_TRUE(classes.ready);
  qz::batch::setChoosers(ChosenFiles, ChosenFolder);
  Qz_Object* batch = Qz_CreateObject("BatchProcess");
  ASSERT_NE(batch, nullptr);
  std::future<QzWord> converted = std::async(std::launch::async, [batch] { return Qz_DoMethod(batch, kBatchRun); });
  Qz_Object* win = waitForActiveWindow("Batch Convert");
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(settle(win));
  for (const char* name : {"AddFiles", "Choose"}) {
    SCOPED_TRACE(name);
    clickChooserButton(win, name);
  }
  // The chooser's names are gone once the files are listed.
  const std::vector<std::string> sources = gSources;
  gSources.clear();
  gSources.shrink_to_fit();
  Qz_Object* list = named(win, "FileList");
  ASSERT_NE(list, nullptr);
  // The four entries' rows at the list's top, which stay where they are
  // when the list grows shorter for TIFF's options.
  const ScreenBox box = screenBoxOf(win, list);
  const int rowsShown = std::min<int>(box.height, 100);
  xdotool("mousemove 1020 760");
  ASSERT_TRUE(settle(win));
  const std::vector<uint32_t> before = steadyPixels(box.left, box.top, box.width, rowsShown);
  Qz_Object* format = named(win, "FileFormat");
  ASSERT_NE(format, nullptr);
  Qz_DoMethod(format, kRootSetAsyncPort, Qz_RootInstance(win)->asyncPort);
  Qz_DoAsyncMethod(format, kQzioOptionsReset, "TIFF");
  ASSERT_TRUE(settle(win));
  const ScreenBox after = screenBoxOf(win, list);
  EXPECT_EQ(after.top, box.top);
  EXPECT_GE(after.height, rowsShown);
  const std::vector<uint32_t> shown = steadyPixels(box.left, box.top, box.width, rowsShown);
  Screenshot shot;
  EXPECT_TRUE(shot.take(screenshotPath("batch_tiff_list.png")));
  ASSERT_EQ(shown.size(), before.size());
  int differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != before[i];
  EXPECT_EQ(differing, 0) << "the list changed when TIFF was chosen";
  ASSERT_TRUE(clickObject(win, named(win, "Convert")));
  ASSERT_EQ(converted.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(converted.get(), 4u);
  for (int i = 0; i < 4; ++i) {
    const std::string tiff = dir.file("out/photograph-number-" + std::to_string(i) + ".tif");
    ASSERT_TRUE(fs::exists(tiff)) << tiff;
    EXPECT_EQ(qztest::pixelDifferences(sources[i], tiff), 0) << tiff;
  }
  Qz_DisposeObject(batch);
  qz::batch::setChoosers(nullptr, nullptr);
}

// What an open batch window shows, after the formats in `whileOpen` were
// chosen one after the other (on the window's thread, as the pop-up does);
// `atStart` is chosen before the window opens. Empty when it did not open.
struct Shown {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
Shown batchWindowShown(const char* atStart, const std::vector<const char*>& whileOpen) {
  Shown shown;
  Qz_Object* batch = Qz_CreateObject("BatchProcess");
  if (batch == nullptr) return shown;
  auto* format = reinterpret_cast<Qz_Object*>(Qz_DoMethod(batch, kRootFindByName, "FileFormat"));
  if (format != nullptr && atStart != nullptr) Qz_DoMethod(format, kQzioOptionsReset, atStart);
  std::future<QzWord> run = std::async(std::launch::async, [batch] { return Qz_DoMethod(batch, kBatchRun); });
  Qz_Object* win = waitForActiveWindow("Batch Convert");
  if (win != nullptr && settle(win) && format != nullptr) {
    Qz_DoMethod(format, kRootSetAsyncPort, Qz_RootInstance(win)->asyncPort);
    for (const char* name : whileOpen) {
      Qz_DoAsyncMethod(format, kQzioOptionsReset, name);
      settle(win);
    }
    // The pointer away from the window, so nothing shows it hovered.
    xdotool("mousemove 1020 760");
    settle(win);
    const ScreenBox w = frameOf(win).outer;
    shown.width = w.width;
    shown.height = w.height;
    shown.pixels = steadyPixels(w.left, w.top, w.width, w.height);
    clickObject(win, buttonLabelled(win, "Cancel"));
  }
  if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the batch window did not close";
    return shown;  // the window still runs: left to the process's end
  }
  Qz_DisposeObject(batch);
  return shown;
}

// A format whose options differ, chosen in the open window: the window
// shows exactly what a fresh window opened on that format shows, nothing
// of the old options under or beside the new ones.
TEST(X11Batch, AFormatChosenAnewShowsWhatAFreshWindowShows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!qztest::haveTool("xdotool")) GTEST_SKIP() << "xdotool missing";
  qztest::ScopedStateRoot stateRoot;
  BatchClasses classes;
  ASSERT_TRUE(classes.ready);
  // The window joins a Screen object, as the program's requesters do.
  Qz_Object* screen = Qz_CreateObject("Screen", kScreenSetTitle, "Main");
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(Qz_DoMethod(screen, kScreenOpen), 1u);
  Qz_GetImageBase()->screen = screen;
  struct Case {
    const char* name;
    std::vector<const char*> chosen;
  };
  for (const Case& c : {Case{"more options", {"JPEG"}}, Case{"more, then fewer", {"JPEG", "BMP"}},
                        Case{"other options", {"TIFF"}}}) {
    SCOPED_TRACE(c.name);
    const Shown changed = batchWindowShown(nullptr, c.chosen);
    const Shown fresh = batchWindowShown(c.chosen.back(), {});
    ASSERT_FALSE(changed.pixels.empty());
    ASSERT_FALSE(fresh.pixels.empty());
    ASSERT_EQ(changed.width, fresh.width);
    ASSERT_EQ(changed.height, fresh.height);
    ASSERT_EQ(changed.pixels.size(), fresh.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < fresh.pixels.size(); ++i) differing += changed.pixels[i] != fresh.pixels[i];
    EXPECT_EQ(differing, 0);
  }
  Qz_GetImageBase()->screen = nullptr;
  Qz_DoMethod(screen, kScreenClose);
  Qz_DisposeObject(screen);
}

}  // namespace
