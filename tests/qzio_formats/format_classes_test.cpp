// The TIFF, JPEG, PNG and BMP format classes through the library's drivers:
// detection and loading of files other programs write, saving through the
// temporary-file writer, refusals that keep the old file, the process-wide
// options, the EXIF thumbnail on the direct path, and stop requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "class_test_support.h"
#include "codec_test_support.h"
#include "qzio/codec_png.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/qzio_ui.h"
#include "qzio/root_qzio.h"
#include "support/temp_dir.h"

namespace {

using qztest::Buffer;
using qztest::imageFrom;
using qztest::RgbImage;

// Whether the progress display asks to stop; counts the calls.
int gProgressCalls = 0;
// When set, the progress hook answers 0, and saves and loads must then end as cancelled.
bool gStop = false;
int gDisplay;
// Hands out the address of gDisplay as the display handle; its value is never read.
void* beginProgress(const char*, const char*) { return &gDisplay; }
// Counts every progress update and answers 1 to carry on, or 0 once gStop is set.
int32_t setProgress(void*, uint32_t, uint32_t) { return ++gProgressCalls, gStop ? 0 : 1; }
void endProgress(void*) {}
// Answers every message box with 1 without recording it.
int32_t quietBox(const char*, const char*) { return 1; }

class FormatClasses : public ::testing::Test {
 protected:
  // Registers the four format classes under the root, loads the detection list, and writes the 13
  // by 7 source picture that every ImageMagick conversion starts from.
  void SetUp() override {
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitTIFFQZIOClass(nullptr);
    Qz_InitJPEGQZIOClass(nullptr);
    Qz_InitPNGQZIOClass(nullptr);
    Qz_InitBMPQZIOClass(nullptr);
    QZIO_Init(nullptr);  // the detection list of the build's Data/
    // An empty path means convert was not found. The tests that need it then skip or stop early.
    convert_ = qztest::toolPath("convert");
    source_ = qztest::makeGradient(13, 7);
    qztest::writePpm(dir_.file("source.ppm"), source_);
  }
  void TearDown() override {
    QZIO_Cleanup();
    Qz_CleanupBMPQZIOClass();
    Qz_CleanupPNGQZIOClass();
    Qz_CleanupJPEGQZIOClass();
    Qz_CleanupTIFFQZIOClass();
    Qz_CleanupRootQZIOClass();
    // Clears any UI hooks a test installed, so later tests run without them.
    qzio::SetUiHooks(nullptr);
  }
  // Runs convert on the source PPM with the given options. The prefix is written before the output
  // path's quote, for an output format such as BMP3: or PNG32:. The path is returned even if the
  // run failed; the failure is recorded.
  std::string imageMagick(const std::string& name, const std::string& options, const std::string& prefix = "") {
    const std::string out = dir_.file(name);
    EXPECT_TRUE(qztest::run(convert_ + " '" + dir_.file("source.ppm") + "' " + options + " " + prefix + "'" + out + "'"));
    return out;
  }
  // The header names both the buffer and the path. Flags default to quiet; passing 0 lets the
  // progress and message hooks be called.
  uint32_t save(QZIO_ImageBuffer* buffer, const std::string& path, const char* format, uint32_t flags = kQzioQuiet) {
    QZIO_Header header{};
    header.buffer = buffer;
    header.fileName = path.c_str();
    return QZIO_SaveBufferA(&header, path.c_str(), format, nullptr, &flags);
  }
  qztest::TempDir dir_;
  std::string convert_;
  RgbImage source_;
};

// Each file is loaded by detection alone. Its size, depth and buffer format are checked, and then
// it is compared with ImageMagick's own decoding within the case's tolerance.
TEST_F(FormatClasses, DetectsAndLoadsFilesOtherProgramsWrite) {
  if (convert_.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  struct Case {
    const char* name;
    std::string path;
    uint32_t depth, format;
    int tolerance;
  } cases[] = {
      {"JPEG", imageMagick("a.jpg", "-quality 95"), 24, kQzioFormatRGBPlanes, 3},
      {"grey JPEG", imageMagick("g.jpg", "-colorspace Gray"), 8, kQzioFormatGrey, 3},
      {"PNG with alpha", imageMagick("a.png", "-alpha set", "PNG32:"), 32, kQzioFormatRGBPlanes, 0},
      {"LZW TIFF", imageMagick("a.tif", "-compress LZW"), 24, kQzioFormatRGBPlanes, 0},
      {"palette BMP", imageMagick("p.bmp", "-colors 9 -type Palette", "BMP3:"), 8, kQzioFormatRGBPlanes, 0},
      {"1-bit BMP", imageMagick("m.bmp", "-monochrome", "BMP3:"), 1, kQzioFormatBitplanes, 0},
      {"24-bit BMP", imageMagick("t.bmp", "", "BMP3:"), 24, kQzioFormatRGBPlanes, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t result = 0;
    Buffer b(QZIO_AutoLoadBuffer(c.path.c_str(), kQzioQuiet, kQzioTagResult, &result, TAG_DONE));
    ASSERT_EQ(result, kQzioSuccess);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 13u);
    EXPECT_EQ(b->height, 7u);
    // A grey JPEG loads at 8 bits as a grey buffer, a 1-bit BMP as bitplanes, and every other case
    // as RGB planes.
    EXPECT_EQ(b->depth, c.depth);
    EXPECT_EQ(b->format, c.format);
    RgbImage reference;
    ASSERT_TRUE(qztest::decodeWithImageMagick(c.path, reference, dir_.path()));
    EXPECT_LE(qztest::maxDifference(imageFrom(b.get()), reference), c.tolerance);
  }
}

// The colour planes hold the picture's own colours, also under its
// transparent pixels; an alpha channel that is not opaque everywhere comes
// beside them as the buffer's grey mask, byte for byte as ImageMagick reads it.
TEST_F(FormatClasses, APngsAlphaChannelComesBesideItsColours) {
  if (convert_.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  // Makes the left 6 of the 13 columns fully transparent and leaves the rest opaque.
  const std::string leftClear = "-alpha set -region 6x7+0+0 -alpha transparent +region";
  struct Case {
    const char* name;
    std::string options, prefix;
    bool masked;
  } cases[] = {
      {"left part clear", leftClear, "PNG32:", true},
      {"left part clear, interlaced", leftClear + " -interlace PNG", "PNG32:", true},
      {"alpha ramp", "-alpha set -channel A -fx 'i/w' +channel", "PNG32:", true},
      {"grey and alpha", "-colorspace Gray " + leftClear, "PNG:", true},
      {"alpha opaque everywhere", "-alpha opaque", "PNG32:", false},
      {"no alpha", "", "PNG24:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes to the same alpha.png, replacing the previous case's file.
    const std::string path = imageMagick("alpha.png", c.options, c.prefix);
    uint32_t result = 0;
    Buffer b(QZIO_AutoLoadBuffer(path.c_str(), kQzioQuiet, kQzioTagResult, &result, TAG_DONE));
    ASSERT_EQ(result, kQzioSuccess);
    ASSERT_NE(b, nullptr);
    RgbImage colours;
    ASSERT_TRUE(qztest::decodeWithImageMagick(path, colours, dir_.path()));
    EXPECT_EQ(qztest::maxDifference(imageFrom(b.get()), colours), 0);
    ASSERT_EQ(b->mask != nullptr, c.masked);
    if (!c.masked) continue;
    // Alpha extract writes one 8-bit byte per pixel, 13 times 7 = 91 bytes, and this is the
    // reference for the mask.
    ASSERT_TRUE(qztest::run(convert_ + " '" + path + "' -alpha extract -depth 8 'gray:" + dir_.file("alpha.raw") + "'"));
    const std::vector<uint8_t> alpha = qztest::readFile(dir_.file("alpha.raw"));
    ASSERT_EQ(alpha.size(), size_t(13 * 7));
    ASSERT_EQ(b->mask->format, kQzioFormatGrey);
    int wrong = 0;
    // The mask is read using its own bytesPerRow, while the raw file is packed at 13 bytes a row.
    for (uint32_t y = 0; y < 7; ++y)
      for (uint32_t x = 0; x < 13; ++x) wrong += b->mask->grey[y * b->mask->bytesPerRow + x] != alpha[y * 13 + x];
    EXPECT_EQ(wrong, 0);
  }
}

// Each format saves the source and reloads it through detection. When ImageMagick is present, it
// reads the file too. JPEG may differ by 40, the other formats not at all.
TEST_F(FormatClasses, SavesReadBackElsewhere) {
  Buffer b = qztest::rgbBufferOf(source_);
  ASSERT_NE(b, nullptr);
  struct Case {
    const char* format;
    const char* file;
    int tolerance;
  } cases[] = {{"JPEG", "out.jpg", 40}, {"PNG", "out.png", 0}, {"TIFF", "out.tif", 0}, {"BMP", "out.bmp", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string path = dir_.file(c.file);
    ASSERT_EQ(save(b.get(), path, c.format), kQzioSuccess);
    uint32_t result = 0;
    Buffer back(QZIO_AutoLoadBuffer(path.c_str(), kQzioQuiet, kQzioTagResult, &result, TAG_DONE));
    ASSERT_NE(back, nullptr) << result;
    EXPECT_LE(qztest::maxDifference(imageFrom(back.get()), source_), c.tolerance);
    // Without convert, only the library's own reload is checked.
    if (convert_.empty()) continue;
    RgbImage reference;
    ASSERT_TRUE(qztest::decodeWithImageMagick(path, reference, dir_.path()));
    EXPECT_LE(qztest::maxDifference(reference, source_), c.tolerance);
  }
}

// An 8-bit grey buffer is refused as bad arguments by JPEG and as not handled by BMP. In both
// cases the file already at the path must keep its three bytes.
TEST_F(FormatClasses, RefusedSavesKeepTheOldFile) {
  Buffer grey(QZIO_AllocBuffer(5, 3, 8, 0, kQzioFormatGrey));
  ASSERT_NE(grey, nullptr);
  struct Case {
    const char* format;
    uint32_t result;
  } cases[] = {{"JPEG", kQzioBadArguments}, {"BMP", kQzioNotHandled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string path = dir_.file("keep.img");
    // The old content is rewritten before each case, so each refusal is checked against the same
    // three bytes.
    qztest::writeFile(path, {'o', 'l', 'd'});
    EXPECT_EQ(save(grey.get(), path, c.format), c.result);
    EXPECT_EQ(qztest::readFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

// Each case sets a value through one option id and reads it back through its paired id. Both calls
// must answer the stored value: PNG's 12 becomes 9, and JPEG option 7013 raises 0 to 1.
TEST_F(FormatClasses, OptionIdsClampAndPersist) {
  struct Case {
    const char* className;
    uint32_t setId, getId;
    uint32_t value, stored;
  } cases[] = {
      {"PNGQZIO", 7020, 7030, 12, 9},  {"PNGQZIO", 7020, 7030, 6, 6},  {"PNGQZIO", 7040, 7050, 1, 1},
      {"PNGQZIO", 7040, 7050, 0, 0},   {"JPEGQZIO", 7013, 7023, 0, 1}, {"JPEGQZIO", 7013, 7023, 90, 90},
      {"JPEGQZIO", 7033, 7043, 0, 0},  {"JPEGQZIO", 7033, 7043, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.setId) + " " + std::to_string(c.value));
    const qzio::FormatClass* cls = qzio::FindFormatClass(c.className);
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls->option, nullptr);
    // The set call passes the value followed by a 0; the get call passes only zeros.
    const QzWord set[] = {c.value, 0};
    const QzWord none[] = {0, 0};
    QzWord answer = 0;
    ASSERT_TRUE(cls->option(qzio::FormatCall{nullptr, nullptr}, c.setId, set, &answer));
    EXPECT_EQ(answer, c.stored);
    ASSERT_TRUE(cls->option(qzio::FormatCall{nullptr, nullptr}, c.getId, none, &answer));
    EXPECT_EQ(answer, c.stored);
  }
  // TIFF: the compression pop-up's entry is kept by the object and answers 0.
  const qzio::FormatClass* tiff = qzio::FindFormatClass("TIFFQZIO");
  ASSERT_NE(tiff, nullptr);
  // The TIFF object state is a zeroed block of stateSize bytes, prepared by initState before any
  // option call uses it.
  std::vector<uint8_t> state(tiff->stateSize, 0);
  tiff->initState(state.data());
  const QzWord deflate[] = {3, 0};
  QzWord answer = 1;
  // With object state passed, option 7023 picks the pop-up entry in that state. It answers 0
  // rather than the entry.
  ASSERT_TRUE(tiff->option(qzio::FormatCall{nullptr, state.data()}, 7023, deflate, &answer));
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(state[0], 3);  // entry "Deflate"
  EXPECT_EQ(state[1], 1);  // shows the predictor page
  const QzWord none[] = {0, 0};
  // Sets the object's entry back to 0. The answer is not checked.
  tiff->option(qzio::FormatCall{nullptr, state.data()}, 7023, none, &answer);
}

TEST_F(FormatClasses, PngAlphaFlagWritesOpaqueRgbaWithoutAMask) {
  Buffer b = qztest::rgbBufferOf(source_);
  // The alpha option is process-wide. It is put back to 0 before any assertion, so a failing save
  // cannot leave it on for later tests.
  qz::codec::pngUseAlphaOption().store(1);
  const std::string path = dir_.file("alpha.png");
  const uint32_t result = save(b.get(), path, "PNG");
  qz::codec::pngUseAlphaOption().store(0);
  ASSERT_EQ(result, kQzioSuccess);
  const std::vector<uint8_t> bytes = qztest::readFile(path);
  ASSERT_GT(bytes.size(), 26u);
  // The PNG signature (8 bytes), the IHDR length and type (4 each), width and height (4 each) and
  // bit depth (1) place the colour type at offset 25.
  EXPECT_EQ(bytes[25], 6);  // colour type RGBA
  uint32_t loaded = 0;
  Buffer back(QZIO_AutoLoadBuffer(path.c_str(), kQzioQuiet, kQzioTagResult, &loaded, TAG_DONE));
  ASSERT_NE(back, nullptr) << loaded;
  // A 32-bit reload shows the alpha channel was written while the colours stayed exact.
  EXPECT_EQ(back->depth, 32u);
  EXPECT_EQ(qztest::maxDifference(imageFrom(back.get()), source_), 0);
  if (convert_.empty()) return;
  // minima.a is the smallest alpha in the file as a fraction, so 1 means every pixel is opaque.
  ASSERT_TRUE(qztest::run(convert_ + " '" + path + "' -format '%[fx:minima.a]' info:'" + dir_.file("a.txt") + "'"));
  const std::vector<uint8_t> text = qztest::readFile(dir_.file("a.txt"));
  EXPECT_EQ(std::string(text.begin(), text.end()), "1");  // no source image, no mask: opaque
}

// Each pop-up entry is set process-wide with no object state. A TIFF save must then carry the
// matching Compression value as tiffdump prints it.
TEST_F(FormatClasses, TiffCompressionChoiceReachesTheFile) {
  const std::string tiffdump = qztest::toolPath("tiffdump");
  if (tiffdump.empty()) GTEST_SKIP() << "libtiff-tools missing";
  const qzio::FormatClass* tiff = qzio::FindFormatClass("TIFFQZIO");
  ASSERT_NE(tiff, nullptr);
  Buffer b = qztest::rgbBufferOf(source_);
  struct Case {
    uint32_t entry;
    const char* tag;  // Compression as tiffdump shows it
  } cases[] = {{1, "1<7>"}, {2, "1<32773>"}, {3, "1<32946>"}, {0, "1<1>"}};  // ends on the default
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The pop-up's choice holds for the process: the save's new object takes it.
    const QzWord entry[] = {c.entry, 0};
    QzWord answer = 0;
    ASSERT_TRUE(tiff->option(qzio::FormatCall{nullptr, nullptr}, 7023, entry, &answer));
    const std::string path = dir_.file("choice.tif");
    ASSERT_EQ(save(b.get(), path, "TIFF"), kQzioSuccess);
    ASSERT_TRUE(qztest::run(tiffdump + " '" + path + "' > '" + dir_.file("dump.txt") + "'"));
    const std::vector<uint8_t> dump = qztest::readFile(dir_.file("dump.txt"));
    const std::string text(dump.begin(), dump.end());
    // The searched prefix is 28 characters long, so the count-and-value text begins at at + 28.
    const size_t at = text.find("Compression (259) SHORT (3) ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + 28, std::strlen(c.tag)), c.tag);
  }
}

// Builds exif.jpg by placing an EXIF APP1 segment holding the encoded thumbnail right after the
// start-of-image marker.
TEST_F(FormatClasses, DirectLoadDeliversTheExifThumbnail) {
  // A 48 x 32 JPEG whose EXIF segment holds a 16 x 8 thumbnail.
  Buffer thumb = qztest::rgbBufferOf(qztest::makeGradient(16, 8));
  Buffer full = qztest::rgbBufferOf(qztest::makeGradient(48, 32));
  ASSERT_EQ(save(thumb.get(), dir_.file("thumb.jpg"), "JPEG"), kQzioSuccess);
  ASSERT_EQ(save(full.get(), dir_.file("full.jpg"), "JPEG"), kQzioSuccess);
  const std::vector<uint8_t> t = qztest::readFile(dir_.file("thumb.jpg"));
  const std::vector<uint8_t> f = qztest::readFile(dir_.file("full.jpg"));
  // Little-endian TIFF block: IFD0 empty, IFD1 with Compression 6, offset and length.
  std::vector<uint8_t> body = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 14, 0, 0, 0,
                               3, 0, 3, 1, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 1, 2, 4, 0, 1, 0, 0, 0, 56, 0, 0, 0,
                               2, 2, 4, 0, 1, 0, 0, 0};
  // The last entry's value is the thumbnail's length, little-endian. After a next-IFD link of 0,
  // the thumbnail starts at TIFF offset 56: IFD1 at 14, plus 2 count bytes, 3 entries of 12 bytes
  // and 4 link bytes.
  for (int i = 0; i < 4; ++i) body.push_back(uint8_t(t.size() >> (8 * i)));
  body.insert(body.end(), {0, 0, 0, 0});
  body.insert(body.end(), t.begin(), t.end());
  // The APP1 length counts its own two bytes plus the body, high byte first.
  std::vector<uint8_t> exif = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)};
  for (uint8_t byte : body) exif.push_back(byte);
  // Copies the full picture from index 2 on. Its own start-of-image marker is skipped because exif
  // already begins with one.
  for (size_t i = 2; i < f.size(); ++i) exif.push_back(f[i]);
  qztest::writeFile(dir_.file("exif.jpg"), exif);

  struct Case {
    const char* name;
    std::string path;
    uint32_t width, height;
  } cases[] = {{"EXIF", dir_.file("exif.jpg"), 16, 8}, {"JFIF", dir_.file("full.jpg"), 48, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t result = 0;
    // The direct-load flag must give the EXIF thumbnail when there is one, and the whole picture
    // for a plain JFIF file.
    Buffer b(QZIO_AutoLoadBuffer(c.path.c_str(), kQzioQuiet | kQzioDirectLoad, kQzioTagResult, &result, TAG_DONE));
    ASSERT_NE(b, nullptr) << result;
    EXPECT_EQ(b->width, c.width);
    EXPECT_EQ(b->height, c.height);
    // The ordinary load always gives the full picture.
    Buffer whole(QZIO_AutoLoadBuffer(c.path.c_str(), kQzioQuiet, TAG_DONE));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->width, 48u);
  }
}

// With hooks installed and no quiet flag, each format saves once while progress says carry on.
// Then, with gStop set, a save must be cancelled after at least one progress call, and a load of
// the earlier file must be cancelled too.
TEST_F(FormatClasses, StopRequestsCancelLoadsAndSaves) {
  qzio::UiHooks hooks;
  hooks.messageBox = quietBox;
  hooks.beginProgress = beginProgress;
  hooks.setProgress = setProgress;
  hooks.endProgress = endProgress;
  qzio::SetUiHooks(&hooks);
  Buffer big = qztest::rgbBufferOf(qztest::makeGradient(40, 200));
  const char* formats[] = {"JPEG", "PNG", "TIFF", "BMP"};
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    const std::string path = dir_.file(std::string("stop.") + format);
    gStop = false;
    ASSERT_EQ(save(big.get(), path, format, 0), kQzioSuccess);
    gStop = true;
    gProgressCalls = 0;
    EXPECT_EQ(save(big.get(), dir_.file("never"), format, 0), kQzioCancelled);
    EXPECT_GE(gProgressCalls, 1);
    EXPECT_TRUE(qztest::readFile(dir_.file("never")).empty());  // the temporary file went away
    uint32_t result = 0;
    // Flags 0 make the load report progress, so it sees the stop request.
    Buffer b(QZIO_AutoLoadBuffer(path.c_str(), 0, kQzioTagResult, &result, TAG_DONE));
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(result, kQzioCancelled);
  }
}

// Each format's saved file is cut and flipped into damaged copies. For each copy, a buffer must
// come back exactly when the result is success.
TEST_F(FormatClasses, DamagedFilesGiveResultCodes) {
  Buffer b = qztest::rgbBufferOf(qztest::makeGradient(17, 9));
  const char* formats[][2] = {{"JPEG", "d.jpg"}, {"PNG", "d.png"}, {"TIFF", "d.tif"}, {"BMP", "d.bmp"}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f[0]);
    ASSERT_EQ(save(b.get(), dir_.file(f[1]), f[0]), kQzioSuccess);
    // The codec tests sweep each format closely; here a few cuts and flips
    // show the drivers and classes turn every failure into a code.
    for (const std::vector<uint8_t>& bad : qztest::damagedCopies(qztest::readFile(dir_.file(f[1])), 40, 16)) {
      qztest::writeFile(dir_.file("bad"), bad);
      uint32_t result = 0;
      Buffer back(QZIO_AutoLoadBuffer(dir_.file("bad").c_str(), kQzioQuiet, kQzioTagResult, &result, TAG_DONE));
      EXPECT_EQ(back != nullptr, result == kQzioSuccess);
    }
  }
}

// Records every message box text in order, for the test below to compare.
std::vector<std::string> gBoxes;
int32_t recordBox(const char*, const char* text) {
  gBoxes.emplace_back(text);
  return 1;
}

// What the user is told: a damaged PNG and a CMYK JPEG say so in the
// decoder's words after the file's name; a bitmap cut short opens with what
// was read and keeps its notice, told once its loader shows it.
TEST_F(FormatClasses, LoadProblemsAreToldInTheBoxOnce) {
  qzio::UiHooks hooks;
  hooks.messageBox = recordBox;
  qzio::SetUiHooks(&hooks);
  Buffer b = qztest::rgbBufferOf(qztest::makeGradient(17, 9));
  ASSERT_EQ(save(b.get(), dir_.file("good.png"), "PNG"), kQzioSuccess);
  ASSERT_EQ(save(b.get(), dir_.file("good.bmp"), "BMP"), kQzioSuccess);
  std::vector<uint8_t> png = qztest::readFile(dir_.file("good.png"));
  // The signature, length and type take 16 bytes and the IHDR data 13 more. The checksum therefore
  // fills offsets 29 to 32, and byte 30 lies inside it.
  png[30] ^= 0xFF;  // the header chunk's checksum
  qztest::writeFile(dir_.file("damaged.png"), png);
  std::vector<uint8_t> bmp = qztest::readFile(dir_.file("good.bmp"));
  bmp.resize(bmp.size() - 3 * 52);  // 17 pixels: 52 bytes a row; three rows short
  qztest::writeFile(dir_.file("short.bmp"), bmp);
  struct Case {
    std::string path;
    bool loads;
    std::string box;
  };
  std::vector<Case> cases = {
      {dir_.file("damaged.png"), false,
       "Cannot load \"" + dir_.file("damaged.png") +
           "\".\nThe file could not be read: it is damaged or too short.\nPNG: IHDR: CRC error"},
      {dir_.file("short.bmp"), true,
       "\"" + dir_.file("short.bmp") +
           "\" is damaged: it is shown as far as it could be read.\nBMP: the file ends after 6 of its 9 rows"},
  };
  // The CMYK file is made by ImageMagick, so that case is added only when convert is present.
  if (!convert_.empty())
    cases.push_back({imageMagick("cmyk.jpg", "-colorspace CMYK"), false,
                     "Cannot load \"" + dir_.file("cmyk.jpg") +
                         "\".\nThis format cannot take this kind of image.\n"
                         "JPEG: the picture is in CMYK colours, which Quillantrix cannot load"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    gBoxes.clear();
    uint32_t result = 0;
    // Flags 0 let the loader use the message hook.
    Buffer back(QZIO_AutoLoadBuffer(c.path.c_str(), 0, kQzioTagResult, &result, TAG_DONE));
    EXPECT_EQ(back != nullptr, c.loads);
    if (back) {
      EXPECT_TRUE(gBoxes.empty());
      ASSERT_NE(back->header, nullptr);
      // A successful load keeps its notice on the header and shows no box until QZIO_NoticeRequest
      // is called. So both kinds of case end with exactly one box.
      QZIO_NoticeRequest(back->header->notice);
    }
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], c.box);
  }
}

}  // namespace
