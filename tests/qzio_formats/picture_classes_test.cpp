// The PCX, Photoshop, PICT and Photo CD classes through the library's
// drivers: files are found by automatic detection (the build's detection
// list) and load with their pixels; refusals reach the caller as result
// codes and keep the old file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "class_test_support.h"
#include "codec_test_support.h"
#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "objects/qz_object.h"
#include "pcd_pack.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/qzio_ui.h"
#include "qzio/root_qzio.h"
#include "support/temp_dir.h"

namespace {

using qztest::Buffer;
using qztest::imageFrom;
using qztest::RgbImage;

class PictureClasses : public qztest::FormatClassesTest {
 protected:
  PictureClasses()
      : FormatClassesTest({{Qz_InitPCXQZIOClass, Qz_CleanupPCXQZIOClass},
                           {Qz_InitPSDQZIOClass, Qz_CleanupPSDQZIOClass},
                           {Qz_InitPICTQZIOClass, Qz_CleanupPICTQZIOClass},
                           {Qz_InitPCDQZIOClass, Qz_CleanupPCDQZIOClass},
                           {Qz_InitPSQZIOClass, Qz_CleanupPSQZIOClass},
                           {Qz_InitEPSQZIOClass, Qz_CleanupEPSQZIOClass}}) {}
  void SetUp() override {
    FormatClassesTest::SetUp();
    qztest::writePpm(dir_.file("source.ppm"), source_);
  }
};

TEST_F(PictureClasses, PcxLoadsByDetectionAndCannotSave) {
  const std::string ppmtopcx = qztest::toolPath("ppmtopcx");
  if (ppmtopcx.empty()) GTEST_SKIP() << "netpbm missing";
  const std::string path = dir_.file("made.pcx");
  ASSERT_TRUE(qztest::run(ppmtopcx + " -24bit '" + dir_.file("source.ppm") + "' > '" + path + "'"));
  uint32_t result = 0;
  Buffer back = load(path, result);
  ASSERT_EQ(result, kQzioSuccess);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->header->acceptedFormat, "PCX");
  EXPECT_EQ(qztest::maxDifference(imageFrom(back.get()), source_), 0);

  Buffer b = rgbBuffer();
  const std::string keep = dir_.file("keep.pcx");
  qztest::writeFile(keep, {'o', 'l', 'd'});
  EXPECT_EQ(save(b.get(), keep, "PCX"), kQzioCannotSave);
  EXPECT_EQ(qztest::readFile(keep), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(PictureClasses, PsdSavesAndLoadsBackAndRefusesWhatItCannotTake) {
  Buffer b = rgbBuffer();
  const std::string path = dir_.file("saved.psd");
  ASSERT_EQ(save(b.get(), path, "PSD"), kQzioSuccess);
  uint32_t result = 0;
  Buffer back = load(path, result);
  ASSERT_EQ(result, kQzioSuccess);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->header->acceptedFormat, "PSD");
  EXPECT_EQ(qztest::maxDifference(imageFrom(back.get()), source_), 0);

  // A grey buffer is refused (7) and the old file stays.
  Buffer grey(QZIO_AllocBuffer(5, 3, 8, 0, kQzioFormatGrey));
  const std::string keep = dir_.file("keep.psd");
  qztest::writeFile(keep, {'o', 'l', 'd'});
  EXPECT_EQ(save(grey.get(), keep, "PSD"), kQzioNotHandled);
  EXPECT_EQ(qztest::readFile(keep), (std::vector<uint8_t>{'o', 'l', 'd'}));

  // A CMYK document is found but not loaded (8); a 16-bit one is a kind
  // that cannot be loaded (11).
  std::vector<uint8_t> bytes = qztest::readFile(path);
  std::vector<uint8_t> cmyk = bytes;
  cmyk[13] = 4, cmyk[25] = 4;
  cmyk.insert(cmyk.end(), 13 * 7, 0);
  qztest::writeFile(dir_.file("cmyk.psd"), cmyk);
  EXPECT_EQ(load(dir_.file("cmyk.psd"), result), nullptr);
  EXPECT_EQ(result, kQzioNotRecognised);
  bytes[23] = 16;
  qztest::writeFile(dir_.file("deep.psd"), bytes);
  EXPECT_EQ(load(dir_.file("deep.psd"), result), nullptr);
  EXPECT_EQ(result, kQzioUnexpectedKind);
}

TEST_F(PictureClasses, PictSavesAndLoadsBackByDetection) {
  Buffer b = rgbBuffer();
  const std::string path = dir_.file("saved.pict");
  ASSERT_EQ(save(b.get(), path, "PICT"), kQzioSuccess);
  uint32_t result = 0;
  Buffer back = load(path, result);
  ASSERT_EQ(result, kQzioSuccess);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->header->acceptedFormat, "PICT");
  RgbImage expected = source_;
  for (uint8_t& v : expected.rgb) v &= 0xF8;
  EXPECT_EQ(qztest::maxDifference(imageFrom(back.get()), expected), 0);
}

TEST_F(PictureClasses, PostScriptSavesAndIsNeverDetected) {
  Buffer b = rgbBuffer();
  for (const char* format : {"PS", "EPS"}) {
    SCOPED_TRACE(format);
    const std::string path = dir_.file(std::string("saved.") + format);
    ASSERT_EQ(save(b.get(), path, format), kQzioSuccess);
    const std::vector<uint8_t> bytes = qztest::readFile(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind(std::string(format) == "EPS" ? "%!PS-Adobe-2.0 EPSF-2.0\n" : "%!PS-Adobe-2.0\n", 0), 0u);
    EXPECT_NE(text.find("%%Title: " + path + "\n"), std::string::npos);
    uint32_t result = 0;
    EXPECT_EQ(load(path, result), nullptr);

    // A grey buffer is refused (7) and the old file stays.
    Buffer grey(QZIO_AllocBuffer(5, 3, 8, 0, kQzioFormatGrey));
    const std::string keep = dir_.file("keep.ps");
    qztest::writeFile(keep, {'o', 'l', 'd'});
    EXPECT_EQ(save(grey.get(), keep, format), kQzioNotHandled);
    EXPECT_EQ(qztest::readFile(keep), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

TEST_F(PictureClasses, PhotoCdLoadsAt768AndPreviewsAt192) {
  // A pack of flat planes at every stored resolution.
  std::vector<uint8_t> pack(96 * 2048 + 768 * 512 * 3 / 2, 128);
  std::memcpy(pack.data() + 2048, "PCD_IPI", 7);
  const std::string path = dir_.file("pack.pcd");
  qztest::writeFile(path, pack);
  uint32_t result = 0;
  Buffer full = load(path, result);
  ASSERT_EQ(result, kQzioSuccess);
  ASSERT_NE(full, nullptr);
  EXPECT_STREQ(full->header->acceptedFormat, "PCD");
  EXPECT_EQ(full->width, 768u);
  EXPECT_EQ(full->height, 512u);
  uint32_t width = 0, height = 0;
  Buffer preview(QZIO_AutoLoadBuffer(path.c_str(), kQzioQuiet | kQzioDirectLoad, kQzioTagResult, &result,
                                     kQzioTagWidth, &width, kQzioTagHeight, &height, TAG_DONE));
  ASSERT_EQ(result, kQzioSuccess);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->width, 192u);
  EXPECT_EQ(preview->height, 128u);
}

// The two radio columns of a Photo CD object's load options, turn first.
struct PcdColumns {
  Qz_Object* turn = nullptr;
  Qz_Object* resolution = nullptr;
};
PcdColumns pcdColumns(Qz_Object* options) {
  auto* turn = reinterpret_cast<Qz_Object*>(Qz_DoMethod(options, kGroupFirst));
  return {turn, reinterpret_cast<Qz_Object*>(Qz_DoMethod(options, kGroupNext, turn))};
}
// The labels of a radio column's choices, top to bottom.
std::vector<std::string> labelsOf(Qz_Object* column) {
  std::vector<std::string> labels;
  for (auto* row = reinterpret_cast<Qz_Object*>(Qz_DoMethod(column, kGroupFirst)); row;
       row = reinterpret_cast<Qz_Object*>(Qz_DoMethod(column, kGroupNext, row))) {
    auto* mark = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupFirst));
    auto* gap = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupNext, mark));
    auto* text = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupNext, gap));
    const char* label = reinterpret_cast<const char*>(Qz_DoMethod(text, kRootGetLabel));
    labels.emplace_back(label ? label : "");
  }
  return labels;
}

// What the user picks in the options requester a load shows.
uint32_t gPickTurn = 0, gPickResolution = 2;
int gRequesters = 0;
int32_t pickPcdOptions(const char*, Qz_Object*, Qz_Object* options) {
  ++gRequesters;
  const PcdColumns columns = pcdColumns(options);
  Qz_DoMethod(columns.turn, kMutualExcludeMark, gPickTurn);
  Qz_DoMethod(columns.resolution, kMutualExcludeMark, gPickResolution);
  return 1;
}

// Each object offers its turn and resolution, marked on no turn and
// 768x512; a choice made in the gadgets is what identify and load use.
TEST_F(PictureClasses, PhotoCdOptionsChooseTheTurnAndResolution) {
  Qz_Object* pcd = Qz_CreateObject("PCDQZIO");
  ASSERT_NE(pcd, nullptr);
  auto* options = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pcd, kQzioGetLoadOptions));
  ASSERT_NE(options, nullptr);
  const PcdColumns columns = pcdColumns(options);
  ASSERT_NE(columns.turn, nullptr);
  ASSERT_NE(columns.resolution, nullptr);
  EXPECT_STREQ(columns.turn->objectClass->name, "MutualExclude");
  EXPECT_STREQ(columns.resolution->objectClass->name, "MutualExclude");
  EXPECT_EQ(labelsOf(columns.turn), (std::vector<std::string>{"None", "90\u00b0 Clockwise", "90\u00b0 Anticlockwise"}));
  EXPECT_EQ(labelsOf(columns.resolution),
            (std::vector<std::string>{"192x128", "384x256", "768x512", "1536x1024", "3072x2048"}));
  EXPECT_EQ(Qz_DoMethod(columns.turn, kMutualExcludeGetMarked), 0u);
  EXPECT_EQ(Qz_DoMethod(columns.resolution, kMutualExcludeGetMarked), 2u);

  qztest::pcd::Pack pack = qztest::pcd::fullPack(100, 140, 120, qztest::pcd::endOnly(1024), qztest::pcd::endOnly(2048));
  const std::string path = dir_.file("full.pcd");
  qztest::writeFile(path, pack.bytes);
  FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  QZIO_ImageBuffer buffer{};
  QZIO_Header header{};
  header.fileName = path.c_str();
  header.stream = stream;
  header.fileSize = pack.bytes.size();
  header.buffer = &buffer;
  header.wantedTrueColour = header.wantedGrey = header.wantedColourMapped = kQzioFormatRGBPlanes;
  struct Case {
    uint32_t turn, resolution, width, height;
  } cases[] = {{0, 2, 768, 512}, {1, 4, 2048, 3072}, {2, 4, 2048, 3072}, {0, 4, 3072, 2048}, {2, 0, 128, 192},
               {1, 3, 1024, 1536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + " at " + std::to_string(c.resolution));
    Qz_DoMethod(columns.turn, kMutualExcludeMark, c.turn);
    Qz_DoMethod(columns.resolution, kMutualExcludeMark, c.resolution);
    ASSERT_EQ(Qz_DoMethod(pcd, kQzioIdentify, &header), kQzioSuccess);
    EXPECT_EQ(buffer.width, c.width);
    EXPECT_EQ(buffer.height, c.height);
    EXPECT_EQ(buffer.depth, 24u);
  }
  // The preview identify reads 192 x 128 (turned as chosen) and leaves the
  // object at that resolution, which its options then show marked.
  ASSERT_EQ(Qz_DoMethod(pcd, kQzioIdentifyOutermost, &header), kQzioSuccess);
  EXPECT_EQ(buffer.width, 128u);
  EXPECT_EQ(buffer.height, 192u);
  EXPECT_EQ(Qz_DoMethod(columns.resolution, kMutualExcludeGetMarked), 0u);
  Qz_DoMethod(columns.turn, kMutualExcludeMark, 0);
  ASSERT_EQ(Qz_DoMethod(pcd, kQzioIdentify, &header), kQzioSuccess);
  EXPECT_EQ(buffer.width, 192u);
  EXPECT_EQ(buffer.height, 128u);
  std::fclose(stream);
  Qz_DisposeObject(pcd);

  // A new object starts from the defaults again.
  pcd = Qz_CreateObject("PCDQZIO");
  ASSERT_NE(pcd, nullptr);
  const PcdColumns fresh = pcdColumns(reinterpret_cast<Qz_Object*>(Qz_DoMethod(pcd, kQzioGetLoadOptions)));
  EXPECT_EQ(Qz_DoMethod(fresh.resolution, kMutualExcludeGetMarked), 2u);
  Qz_DisposeObject(pcd);
}

// A load that is not quiet shows the options first and loads what the user
// picked: 1536 x 1024 turned clockwise. A pack whose left half is bright
// (luma 200) and right half dark (50) comes out bright on top.
TEST_F(PictureClasses, PhotoCdLoadTakesTheOptionsPickedInTheRequester) {
  qztest::pcd::Pack pack([](uint32_t x, uint32_t y) { return uint8_t(x * 2 < y * 3 ? 200 : 50); }, 128, 128);
  qztest::pcd::addResiduals(pack, qztest::pcd::endOnly(1024), qztest::pcd::endOnly(2048));
  const std::string path = dir_.file("turned.pcd");
  qztest::writeFile(path, pack.bytes);
  qzio::UiHooks hooks;
  hooks.showRequester = pickPcdOptions;
  qzio::SetUiHooks(&hooks);
  gPickTurn = 1, gPickResolution = 3, gRequesters = 0;
  uint32_t result = 0;
  Buffer turned(QZIO_AutoLoadBuffer(path.c_str(), 0, kQzioTagResult, &result, TAG_DONE));
  qzio::SetUiHooks(nullptr);
  ASSERT_NE(turned, nullptr) << result;
  EXPECT_EQ(gRequesters, 1);
  EXPECT_EQ(turned->width, 1024u);
  EXPECT_EQ(turned->height, 1536u);
  // Clockwise: the picture's bottom-left corner comes to the top left, its
  // top-left corner to the top right.
  const RgbImage image = imageFrom(turned.get());
  EXPECT_GT(image.at(0, 0)[1], 150) << "bottom left of the pack, bright";
  EXPECT_LT(image.at(1023, 0)[1], 100) << "top left of the pack, dark";
  EXPECT_LT(image.at(1023, 1535)[1], 100) << "top right of the pack, dark";
}

}  // namespace
