// The format options group: the save formats it offers, one format object
// per choice, the file name's extension and the native format's compression.
#include "requesters/qz_qzio_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gadgets/qz_group.h"
#include "gadgets/qz_choice.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "gadgets/qz_text_entry.h"
#include "image/image_shell.h"
#include "support/object_tree.h"
#include "support/temp_dir.h"
#include "format_env.h"

namespace {

// Each test gets a fresh options object. field_ is set only by tests that attach a name field.
// Both objects are disposed before the fixture closes the library and the classes.
class QzioOptionsTest : public qztest::FormatFixture {
 protected:
  void SetUp() override {
    FormatFixture::SetUp();
    options_ = Qz_CreateObject("QZIOOptions");
    ASSERT_NE(options_, nullptr);
  }
  void TearDown() override {
    Qz_DisposeObject(options_);
    Qz_DisposeObject(field_);
    FormatFixture::TearDown();
  }
  // Turns a null name into "" so it can be compared as a std::string.
  std::string Chosen() {
    const char* name = reinterpret_cast<const char*>(Qz_DoMethod(options_, kQzioOptionsFormatName));
    return name ? name : "";
  }
  // The format object for the current choice. It is null for a format without options, as BMP
  // shows below.
  Qz_Object* Format() { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(options_, kQzioOptionsFormatObject)); }

  Qz_Object* options_ = nullptr;
  Qz_Object* field_ = nullptr;
};

TEST_F(QzioOptionsTest, OffersTheSaveFormatsAndKeepsOneObjectPerChoice) {
  // An unknown name falls back to the first offered entry, JPEG.
  Qz_DoMethod(options_, kQzioOptionsReset, "no such format");
  EXPECT_EQ(Chosen(), "JPEG") << "the first entry when the name is not offered";

  Qz_DoMethod(options_, kQzioOptionsReset, "PNG");
  EXPECT_EQ(Chosen(), "PNG");
  Qz_Object* png = Format();
  ASSERT_NE(png, nullptr);
  EXPECT_STREQ(png->objectClass->name, "PNGQZIO");
  // The PNG object must supply a save-options gadget group.
  EXPECT_NE(Qz_DoMethod(png, kQzioGetSaveOptions), 0u);
  Qz_DoMethod(options_, kQzioOptionsReset, "PNG");
  EXPECT_EQ(Format(), png) << "the same choice makes no new object";

  Qz_DoMethod(options_, kQzioOptionsReset, "BMP");
  EXPECT_EQ(Chosen(), "BMP");
  EXPECT_EQ(Format(), nullptr) << "a format without options leaves the group empty";
}

TEST_F(QzioOptionsTest, TheFileNameFollowsTheFormat) {
  // The name has two dots. Only the text after the last dot is replaced, so "holiday.photo.png"
  // becomes "holiday.photo.jpg".
  field_ = Qz_CreateObject("StringEdit", kStringEditSetText, "holiday.photo.png");
  Qz_DoMethod(options_, kQzioOptionsSetNameField, field_);
  struct Case {
    const char* format;
    const char* name;
  };
  const Case cases[] = {{"JPEG", "holiday.photo.jpg"}, {"TIFF", "holiday.photo.tif"}, {"BMP", "holiday.photo.bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The cases are chained: each Reset rewrites the extension the previous case left, so TIFF
    // starts from ".jpg".
    Qz_DoMethod(options_, kQzioOptionsReset, c.format);
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(field_, kStringEditGetText)), c.name);
  }
}

// Every format the save requester offers gives the file name its own
// extension, and what it writes under that name is found again as that
// format: by our detection and, where it reads the format, by ImageMagick,
// which goes by the name for a format without a signature (Targa).
TEST_F(QzioOptionsTest, EveryFormatOfferedSavesUnderItsOwnExtension) {
  struct Extra {
    QzWord (*init)(Qz_GlobalData*);
    void (*cleanup)();
  };
  // More format classes, registered just for this test and cleaned up at its end.
  const Extra extras[] = {{Qz_InitPSDQZIOClass, Qz_CleanupPSDQZIOClass},     {Qz_InitILBMQZIOClass, Qz_CleanupILBMQZIOClass},
                          {Qz_InitIFFDEEPQZIOClass, Qz_CleanupIFFDEEPQZIOClass}, {Qz_InitRASQZIOClass, Qz_CleanupRASQZIOClass},
                          {Qz_InitTARGAQZIOClass, Qz_CleanupTARGAQZIOClass}, {Qz_InitXPMQZIOClass, Qz_CleanupXPMQZIOClass},
                          {Qz_InitXBMQZIOClass, Qz_CleanupXBMQZIOClass},     {Qz_InitSGIQZIOClass, Qz_CleanupSGIQZIOClass},
                          {Qz_InitXWDQZIOClass, Qz_CleanupXWDQZIOClass},     {Qz_InitPICTQZIOClass, Qz_CleanupPICTQZIOClass},
                          {Qz_InitEPSQZIOClass, Qz_CleanupEPSQZIOClass},     {Qz_InitPSQZIOClass, Qz_CleanupPSQZIOClass},
                          {Qz_InitPCXQZIOClass, Qz_CleanupPCXQZIOClass}};
  for (const Extra& e : extras) ASSERT_EQ(e.init(nullptr), 1u);
  // The save-format list is made as the library opens.
  QZIO_Cleanup();
  // The new library pointer replaces the old one so the fixture's TearDown closes this one.
  Qz_GetImageBase()->ioGlobalData = QZIO_Init(nullptr);
  struct Case {
    const char* format;
    const char* extension;
    const char* magick;  // ImageMagick's name of what it reads, or null: not read here
  };
  // Lists every save format with its extension. ILBM and IFFDEEP share "iff". The native
  // Quillantrix file is expected to be identified as TIFF by ImageMagick.
  const Case cases[] = {
      {"JPEG", "jpg", "JPEG"},  {"Quillantrix", "qls", "TIFF"}, {"TIFF", "tif", "TIFF"}, {"PNG", "png", "PNG"},
      {"BMP", "bmp", "BMP3"},   {"PSD", "psd", "PSD"},          {"ILBM", "iff", nullptr}, {"IFFDEEP", "iff", nullptr},
      {"RAS", "ras", "SUN"},    {"TARGA", "tga", "TGA"},        {"PPM", "ppm", "PPM"},    {"XPM", "xpm", "XPM"},
      {"XBM", "xbm", "XBM"},    {"SGI", "rgb", "SGI"},          {"XWD", "xwd", "XWD"},    {"PICT", "pict", "PICT"},
      {"EPS", "eps", nullptr},  {"PS", "ps", nullptr},
  };
  std::vector<std::string> offered;
  for (const Case& c : cases) offered.emplace_back(c.format);
  // Sorting both lists makes the comparison ignore order. PCX is registered, but only for loading,
  // so it must be absent.
  std::vector<std::string> listed = qzio::OfferedFormatNames(qzio::FormatUse::Saving);
  std::sort(offered.begin(), offered.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, offered) << "PCX only loads";

  // ImageMagick is checked once. If it is missing, only the identify half of each case is skipped.
  const bool magick = std::system("identify -version >/dev/null 2>&1") == 0;
  qztest::TempDir dir;
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
  ASSERT_NE(image, nullptr);
  // A 17 x 9 24-bit image whose pixel values are never set. Only the format and the width are
  // checked on reading back.
  ASSERT_NE(Qz_AllocImage(image, 17, 9, 24, 0, nullptr), nullptr);
  field_ = Qz_CreateObject("StringEdit", kStringEditSetText, "holiday.photo.gif");
  Qz_DoMethod(options_, kQzioOptionsSetNameField, field_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The field returns to ".gif" before every format, so the new extension comes from this format
    // alone.
    Qz_DoMethod(field_, kStringEditSetText, "holiday.photo.gif");
    Qz_DoMethod(options_, kQzioOptionsReset, c.format);
    ASSERT_EQ(Chosen(), c.format);
    const std::string name = reinterpret_cast<const char*>(Qz_DoMethod(field_, kStringEditGetText));
    EXPECT_EQ(name, std::string("holiday.photo.") + c.extension);
    const std::string path = dir.file(name);
    // ILBM and IFFDEEP both write holiday.photo.iff, so the file from the previous case is removed
    // before saving.
    std::remove(path.c_str());
    ASSERT_TRUE(qz::saveToFile(image, path.c_str(), c.format, Format(), 4 | kQzSaveKeepName));
    // PostScript output is only checked for its "%!PS" start.
    if (std::strcmp(c.format, "EPS") == 0 || std::strcmp(c.format, "PS") == 0) {
      EXPECT_EQ(qztest::fileContents(path).substr(0, 4), "%!PS") << "written, not read back";
      continue;
    }
    // Automatic loading detects the format from the file. The detected name must be exactly the
    // one saved with.
    QZIO_ImageBuffer* back = QZIO_AutoLoadBufferA(path.c_str(), kQzioQuiet, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->header->acceptedFormat, c.format);
    EXPECT_EQ(back->width, 17u);
    QZIO_FreeBuffer(back);
    if (!magick || !c.magick) continue;
    // identify prints one format name per frame, and head keeps the first, so read holds a value
    // such as "TGA\n".
    FILE* pipe = popen(("identify -format '%m\\n' '" + path + "' 2>/dev/null | head -1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char read[64] = {};
    EXPECT_NE(std::fgets(read, sizeof read, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(std::string(read), std::string(c.magick) + "\n");
  }
  Qz_DisposeObject(&image->object);
  for (const Extra& e : extras) e.cleanup();
}

// The native format's compression pop-up reaches the file: libtiff's own
// tool reads the compression of what was saved.
TEST_F(QzioOptionsTest, NativeCompressionChosenInTheGadgetsIsWritten) {
  qztest::TempDir dir;
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
  ASSERT_NE(image, nullptr);
  ASSERT_NE(Qz_AllocImage(image, 17, 9, 24, 0, nullptr), nullptr);
  struct Case {
    uint32_t entry;
    const char* scheme;
  };
  // Each pop-up entry index is paired with the scheme name tiffinfo prints for it.
  const Case cases[] = {{0, "None"}, {1, "PackBits"}, {2, "Deflate"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    Qz_DoMethod(options_, kQzioOptionsReset, "Quillantrix");
    Qz_Object* format = Format();
    ASSERT_NE(format, nullptr);
    auto* gadgets = reinterpret_cast<Qz_Object*>(Qz_DoMethod(format, kQzioGetSaveOptions));
    // Relies on the options layout: a label first, then a row whose first child is the compression
    // pop-up.
    auto* label = reinterpret_cast<Qz_Object*>(Qz_DoMethod(gadgets, kGroupFirst));
    auto* row = reinterpret_cast<Qz_Object*>(Qz_DoMethod(gadgets, kGroupNext, label));
    auto* popUp = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupFirst));
    Qz_DoMethod(popUp, kPopUpListSetIndex, c.entry);
    // One file per entry (picture0.qls, picture1.qls, picture2.qls), so earlier results are not
    // overwritten.
    const std::string path = dir.file(std::string("picture") + std::to_string(c.entry) + ".qls");
    ASSERT_TRUE(qz::saveToFile(image, path.c_str(), "Quillantrix", format, 4 | kQzSaveKeepName));
    // grep -c counts matching lines. A count of at least 1 means tiffinfo reported that scheme.
    const std::string command = "tiffinfo " + path + " 2>/dev/null | grep -c 'Compression Scheme: .*" + c.scheme + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int count = 0;
    EXPECT_EQ(fscanf(pipe, "%d", &count), 1);
    pclose(pipe);
    EXPECT_GE(count, 1);
  }
  Qz_DisposeObject(&image->object);
}

// The gadgets of the indexed and screen-grab formats set the options the
// next save or grab reads, as the object's own getters answer them.
TEST_F(QzioOptionsTest, GifAndScreenGrabGadgetsSetTheirOptions) {
  // The GIF and screen-grab classes are registered only for this test and cleaned up at its end.
  ASSERT_EQ(Qz_InitGIFQZIOClass(nullptr), 1u);
  ASSERT_EQ(Qz_InitScreenGrabQZIOClass(nullptr), 1u);
  struct Change {
    const char* gadgetClass;
    size_t index;      // among the gadgets of that class, in tree order
    uint32_t method;   // what the user's change sends to the gadget
    QzWord value;
    uint32_t getter;   // the format's own getter
    QzWord before;     // put back afterwards: the options are process-wide
  };
  struct Case {
    const char* className;
    uint32_t optionsId;
    std::vector<Change> changes;
  };
  // GIF's gadgets come from its save options, the screen grab's from its load options. Each change
  // names which gadget of a class to move and which getter should follow it.
  const Case cases[] = {
      {"GIFQZIO", kQzioGetSaveOptions,
       {{"CompactSlider", 0, kValueSet, 16, 7023, 256},
        {"CompactSlider", 1, kValueSet, 0, 7043, 70},
        {"CheckBox", 0, kCheckBoxSetState, 1, 7063, 0}}},
      {"ScreenGrabQZIO", kQzioGetLoadOptions,
       {{"CompactSlider", 0, kValueSet, 0, 7050, 2}, {"PopUpList", 0, kPopUpListSetIndex, 2, 7030, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    Qz_Object* format = Qz_CreateObject(c.className);
    ASSERT_NE(format, nullptr);
    auto* gadgets = reinterpret_cast<Qz_Object*>(Qz_DoMethod(format, c.optionsId));
    ASSERT_NE(gadgets, nullptr);
    for (const Change& change : c.changes) {
      SCOPED_TRACE(change.getter);
      const std::vector<Qz_Object*> found = qztest::FindAllOf(gadgets, change.gadgetClass);
      ASSERT_GT(found.size(), change.index);
      // Each change first confirms the option starts at before. It then checks that the getter
      // reports the new value straight after the gadget method, and puts before back so later
      // tests see the start values.
      EXPECT_EQ(Qz_DoMethod(format, change.getter), change.before) << "the gadget starts on the option";
      Qz_DoMethod(found[change.index], change.method, change.value);
      EXPECT_EQ(Qz_DoMethod(format, change.getter), change.value);
      Qz_DoMethod(found[change.index], change.method, change.before);
    }
    Qz_DisposeObject(format);
  }
  Qz_CleanupScreenGrabQZIOClass();
  Qz_CleanupGIFQZIOClass();
}

}  // namespace
