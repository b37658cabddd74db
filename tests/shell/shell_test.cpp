// Documents from files: loading into documents with their own thread,
// refusals, transparency, large photos, pictures loaded without a view and
// a stress run of many documents at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/raster/pixel_buffer.h"
#include "image/image_shell.h"
#include "image/qz_mirror.h"
#include "image/qz_rotation.h"
#include "objects/async_methods.h"
#include "objects/message_box.h"
#include "objects/qz_object.h"
#include "platform/exec.h"
#include "platform/graphics.h"
#include "platform/memory_budget.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "shell/shell_kit.h"

namespace {

using namespace qztest::shell;

class ShellEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    ASSERT_EQ(Qz_InitImageClass(Qz_GetGlobalData()), 1u);
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitPPMQZIOClass(nullptr);
    Qz_InitPNGQZIOClass(nullptr);
    Qz_InitJPEGQZIOClass(nullptr);
    Qz_InitTIFFQZIOClass(nullptr);
    Qz_InitQuillantrixQZIOClass(nullptr);
  }
  void TearDown() override {
    Qz_CleanupQuillantrixQZIOClass();
    Qz_CleanupTIFFQZIOClass();
    Qz_CleanupJPEGQZIOClass();
    Qz_CleanupPNGQZIOClass();
    Qz_CleanupPPMQZIOClass();
    Qz_CleanupRootQZIOClass();
    Qz_CleanupImageClass();
    Qz_CleanupImageBase();
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

TEST_F(ShellTest, LoadedFileBecomesADocumentWithAThreadAndOnePaintLayer) {
  const std::string path = dir_.file("pattern.ppm");
  WritePattern(path, 9, 7);
  Qz_Image* image = Load(path);
  ASSERT_NE(image, nullptr);
  ExpectPattern(image, 9, 7);
  EXPECT_NE(image->port, nullptr);  // its own thread answers posted methods
  EXPECT_TRUE(IsDocument(image));
  EXPECT_EQ(LayerCount(image), 1);
  ASSERT_NE(image->paintLayer, nullptr);
  EXPECT_EQ(image->paintLayer->type, kQzPaintLayer);
  EXPECT_EQ(image->paintLayer->width, 9);
  EXPECT_STREQ(image->name, path.c_str());
  EXPECT_STREQ(image->loadFormat, "PPM");
  EXPECT_STREQ(image->saveFormat, "PPM");

  Qz_Image* plain = Load(path, kQzLoadPlain);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->port, nullptr);
  EXPECT_FALSE(IsDocument(plain));
  EXPECT_EQ(LayerCount(plain), 0);

  EXPECT_EQ(Load(dir_.file("missing.ppm")), nullptr);
  WritePattern(dir_.file("cut.ppm"), 9, 7);
  truncate(dir_.file("cut.ppm").c_str(), 20);
  EXPECT_EQ(Load(dir_.file("cut.ppm")), nullptr);
}

// A file whose picture, once opened (the file's buffer, the document's
// planes and its layer), the machine's memory cannot hold (here: more than
// the 12 MB taken as free, though the file's buffer alone would fit) is
// refused before a row is read, with the load's box naming the file and
// saying what the picture needs; a quiet load gives the result alone.
TEST_F(ShellTest, APictureTheMemoryCannotHoldIsRefusedBeforeItIsRead) {
  const std::string path = dir_.file("big.ppm");
  WritePattern(path, 1500, 1500);
  qz::memory::setChosenLimit(uint64_t(12) << 20);
  qz::msgbox::resetScript();
  qz::msgbox::scriptAnswer(qz::msgbox::Answer::Ok);
  struct Case {
    const char* name;
    uint32_t flags;
    size_t boxes;
  } const cases[] = {{"quiet", kQzLoadNoView | kQuiet, 0}, {"told", kQzLoadNoView, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t result = 0;
    const TagItem tags[] = {{kQzioTagResult, reinterpret_cast<QzWord>(&result)}, {TAG_DONE, 0}};
    Qz_Image* image = Qz__LoadImageA(path.c_str(), nullptr, nullptr, c.flags, tags);
    if (image) made_.push_back(image);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(result, kQzioNoMemory);
    const auto boxes = qz::msgbox::shownBoxes();
    ASSERT_EQ(boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes[0].text.rfind("Cannot load \"" + path + "\".\n" + QZIO_ErrorText(kQzioNoMemory) +
                                        "\nA picture of 1500 x 1500 pixels needs about ",
                                    0),
                0u)
          << boxes[0].text;
    }
  }
  qz::memory::setChosenLimit(std::nullopt);
  qz::msgbox::resetScript();
  ASSERT_NE(Load(path), nullptr) << "it opens with the memory it needs";
}

TEST_F(ShellTest, PngWrittenByAnIndependentToolLoads) {
  if (system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const std::string ppm = dir_.file("source.ppm"), png = dir_.file("picture.png");
  WritePattern(ppm, 12, 5);
  ASSERT_EQ(system(("convert '" + ppm + "' '" + png + "'").c_str()), 0);
  Qz_Image* image = Load(png);
  ASSERT_NE(image, nullptr);
  ExpectPattern(image, 12, 5);
  EXPECT_STREQ(image->loadFormat, "PNG");
}

// A PNG with transparency opens with its own colours in the planes, also
// under its clear part, and its alpha channel beside them; mirrored or
// turned, the alpha goes along with the pixels.
TEST_F(ShellTest, APngsAlphaComesBesideItsColoursAndMovesWithThem) {
  if (system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const std::string ppm = dir_.file("source.ppm"), png = dir_.file("clear.png");
  WritePattern(ppm, 12, 5);
  ASSERT_EQ(system(("convert '" + ppm + "' -alpha set -region 5x5+0+0 -alpha transparent +region PNG32:'" + png + "'")
                       .c_str()),
            0);
  Qz_Image* image = Load(png);
  ASSERT_NE(image, nullptr);
  ExpectPattern(image, 12, 5);
  ASSERT_NE(image->pictureAlpha, nullptr);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(image->pictureAlpha[y][x], x < 5 ? 0 : 255) << x << "," << y;
  ASSERT_EQ(Qz__MirrorImage(image, kQzFlipHorizontally), 1);
  ASSERT_NE(image->pictureAlpha, nullptr);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(image->pictureAlpha[y][x], x >= 7 ? 0 : 255) << x << "," << y;
  ASSERT_EQ(Qz__RotateImage(image, 9000, 0), 1);
  ASSERT_EQ(image->width, 5);
  ASSERT_NE(image->pictureAlpha, nullptr);
  int32_t clear = 0;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 5; ++x) clear += image->pictureAlpha[y][x] == 0;
  EXPECT_EQ(clear, 25) << "the clear 5 x 5 corner turned";
}

// A photograph large enough that its planes are mapped and their pages made
// ready while it decodes opens exactly as an independent reader decodes the
// same file: the composite and the background, every byte of both.
TEST_F(ShellTest, LargePhotosOpenAsAnIndependentReaderDecodesThem) {
  if (system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  constexpr int32_t kWidth = 2600, kHeight = 1300;
  const std::string ppm = dir_.file("source.ppm"), raw = dir_.file("decoded.rgb");
  WritePattern(ppm, kWidth, kHeight);
  const struct {
    const char* name;
    const char* options;
  } files[] = {{"photo.jpg", "-quality 90"}, {"photo.png", ""}, {"photo.tif", "-compress None"},
               {"lzw.tif", "-compress LZW"}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = dir_.file(file.name);
    ASSERT_EQ(system(("convert '" + ppm + "' " + file.options + " '" + path + "'").c_str()), 0);
    ASSERT_EQ(system(("convert '" + path + "' -depth 8 'rgb:" + raw + "'").c_str()), 0);
    const std::string expected = ReadAll(raw);
    ASSERT_EQ(expected.size(), size_t(kWidth) * kHeight * 3);
    Qz_Image* image = Load(path);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    const Qz_Plane planes[2][3] = {{image->r, image->g, image->b}, {image->undoR, image->undoG, image->undoB}};
    std::vector<uint8_t> row(kWidth);
    for (int c = 0; c < 3; ++c)
      for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) row[size_t(x)] = uint8_t(expected[(size_t(y) * kWidth + x) * 3 + size_t(c)]);
        for (const auto& set : planes)
          ASSERT_EQ(std::memcmp(set[c][y], row.data(), row.size()), 0) << "channel " << c << ", row " << y;
      }
    Forget(image);
    Qz_DisposeObject(&image->object);
  }
}

TEST_F(ShellTest, DisposingTheActiveDocumentLeavesNoActiveImage) {
  const std::string path = dir_.file("pattern.ppm");
  WritePattern(path, 4, 4);
  Qz_Image* image = Load(path);
  ASSERT_NE(image, nullptr);
  Qz_DoMethod(&image->object, kMakeActiveImage, image);
  EXPECT_EQ(Qz_GetImageBase()->activeImage, image);
  Forget(image);
  Qz_DisposeObject(&image->object);
  EXPECT_EQ(Qz_GetImageBase()->activeImage, nullptr);
  EXPECT_EQ(Qz_LockActiveImageA(kQzLockRead, nullptr), nullptr);
}

// Pictures loaded without a view, to be a layer's secondary or alpha image,
// are shown nowhere: a plain one and a layered file whose layer holds a
// secondary image each come with their paint layer active and leave the
// active picture as it was.
TEST_F(ShellTest, APictureLoadedWithoutAViewLeavesTheActivePictureAsItWas) {
  const std::string path = dir_.file("pattern.ppm"), layered = dir_.file("layered.qls");
  WritePattern(path, 6, 4);
  Qz_Image* shown = Load(path);
  ASSERT_NE(shown, nullptr);
  Qz_Image* app = Qz_GetImageBase()->applicationImage;
  ASSERT_NE(app, nullptr);
  Qz_DoMethod(&app->object, kMakeActiveImage, shown);
  {
    auto* secondary = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
    ASSERT_NE(secondary, nullptr);
    ASSERT_NE(Qz_AllocImage(secondary, 3, 2, 24, kQzAllocNoThread, nullptr), nullptr);
    Qz_DoMethod(&shown->activeLayer->object, kQzImageSetSecondSource, secondary);
    const bool saved = qz::saveToFile(shown, layered.c_str(), "Quillantrix", nullptr, kQuiet);
    Qz_DoMethod(&shown->activeLayer->object, kQzImageSetSecondSource, 0);
    Qz_DisposeObject(&secondary->object);
    ASSERT_TRUE(saved);
  }
  Qz_Image* plain = Load(path);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain->activeLayer, nullptr);
  EXPECT_EQ(Qz_GetImageBase()->activeImage, shown);
  Qz_Image* file = Load(layered);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->activeLayer, nullptr);
  Qz_Image* source = file->activeLayer->secondSource;
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(IsDocument(source));
  EXPECT_NE(source->activeLayer, nullptr);
  EXPECT_EQ(Qz_GetImageBase()->activeImage, shown);
  Qz_DoMethod(&app->object, kMakeActiveImage, 0);
  // The file's source image is a document of its own, gone with the test.
  Qz_DoMethod(&file->activeLayer->object, kQzImageSetSecondSource, 0);
  Qz_DisposeObject(&source->object);
}

TEST_F(ShellTest, ManyDocumentsOpenRerenderAndCloseFromSeveralThreads) {
  const std::string path = dir_.file("pattern.ppm");
  WritePattern(path, 40, 30);
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round) {
        Qz_Image* image =
            Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQzLoadNoView | kQuiet, nullptr);
        if (!image) {
          ++failures;
          continue;
        }
        qz::raster::PixelBuffer target(64, 64);
        Qz_Object* view = Qz_CreateObject("ImageView", kQzViewSetImage, image);
        if (view) Qz_AttachRastPort(Qz__ImageViewRastPort(view), &target);
        Qz_DoMethod(&image->object, kMakeActiveImage, image);
        for (int i = 0; i < 3; ++i) Qz_DoAsyncMethod(&image->object, kQzImageRerender);
        Qz_DoMethod(&image->object, kQzImageRerender);
        if (round % 2 == 0) Qz__SettleImage(image);
        // Closing while posted re-renders may still be queued or running.
        Qz_DisposeObject(&image->object);
        (void)t;
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures.load(), 0);
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  const bool empty = !base->documents.lh_Head || !base->documents.lh_Head->ln_Succ;
  ReleaseSemaphore(&base->semaphore);
  EXPECT_TRUE(empty);
  EXPECT_EQ(base->activeImage, nullptr);
}

}  // namespace
