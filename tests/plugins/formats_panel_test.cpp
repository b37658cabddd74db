// The file-format panel: its pages list exactly the registered formats that
// load and save, a chosen format shows its option gadgets in place of the
// placeholder and becomes the program's own, and what is set in those
// gadgets is what the next save writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/class_registration.h"
#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_list_tree.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "image/image_shell.h"
#include "image/io_format_names.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "panel_fixture.h"
#include "gadgets/qz_text_entry.h"
#include "qzio/postscript_page.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "support/object_tree.h"
#include "support/temp_dir.h"

QZ_EXTERN_C_BEGIN
QzWord Qz_InitQZIOPluginClass(Qz_GlobalData*);
void Qz_CleanupQZIOPluginClass(void);
QZ_EXTERN_C_END

namespace {

using Names = std::vector<std::string>;
constexpr size_t kLoadPage = 0, kSavePage = 1;

// What the program registers: the detection list's order without GIF (not
// registered), and for saving JPEG first; Photo CD and PCX only read,
// PostScript only writes, the clipboard and the screen grab are no files.
const Names kProgramLoaders = {"Quillantrix", "TIFF", "JPEG", "PNG", "BMP", "PSD", "ILBM", "IFFDEEP", "RAS",
                               "PCD", "TARGA", "PPM", "XPM", "XBM", "SGI", "XWD", "PICT", "PCX"};
const Names kProgramSavers = {"JPEG", "Quillantrix", "TIFF", "PNG", "BMP", "PSD", "ILBM", "IFFDEEP", "RAS",
                              "TARGA", "PPM", "XPM", "XBM", "SGI", "XWD", "PICT", "EPS", "PS"};

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (fgets(chunk, sizeof chunk, pipe)) out += chunk;
    pclose(pipe);
  }
  return out;
}

class FormatsPanelTest : public qztest::PanelImageTest {
 protected:
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Formats), Qz_GetGlobalData());
    Qz_GetImageBase()->ioGlobalData = QZIO_Init(nullptr);
    ASSERT_NE(Qz_GetImageBase()->ioGlobalData, nullptr);
    StartUp({Qz_InitQZIOPluginClass, Qz_CleanupQZIOPluginClass, "QZIOPlugin"}, {}, 8, 8);
    lists_ = qztest::FindAllOf(panel_, "ListTree");
    ASSERT_EQ(lists_.size(), 2u);
  }
  void TearDown() override {
    PanelImageTest::TearDown();
    Qz_ImageBase* base = Qz_GetImageBase();
    for (Qz_Object*& slot : base->ioObjects) {
      Qz_DisposeObject(slot);
      slot = nullptr;
    }
    for (auto use : {qz::image::FormatUse::Loading, qz::image::FormatUse::Saving})
      qz::image::setChosenFormatName(use, "");
    QZIO_Cleanup();
    base->ioGlobalData = nullptr;
    qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Formats));
    Qz_CleanupImageBase();
  }
  static Names Labels(Qz_Object* list) {
    Names names;
    for (Qz_Object* row : qztest::FindAllOf(list, "ListTreeItem"))
      names.emplace_back(reinterpret_cast<const char*>(Qz_DoMethod(row, kRootGetLabel)));
    return names;
  }
  Qz_Object* Row(size_t page, const char* name) {
    for (Qz_Object* row : qztest::FindAllOf(lists_[page], "ListTreeItem")) {
      const auto* label = reinterpret_cast<const char*>(Qz_DoMethod(row, kRootGetLabel));
      if (label && std::string(label) == name) return row;
    }
    return nullptr;
  }
  // The area below a page's list that shows the chosen format's gadgets.
  Qz_Object* OptionsArea(size_t page) {
    Qz_Object* column = Qz_GetParentObject(lists_[page]);
    return reinterpret_cast<Qz_Object*>(Qz_DoMethod(column, kGroupNext, lists_[page]));
  }
  // Chooses the format on a page as a click on its row does, on the window's
  // thread once the panel is in a window.
  void Choose(size_t page, const char* name) {
    Qz_Object* row = Row(page, name);
    ASSERT_NE(row, nullptr) << name;
    if (window_) {
      ui.post(window_, lists_[page], kListTreeSetCurrentItem, row);
      ASSERT_TRUE(ui.settle(window_));
    } else {
      Qz_DoMethod(lists_[page], kListTreeSetCurrentItem, row);
    }
  }
  std::vector<Qz_Object*> lists_;
};

TEST_F(FormatsPanelTest, ThePagesListExactlyTheRegisteredLoadersAndSavers) {
  EXPECT_EQ(Labels(lists_[kLoadPage]), kProgramLoaders);
  EXPECT_EQ(Labels(lists_[kSavePage]), kProgramSavers);

  // The lists follow what is registered when the panel is made.
  ASSERT_EQ(Qz_InitGIFQZIOClass(nullptr), 1u);
  Qz_CleanupTIFFQZIOClass();
  Qz_Object* again = Qz_CreateObject("QZIOPlugin");
  ASSERT_NE(again, nullptr);
  const std::vector<Qz_Object*> lists = qztest::FindAllOf(again, "ListTree");
  ASSERT_EQ(lists.size(), 2u);
  auto changed = [](Names names) {
    std::erase(names, "TIFF");
    names.insert(std::find(names.begin(), names.end(), "PNG") + 1, "GIF");
    return names;
  };
  EXPECT_EQ(Labels(lists[kLoadPage]), changed(kProgramLoaders));
  EXPECT_EQ(Labels(lists[kSavePage]), changed(kProgramSavers));
  Qz_DisposeObject(again);
  Qz_CleanupGIFQZIOClass();
  ASSERT_EQ(Qz_InitTIFFQZIOClass(nullptr), 1u);
}

// Each format the save page offers writes the picture, and each one the
// load page offers reads it back, found by detection.
TEST_F(FormatsPanelTest, EveryOfferedFormatReallySavesOrLoads) {
  qztest::TempDir dir;
  const Names loaders = Labels(lists_[kLoadPage]);
  for (const std::string& name : Labels(lists_[kSavePage])) {
    SCOPED_TRACE(name);
    const std::string path = dir.file("picture." + name);
    ASSERT_TRUE(qz::saveToFile(doc_, path.c_str(), name.c_str(), nullptr, 4 | kQzSaveKeepName));
    if (std::find(loaders.begin(), loaders.end(), name) == loaders.end()) continue;
    uint32_t result = 0;
    QZIO_ImageBuffer* back = QZIO_AutoLoadBuffer(path.c_str(), 4, kQzioTagResult, &result, TAG_DONE);
    ASSERT_NE(back, nullptr) << "result " << result;
    EXPECT_STREQ(back->header->acceptedFormat, name.c_str());
    EXPECT_EQ(back->width, 8u);
    QZIO_FreeBuffer(back);
  }
}

TEST_F(FormatsPanelTest, AChosenFormatReplacesTheProgramsFormatObject) {
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Object* previous = nullptr;
  for (const char* name : {"JPEG", "PPM", "JPEG"}) {
    SCOPED_TRACE(name);
    Choose(kSavePage, name);
    ASSERT_NE(base->ioObjects[1], nullptr);
    EXPECT_NE(base->ioObjects[1], previous);
    previous = base->ioObjects[1];
    EXPECT_EQ(qz::image::chosenFormatName(qz::image::FormatUse::Saving), name) << "the batch window starts from it";
  }
  EXPECT_EQ(base->ioObjects[0], nullptr) << "the load format is its own choice";
  EXPECT_EQ(qz::image::chosenFormatName(qz::image::FormatUse::Loading), "");
  Choose(kLoadPage, "TIFF");
  EXPECT_EQ(qz::image::chosenFormatName(qz::image::FormatUse::Loading), "TIFF");
  EXPECT_EQ(qz::image::chosenFormatName(qz::image::FormatUse::Saving), "JPEG");
}

// In an open window: the area shows the chosen format's gadgets, laid out
// and drawn, or the placeholder again for a format without any.
TEST_F(FormatsPanelTest, AChosenFormatsOptionsTakeThePlaceholdersPlace) {
  OpenPanelWindow();
  Qz_Object* pages = Find(panel_, "Pages");
  ASSERT_NE(pages, nullptr);
  Qz_Object* placeholder[2] = {};
  for (size_t page : {kLoadPage, kSavePage})
    placeholder[page] = reinterpret_cast<Qz_Object*>(Qz_DoMethod(OptionsArea(page), kGroupFirst));
  struct Case {
    size_t page;
    const char* format;
    bool hasOptions;
  };
  const Case cases[] = {{kSavePage, "JPEG", true},  {kSavePage, "BMP", false},       {kSavePage, "TIFF", true},
                        {kSavePage, "PNG", true},   {kSavePage, "Quillantrix", true}, {kSavePage, "PPM", false},
                        {kSavePage, "EPS", true},   {kSavePage, "PS", true},
                        {kLoadPage, "JPEG", false}, {kLoadPage, "TIFF", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page == kSavePage ? "save " : "load ") + c.format);
    ui.post(window_, pages, kGroupShowPage, static_cast<uint32_t>(c.page));
    ASSERT_TRUE(ui.settle(window_));
    Choose(c.page, c.format);
    Qz_Object* chosen = Qz_GetImageBase()->ioObjects[c.page];
    ASSERT_NE(chosen, nullptr);
    const uint32_t asked = c.page == kSavePage ? kQzioGetSaveOptions : kQzioGetLoadOptions;
    auto* gadgets = reinterpret_cast<Qz_Object*>(Qz_DoMethod(chosen, asked));
    EXPECT_EQ(gadgets != nullptr, c.hasOptions);
    Qz_Object* area = OptionsArea(c.page);
    ASSERT_EQ(Qz_DoMethod(area, kGroupCount), 1u) << "one thing in the area";
    Qz_Object* shown = reinterpret_cast<Qz_Object*>(Qz_DoMethod(area, kGroupFirst));
    EXPECT_EQ(shown, c.hasOptions ? gadgets : placeholder[c.page]);
    EXPECT_EQ(Qz_DoMethod(shown, kRootHideCount), 0u);
    const Qz_LayoutBox box = qztest::UiHarness::box(shown);
    const Qz_LayoutBox room = qztest::UiHarness::box(area);
    EXPECT_GT(box.width, 0);
    EXPECT_GT(box.height, 0);
    EXPECT_GE(box.top, room.top) << "placed inside the area";
    EXPECT_LE(box.top + box.height, room.top + room.height);
  }
}

// A save of a document, as the File menu and Ctrl+S send it, brings the
// panel's save page to the front on the panel's own thread, whichever page
// was showing, also when the panel stood behind another page of its column
// (with no draw info to find its window by, the panel was changed on the
// saving thread while its window drew); the save itself goes on as before.
TEST_F(FormatsPanelTest, ASaveBeginningShowsTheSavePage) {
  qztest::TempDir dir;
  const std::string path = dir.file("saved.ppm");
  doc_->name = strdup(path.c_str());
  std::snprintf(doc_->saveFormat, sizeof doc_->saveFormat, "PPM");
  constexpr uint32_t kSave = 0x130046;
  for (bool behindAnotherPage : {false, true}) {
    SCOPED_TRACE(behindAnotherPage);
    if (behindAnotherPage) {  // a panel of its own again, in a column
      ui.dispose(window_);
      window_ = nullptr;
      qztest::InDataRoot here;
      panel_ = Qz_CreateObject("QZIOPlugin");
      ASSERT_NE(panel_, nullptr);
      lists_ = qztest::FindAllOf(panel_, "ListTree");
    }
    OpenPanelWindow(behindAnotherPage);
    Qz_Object* pages = Find(panel_, "Pages");
    ASSERT_NE(pages, nullptr);
    auto shownPage = [&] {
      Qz_Object* shown = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pages, kGroupGetPageObject));
      for (size_t page : {kLoadPage, kSavePage})
        for (Qz_Object* o = lists_[page]; o; o = Qz_GetParentObject(o))
          if (o == shown) return page;
      return size_t(2);
    };
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ui.post(window_, pages, kGroupShowPage, static_cast<uint32_t>(kLoadPage));
      if (column_) ui.post(window_, column_, kGroupShowPage, 0u);
      ASSERT_TRUE(ui.settle(window_));
      ASSERT_EQ(shownPage(), kLoadPage);
      std::remove(path.c_str());
      // The window's thread held meanwhile: the save page can only be
      // shown once it goes on, never by the saving thread.
      std::mutex lock;
      std::condition_variable wake;
      bool held = false, released = false;
      const std::function<void()> hold = [&] {
        std::unique_lock<std::mutex> l(lock);
        held = true;
        wake.notify_all();
        wake.wait(l, [&] { return released; });
      };
      std::atomic<bool> holdEnded{false};
      ASSERT_TRUE(ui.queueOnWindowThread(window_, hold, holdEnded));
      {
        std::unique_lock<std::mutex> l(lock);
        wake.wait(l, [&] { return held; });
      }
      EXPECT_EQ(Qz_DoMethod(&doc_->object, kSave), 0u);  // a file save answers 0, written or not
      const size_t shownBySaver = shownPage();
      {
        std::lock_guard<std::mutex> l(lock);
        released = true;
      }
      wake.notify_all();
      ASSERT_TRUE(ui.settle(window_));
      EXPECT_EQ(shownBySaver, kLoadPage);
      EXPECT_EQ(shownPage(), kSavePage);
      if (column_) {
        EXPECT_EQ(Qz_DoMethod(Qz_GetParentObject(panel_), kGroupGetPageIndex), 1u);
      }
      EXPECT_EQ(Output("head -c 2 '" + path + "'"), "P6");
    }
  }
}

// What is set in the panel's gadgets is what the next save writes, though
// that save makes its own format object: read back by ImageMagick and by
// libtiff's own tool.
TEST_F(FormatsPanelTest, TheOptionsSetInThePanelReachTheNextSave) {
  qztest::TempDir dir;
  struct Case {
    const char* format;
    const char* gadgetClass;
    uint32_t setter;
    uint32_t value;
    uint32_t reset;
    const char* command;  // %s: the file; prints what the file was written with
    const char* expected;
  };
  const Case cases[] = {
      {"JPEG", "CompactSlider", kValueSet, 20, 90, "identify -format %%Q '%s'", "20"},
      {"JPEG", "CompactSlider", kValueSet, 85, 90, "identify -format %%Q '%s'", "85"},
      {"TIFF", "PopUpList", kPopUpListSetIndex, 3, 0, "tiffinfo '%s' 2>/dev/null | grep -o 'Compression Scheme: .*'",
       "Compression Scheme: Deflate\n"},
      {"TIFF", "PopUpList", kPopUpListSetIndex, 2, 0, "tiffinfo '%s' 2>/dev/null | grep -o 'Compression Scheme: .*'",
       "Compression Scheme: PackBits\n"},
      {"Quillantrix", "PopUpList", kPopUpListSetIndex, 1, 0,
       "tiffinfo '%s' 2>/dev/null | grep -m1 -o 'Compression Scheme: .*'", "Compression Scheme: PackBits\n"},
      {"Quillantrix", "PopUpList", kPopUpListSetIndex, 2, 0,
       "tiffinfo '%s' 2>/dev/null | grep -m1 -o 'Compression Scheme: .*'", "Compression Scheme: Deflate\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
    Choose(kSavePage, c.format);
    auto* gadgets = reinterpret_cast<Qz_Object*>(Qz_DoMethod(Qz_GetImageBase()->ioObjects[1], kQzioGetSaveOptions));
    ASSERT_NE(gadgets, nullptr);
    const std::vector<Qz_Object*> found = qztest::FindAllOf(gadgets, c.gadgetClass);
    ASSERT_FALSE(found.empty());
    Qz_DoMethod(found.front(), c.setter, c.value);
    const std::string path = dir.file("next" + std::to_string(c.value) + "." + c.format);
    ASSERT_TRUE(qz::saveToFile(doc_, path.c_str(), c.format, nullptr, 4 | kQzSaveKeepName));
    char command[512];
    std::snprintf(command, sizeof command, c.command, path.c_str());
    EXPECT_EQ(Output(command), c.expected);
    Qz_DoMethod(found.front(), c.setter, c.reset);  // later saves of this program as they were
  }
}

// The page set in the panel's PostScript gadgets (A4, 20 mm borders, 50
// dpi) places the next EPS save, made by name with an object of its own.
TEST_F(FormatsPanelTest, ThePageSetInThePanelPlacesTheNextPostScriptSave) {
  qztest::TempDir dir;
  Choose(kSavePage, "EPS");
  auto* gadgets = reinterpret_cast<Qz_Object*>(Qz_DoMethod(Qz_GetImageBase()->ioObjects[1], kQzioGetSaveOptions));
  ASSERT_NE(gadgets, nullptr);
  const std::vector<Qz_Object*> popUps = qztest::FindAllOf(gadgets, "PopUpList");
  const std::vector<Qz_Object*> edits = qztest::FindAllOf(gadgets, "MeasurementEdit");
  ASSERT_EQ(popUps.size(), 1u);
  ASSERT_EQ(edits.size(), 9u);  // page width and height, four borders, image width and height, resolution
  Qz_DoMethod(popUps[0], kPopUpListSetIndex, 2u);
  for (size_t border = 2; border < 6; ++border) Qz_DoMethod(edits[border], kMeasurementSetValue, Qz_FloatToULONG(20.0f));
  Qz_DoMethod(edits[8], kMeasurementSetValue, Qz_FloatToULONG(50.0f));
  const std::string path = dir.file("placed.eps");
  ASSERT_TRUE(qz::saveToFile(doc_, path.c_str(), "EPS", nullptr, 4 | kQzSaveKeepName));
  // 8 pixels at 50 dpi are 11.52 points, from 57 (20 mm) on.
  EXPECT_EQ(Output("grep -a -m1 '^%%BoundingBox' '" + path + "'"), "%%BoundingBox: 57 57 69 69\n");
  qz::codec::postScriptPage().restoreDefaults();  // later tests of this program start on Letter
}

// The panel's PostScript gadgets show what the next save uses: the active
// picture (8 x 8) fitted on the page at once, not 0 mm until a save hands
// the panel a picture; and a page another object changes (the save
// requester's, whose picture is 400 x 300 and whose width is typed as 100
// mm) shows in the panel's window as it now stands: not fitted, 101.6 dpi.
TEST_F(FormatsPanelTest, ThePostScriptGadgetsShowWhatTheNextSaveUses) {
  OpenPanelWindow();
  Choose(kSavePage, "EPS");
  Qz_Object* format = Qz_GetImageBase()->ioObjects[1];
  ASSERT_NE(format, nullptr);
  struct Shown {
    float imageWidth = 0, resolution = 0;
    QzWord fit = 2;
  };
  auto shown = [&] {
    Shown values;
    ui.onWindowThread(window_, [&] {
      auto* gadgets = reinterpret_cast<Qz_Object*>(Qz_DoMethod(format, kQzioGetSaveOptions));
      const std::vector<Qz_Object*> edits = qztest::FindAllOf(gadgets, "MeasurementEdit");
      const std::vector<Qz_Object*> boxes = qztest::FindAllOf(gadgets, "CheckBox");
      if (edits.size() != 9 || boxes.size() != 1) return;
      values.imageWidth = Qz_ULONGToFloat(uint32_t(Qz_DoMethod(edits[6], kMeasurementGetValue)));
      values.resolution = Qz_ULONGToFloat(uint32_t(Qz_DoMethod(edits[8], kMeasurementGetValue)));
      values.fit = Qz_DoMethod(boxes[0], kCheckBoxGetState);
    });
    return values;
  };
  const Shown placed = shown();
  EXPECT_NEAR(placed.imageWidth, 196, 0.5);  // Letter less 10 mm each side: 195.9 mm
  EXPECT_EQ(placed.fit, 1u);

  Qz_Object* requesters = Qz_CreateObject("EPSQZIO");
  ASSERT_NE(requesters, nullptr);
  QZIO_ImageBuffer picture{};
  picture.width = 400, picture.height = 300, picture.depth = 24, picture.format = kQzioFormatRGBPlanes;
  auto* gadgets = reinterpret_cast<Qz_Object*>(Qz_DoMethod(requesters, kQzioGetSaveOptions));
  const std::vector<Qz_Object*> edits = qztest::FindAllOf(gadgets, "MeasurementEdit");
  ASSERT_EQ(edits.size(), 9u);
  Qz_DoMethod(requesters, kQzioSetSaveBuffer, &picture);
  Qz_DoMethod(edits[6], kMeasurementSetValue, Qz_FloatToULONG(100.0f));
  ASSERT_TRUE(ui.settle(window_));
  const Shown followed = shown();
  EXPECT_NEAR(followed.imageWidth, 100, 0.5);
  EXPECT_NEAR(followed.resolution, 101.6, 0.01);
  EXPECT_EQ(followed.fit, 0u);
  Qz_DisposeObject(requesters);
  qz::codec::postScriptPage().restoreDefaults();  // later tests of this program start on Letter
}

}  // namespace
