// Documents on screen: loading files into documents with their own thread,
// views at several zooms, saving (format, extension, backup, failures) and
// the re-render in strips; a stress run of many documents at once.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/raster/pixel_buffer.h"
#include "image/image_shell.h"
#include "image/qz_mirror.h"
#include "image/qz_rotation.h"
#include "objects/async_methods.h"
#include "objects/message_box.h"
#include "objects/qz_class_record.h"
#include "objects/qz_root.h"
#include "objects/qz_object.h"
#include "platform/exec.h"
#include "platform/memory_budget.h"
#include "platform/graphics.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "support/pattern_ppm.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

constexpr uint32_t kQuiet = 4;  // the library shows no boxes

// A save that shows the file requester, answered as a stopping program
// answers it: the calling task's break signal ends the requester unchosen.
int32_t SaveWithRequesterCancelled(Qz_Image* image, const char* target, const char* format) {
  SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
  const int32_t result = Qz__SaveImageA(image, target, format, nullptr, kQuiet, nullptr);
  SetSignal(0, SIGBREAKF_CTRL_C);
  return result;
}
constexpr uint32_t kMakeLayer = 0x100078;
constexpr uint32_t kMakeActiveImage = 0x13001e;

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

using qztest::PatternBlue;
using qztest::PatternGreen;
using qztest::PatternRed;
using qztest::WritePattern;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectPattern(Qz_Image* image, int32_t w, int32_t h) {
  ASSERT_EQ(image->width, w);
  ASSERT_EQ(image->height, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      ASSERT_EQ(image->r[y][x], PatternRed(x, y)) << x << "," << y;
      ASSERT_EQ(image->g[y][x], PatternGreen(x, y)) << x << "," << y;
      ASSERT_EQ(image->b[y][x], PatternBlue(x, y)) << x << "," << y;
    }
}

int32_t LayerCount(Qz_Image* image) {
  int32_t n = 0;
  for (Qz_Image* l = first_layer(image); l; l = next_layer(l)) ++n;
  return n;
}

bool IsDocument(Qz_Image* image) {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  bool found = false;
  for (Node* n = base->documents.lh_Head; n && n->ln_Succ; n = n->ln_Succ)
    found = found || reinterpret_cast<Qz_ImageNode*>(n)->image == image;
  ReleaseSemaphore(&base->semaphore);
  return found;
}

class ShellTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Qz_Image* image : made_) Qz_DisposeObject(&image->object);
    Qz_GetImageBase()->backups.store(0);
  }
  Qz_Image* Load(const std::string& path, uint32_t flags = kQzLoadNoView) {
    Qz_Image* image = Qz__LoadImageA(path.c_str(), nullptr, nullptr, flags | kQuiet, nullptr);
    if (image) made_.push_back(image);
    return image;
  }
  void Forget(Qz_Image* image) { made_.erase(std::remove(made_.begin(), made_.end(), image), made_.end()); }
  qztest::TempDir dir_;
  std::vector<Qz_Image*> made_;
};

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

// The RGBA bytes of a picture file as ImageMagick reads them.
std::string RgbaOf(const std::string& path, const std::string& scratch) {
  if (system(("convert '" + path + "' rgba:'" + scratch + "'").c_str()) != 0) return {};
  std::ifstream in(scratch, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture with a clear ground saved as PNG writes what shows: the ground
// keeps its alpha and colours where nothing covers it, paint over it
// becomes as opaque as it lies there, in its own colour, and the opaque
// part stays opaque. With the paint hidden the file comes back byte for
// byte, as read by ImageMagick.
TEST_F(ShellTest, APictureWithAlphaSavesWhatCoversItsClearGround) {
  if (system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const std::string png = dir_.file("clear.png"), saved = dir_.file("saved.png");
  ASSERT_EQ(system(("convert -size 4x1 xc:'rgba(10,20,30,0)' -fill 'rgb(100,150,200)' -draw 'point 3,0' PNG32:'" +
                    png + "'")
                       .c_str()),
            0);
  const std::string original = RgbaOf(png, dir_.file("original.rgba"));
  ASSERT_EQ(original.size(), 16u);
  Qz_Image* image = Load(png);
  ASSERT_NE(image, nullptr);
  Qz_Image* layer = image->activeLayer;
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->depth, 8);
  const uint8_t paint[3] = {200, 0, 0};
  struct Column {
    uint8_t cover;  // of the paint layer
    uint8_t alpha;  // saved
    bool paintColour;  // saved in the paint's colour (else as composited)
  };
  const Column columns[4] = {{0, 0, false}, {128, 128, true}, {255, 255, true}, {128, 255, false}};
  ASSERT_TRUE(Qz_LockImageA(image, kQzLockExclusive, nullptr));
  for (int32_t x = 0; x < 4; ++x) layer->grey[0][x] = columns[x].cover;
  std::memcpy(layer->committedColour, paint, 3);
  // The plain paint colour, which the compositor lays without a mode object.
  std::snprintf(layer->modeName, sizeof layer->modeName, "Paint");
  Qz_ModifiedLayer(layer, 0, 0, 3, 0);
  Qz_UnlockImageA(image, kQzLockExclusive, nullptr);
  Qz_FullProcessImage(image);
  ASSERT_TRUE(qz::saveToFile(image, saved.c_str(), "PNG", nullptr, kQuiet));
  const std::string covered = RgbaOf(saved, dir_.file("covered.rgba"));
  ASSERT_EQ(covered.size(), 16u);
  for (int32_t x = 0; x < 4; ++x) {
    SCOPED_TRACE("column " + std::to_string(x));
    const Column& c = columns[x];
    EXPECT_EQ(uint8_t(covered[4 * x + 3]), c.alpha);
    const uint8_t composite[3] = {image->r[0][x], image->g[0][x], image->b[0][x]};
    for (int ch = 0; ch < 3; ++ch) {
      const int want = c.cover == 0 ? uint8_t(original[4 * x + ch]) : c.paintColour ? paint[ch] : composite[ch];
      EXPECT_NEAR(uint8_t(covered[4 * x + ch]), want, c.paintColour && c.alpha < 255 ? 2 : 0) << "channel " << ch;
    }
  }
  ASSERT_TRUE(Qz_LockImageA(image, kQzLockExclusive, nullptr));
  layer->visible = 0;
  Qz_UnlockImageA(image, kQzLockExclusive, nullptr);
  Qz_FullProcessImage(image);
  ASSERT_TRUE(qz::saveToFile(image, saved.c_str(), "PNG", nullptr, kQuiet));
  EXPECT_EQ(RgbaOf(saved, dir_.file("hidden.rgba")), original);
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

TEST_F(ShellTest, NativeSaveReloadsEqualAndIsTheDefaultFormat) {
  const std::string path = dir_.file("pattern.ppm");
  WritePattern(path, 10, 6);
  Qz_Image* image = Load(path);
  ASSERT_NE(image, nullptr);
  Qz_Image* second = reinterpret_cast<Qz_Image*>(
      Qz_DoMethod(&image->object, kMakeLayer, kQzPaintLayer, 10, 6, 8));
  ASSERT_NE(second, nullptr);
  const std::string native = dir_.file("saved.qls");
  ASSERT_TRUE(qz::saveToFile(image, native.c_str(), "Quillantrix", nullptr, kQuiet));
  EXPECT_STREQ(image->name, native.c_str());
  EXPECT_STREQ(image->saveFormat, "Quillantrix");

  Qz_Image* again = Load(native);
  ASSERT_NE(again, nullptr);
  ExpectPattern(again, 10, 6);
  EXPECT_STREQ(again->loadFormat, "Quillantrix");
  EXPECT_EQ(LayerCount(again), 2);
}

TEST_F(ShellTest, ExtensionChangesOnlyTheFileNamePart) {
  struct Case {
    const char *source, *format, *expected;
    int32_t result;
  };
  const Case cases[] = {
      {"photo.png", "PPM", "photo.ppm", 1},
      {"photo", "PPM", "photo.ppm", 1},
      {"/x/my.pics/photo.png", "PPM", "/x/my.pics/photo.ppm", 1},
      {"/x/my.pics/photo", "Quillantrix", "/x/my.pics/photo.qls", 1},
      {"/x/.hidden", "PPM", "/x/.hidden.ppm", 1},
      {"photo.png", "NoSuchFormat", "photo.png", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    char target[260];
    EXPECT_EQ(Qz_AutoChangeFileExtension(c.source, target, c.format, sizeof target), c.result);
    EXPECT_STREQ(target, c.expected);
  }
}

TEST_F(ShellTest, BackupKeepsTheOldFileAndFailuresLeaveEverythingAsItWas) {
  const std::string source = dir_.file("pattern.ppm");
  WritePattern(source, 8, 4);
  Qz_Image* image = Load(source);
  ASSERT_NE(image, nullptr);
  Qz_GetImageBase()->backups.store(1);
  const std::string target = dir_.file("photo.ppm"), backup = dir_.file("photo.bak.ppm");
  std::ofstream(target) << "old contents";
  ASSERT_TRUE(qz::saveToFile(image, target.c_str(), "PPM", nullptr, kQuiet));
  EXPECT_EQ(ReadAll(backup), "old contents");
  const std::string saved = ReadAll(target);
  EXPECT_EQ(saved.substr(0, 2), "P6");

  // A format that cannot write, and one the library does not know, ask for
  // a name as JPEG; refused, nothing changes, not even the backup, and no
  // temporary file is left.
  const std::vector<std::string> before = Listing(dir_.path());
  std::free(image->name);
  image->name = strdup("kept-name");
  for (const char* format : {"Root", "NoSuchFormat"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(SaveWithRequesterCancelled(image, target.c_str(), format), 0);
    EXPECT_EQ(ReadAll(target), saved);
    EXPECT_EQ(ReadAll(backup), "old contents");
    EXPECT_EQ(Listing(dir_.path()), before);
    EXPECT_STREQ(image->name, "kept-name");
  }
  // No name means the requester; cancelled, nothing is written.
  EXPECT_EQ(SaveWithRequesterCancelled(image, nullptr, "PPM"), 0);
  EXPECT_EQ(Listing(dir_.path()), before);
  // Flag 0x40: no backup; flag 0x20: the name stays.
  std::ofstream(backup) << "older";
  EXPECT_TRUE(qz::saveToFile(image, target.c_str(), "PPM", nullptr, kQuiet | kQzSaveNoBackup | kQzSaveKeepName));
  EXPECT_EQ(ReadAll(backup), "older");
  EXPECT_STREQ(image->name, "kept-name");
}

TEST_F(ShellTest, SaveIntoAReadOnlyFolderFailsAndLeavesTheOldFile) {
  const std::string source = dir_.file("pattern.ppm");
  WritePattern(source, 8, 4);
  Qz_Image* image = Load(source);
  ASSERT_NE(image, nullptr);
  const std::string folder = dir_.file("locked");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string target = folder + "/photo.ppm";
  std::ofstream(target) << "old contents";
  chmod(folder.c_str(), 0555);
  Qz_GetImageBase()->backups.store(1);
  int32_t result = -1;
  if (geteuid() != 0) {
    result = qz::saveToFile(image, target.c_str(), "PPM", nullptr, kQuiet) ? 1 : 0;
  } else {
    // Permissions do not bind root: the save runs in a child that has given
    // up its rights (the image's pixels come along in the copied memory).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!qztest::becomeUnprivileged()) _exit(99);
      _exit(qz::saveToFile(image, target.c_str(), "PPM", nullptr, kQuiet) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99) << "could not drop rights";
    result = WEXITSTATUS(status);
  }
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadAll(target), "old contents");
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"photo.ppm"});
}

// A save that fails says which file and why; the old file stays as it was.
// Each case runs in a child process, which can give up root's rights (that
// permissions do not bind) or see a full disk of its own.
TEST_F(ShellTest, SaveErrorsNameTheFileAndWhy) {
  const std::string source = dir_.file("pattern.ppm");
  WritePattern(source, 8, 4);
  Qz_Image* image = Load(source);
  ASSERT_NE(image, nullptr);
  constexpr int kSkipped = 98, kSetUpFailed = 99;
  chmod(dir_.path().c_str(), 0755);  // the child without rights reads the old file too
  struct Case {
    const char* name;
    const char* folder;
    const char* reason;
    const char* why;
    bool (*setUp)(const std::string& folder);  // in the child, before the save
  };
  const Case cases[] = {
      {"no such folder", "gone", "The file cannot be opened.", "There is no such folder.",
       [](const std::string&) { return true; }},
      {"no permission", "locked", "The file cannot be opened.", "You do not have permission to write there.",
       [](const std::string& folder) {
         return mkdir(folder.c_str(), 0755) == 0 && bool(std::ofstream(folder + "/photo.ppm") << "old contents") &&
                chmod(folder.c_str(), 0555) == 0 && qztest::becomeUnprivileged();
       }},
      // The user's own folder, their own file, made read-only: the rename
      // the folder allows must not replace it.
      {"a read-only file", "readonly", "The file cannot be opened.", "You do not have permission to write there.",
       [](const std::string& folder) {
         const std::string file = folder + "/photo.ppm";
         return mkdir(folder.c_str(), 0755) == 0 && bool(std::ofstream(file) << "old contents") &&
                chmod(file.c_str(), 0444) == 0 && qztest::giveToUnprivileged(folder.c_str()) &&
                qztest::giveToUnprivileged(file.c_str()) && qztest::becomeUnprivileged();
       }},
      {"disk full", "full", "The file could not be written.", "The disk is full.",
       [](const std::string& folder) {
         // A small disk of this process's own, filled up.
         if (mkdir(folder.c_str(), 0755) != 0 || unshare(CLONE_NEWNS) != 0 ||
             mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
           _exit(kSkipped);
         if (!(std::ofstream(folder + "/photo.ppm") << "old contents")) return false;
         std::ofstream filler(folder + "/filler");
         const std::string block(4096, 'x');
         for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_.file(c.folder), target = folder + "/photo.ppm";
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      if (!c.setUp(folder)) _exit(kSetUpFailed);
      qz::msgbox::resetScript();
      const int32_t result = qz::saveToFile(image, target.c_str(), "PPM", nullptr, 0) ? 1 : 0;
      std::string report = qztest::fileContents(target) + "|";
      for (const auto& box : qz::msgbox::shownBoxes()) report += box.text + "|";
      if (write(pipeEnds[1], report.data(), report.size()) != ssize_t(report.size())) _exit(kSetUpFailed);
      _exit(result);
    }
    close(pipeEnds[1]);
    std::string report;
    char part[512];
    for (ssize_t n; (n = read(pipeEnds[0], part, sizeof part)) > 0;) report.append(part, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkipped) {
      std::printf("[ SKIPPED  ] %s: no small disk of its own can be made here\n", c.name);
      continue;
    }
    ASSERT_NE(WEXITSTATUS(status), kSetUpFailed);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed";
    const std::string old = std::strcmp(c.folder, "gone") == 0 ? "" : "old contents";
    EXPECT_EQ(report, old + "|Cannot save \"" + target + "\".\n" + c.reason + "\n" + c.why + "|");
  }
}

class ViewTest : public ShellTest {
 protected:
  Qz_Object* MakeView(Qz_Image* image, qz::raster::PixelBuffer& target) {
    Qz_Object* view = Qz_CreateObject("ImageView", kQzViewSetImage, image);
    if (view) Qz_AttachRastPort(Qz__ImageViewRastPort(view), &target);
    return view;
  }
};

TEST_F(ViewTest, DrawsTheImageAtSeveralZooms) {
  const std::string path = dir_.file("pattern.ppm");
  WritePattern(path, 16, 12);
  Qz_Image* image = Load(path);
  ASSERT_NE(image, nullptr);
  qz::raster::PixelBuffer target(200, 200);
  Qz_Object* view = MakeView(image, target);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Qz_CurrentViewOf(image), view);
  for (int32_t zoom : {25, 50, 100, 200, 400}) {
    SCOPED_TRACE(zoom);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) target.at(x, y) = 0xABCDEF;
    Qz_DoMethod(view, kQzViewZoom, zoom, 1);
    EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), QzWord(zoom));
    Qz_DoMethod(view, kRootDraw);
    const int32_t zw = 16 * zoom / 100, zh = 12 * zoom / 100;
    for (int32_t y = 0; y < zh; ++y)
      for (int32_t x = 0; x < zw; ++x) {
        const int32_t ix = x * 16 / zw, iy = y * 12 / zh;
        const uint32_t want = uint32_t(PatternRed(ix, iy)) << 16 | uint32_t(PatternGreen(ix, iy)) << 8 | PatternBlue(ix, iy);
        ASSERT_EQ(target.at(x, y) & 0xFFFFFF, want) << x << "," << y;
      }
    EXPECT_EQ(target.at(zw, 0) & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(target.at(0, zh) & 0xFFFFFF, 0xABCDEFu);
  }
  // A change notice reaches the screen through the view's redraw thread.
  Qz_DoMethod(view, kQzViewZoom, 100, 1);
  image->r[3][5] = 1, image->g[3][5] = 2, image->b[3][5] = 3;
  Qz_ModifiedImageData(image, 5, 3, 5, 3);
  Qz__SettleImageView(view);
  EXPECT_EQ(target.at(5, 3) & 0xFFFFFF, 0x010203u);
}

TEST_F(ViewTest, ZoomStepsAndLimits) {
  const std::string path = dir_.file("wide.ppm");
  WritePattern(path, 100, 80);
  Qz_Image* image = Load(path);
  ASSERT_NE(image, nullptr);
  qz::raster::PixelBuffer target(8, 8);
  Qz_Object* view = MakeView(image, target);
  ASSERT_NE(view, nullptr);
  struct Case {
    int32_t from;
    uint32_t method;
    QzWord expected;
  };
  const Case cases[] = {{100, kQzViewZoomIn, 150},  {35, kQzViewZoomIn, 40},
                        {30, kQzViewZoomIn, 35},    {100, kQzViewZoomOut, 90},
                        {10, kQzViewZoomOut, 5},    {5, kQzViewZoomOut, 5},
                        {150, kQzViewZoomOut, 100}, {800, kQzViewZoomIn, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Qz_DoMethod(view, kQzViewZoom, c.from, 1);
    EXPECT_EQ(Qz_DoMethod(view, c.method), c.expected);
    EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), c.expected);
  }
  Qz__SetImageViewWidthHeight(view, 0, 0);
  EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), 1u);
  Qz__SetImageViewWidthHeight(view, 100000, 100000);
  EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), 800u);
}

// Counts the re-render's strip and progress notices.
struct Progress {
  std::atomic<int> strips{0}, done{0}, started{0};
  std::atomic<int> lastWasDone{0};
};
void OnProgress(QzWord user, Qz_Object*, uint32_t method, const QzWord*) {
  auto* p = reinterpret_cast<Progress*>(user);
  if (method == kQzProgressStep) ++p->strips, p->lastWasDone = 0;
  if (method == kQzProgressDone) ++p->done, p->lastWasDone = 1;
  if (method == kQzProgressStart) ++p->started;
}

TEST_F(ShellTest, RerenderRunsInStripsOfATenth) {
  struct Case {
    int32_t height, strips;
  };
  const Case cases[] = {{5, 1}, {95, 10}, {101, 11}, {110, 10}, {250, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
    ASSERT_NE(image, nullptr);
    made_.push_back(image);
    ASSERT_NE(Qz_AllocImage(image, 4, c.height, 24, kQzAllocNoThread, nullptr), nullptr);
    ASSERT_NE(Qz_DoMethod(&image->object, kMakeLayer, kQzPaintLayer, 4, c.height, 8), 0u);
    Progress progress;
    QzWord notes[3];
    const uint32_t ids[3] = {kQzProgressStart, kQzProgressStep, kQzProgressDone};
    for (int i = 0; i < 3; ++i)
      notes[i] = Qz_AddCallBackNotify(&image->object, ids[i], kNotifyAnyValue, OnProgress,
                                      reinterpret_cast<QzWord>(&progress));
    EXPECT_EQ(Qz_DoMethod(&image->object, kQzImageRerender), 1u);
    EXPECT_EQ(progress.started.load(), 1);
    EXPECT_EQ(progress.strips.load(), c.strips);
    EXPECT_EQ(progress.done.load(), 1);
    EXPECT_EQ(progress.lastWasDone.load(), 1);
    for (QzWord note : notes) Qz_RemoveNotify(&image->object, note);
  }
}

// A probe whose one method blocks until released, to keep a document's
// thread busy while more messages queue up behind it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, open = false;
};
Gate gGate;
constexpr uint32_t kGateWait = 0x7A0001;
Qz_Class gGateClass;
const Qz_Method kNoMethods[] = {{0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};

QzWord GateDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id != kGateWait) return Qz_DoMethodA(object->super, id, args);
  std::unique_lock<std::mutex> hold(gGate.mutex);
  gGate.entered = true;
  gGate.changed.notify_all();
  gGate.changed.wait(hold, [] { return gGate.open; });
  return 1;
}
Qz_Object* GateNew(Qz_Class* c, const QzWord*) {
  Qz_Object* o = Qz_AllocObjectMem(c);
  if (o) o->super = Qz_CreateObject("Root");
  return o;
}
void GateDispose(Qz_Object* o) {
  Qz_DisposeObject(o->super);
  Qz_FreeObjectMem(o);
}

// A re-render gives way to a newer re-render waiting for the document's
// thread, which composites the rows again; any other message waiting (the
// settle marker a caller waits on, a draw) leaves it to finish, or the rows
// not yet done would show the picture as it was, with nothing to redo them.
TEST_F(ShellTest, RerenderStopsOnlyWhenANewerRerenderWaits) {
  if (!gGateClass.registered) {
    static const Qz_ClassSpec spec = {"ShellGateProbe", "test", 0x7A0000, "Root", GateNew,
                                      GateDispose, GateDispatch, kNoMethods, sizeof(Qz_Object), 0};
    ASSERT_EQ(Qz_RegisterClassRecord(&gGateClass, &spec), 1u);
  }
  enum class Waiting { Rerender, SettleMarker, Draw };
  struct Case {
    const char* name;
    Waiting waiting;
    int directStrips;  // strips the re-render sent meanwhile composites
  } const cases[] = {
      {"a posted re-render", Waiting::Rerender, 0},
      {"a settle marker", Waiting::SettleMarker, 10},
      {"a draw", Waiting::Draw, 10},
  };
  const std::string path = dir_.file("tall.ppm");
  WritePattern(path, 4, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* image = Load(path);
    ASSERT_NE(image, nullptr);
    Qz_Object* gate = Qz_CreateObject("ShellGateProbe");
    ASSERT_NE(gate, nullptr);
    {
      std::lock_guard<std::mutex> hold(gGate.mutex);
      gGate.entered = gGate.open = false;
    }
    Progress progress;
    QzWord notes[2];
    notes[0] = Qz_AddCallBackNotify(&image->object, kQzProgressStep, kNotifyAnyValue, OnProgress,
                                    reinterpret_cast<QzWord>(&progress));
    notes[1] = Qz_AddCallBackNotify(&image->object, kQzProgressDone, kNotifyAnyValue, OnProgress,
                                    reinterpret_cast<QzWord>(&progress));
    // The document's thread is held inside the gate; the message waits behind it.
    ASSERT_EQ(Qz_DoAsyncMethod(&image->object, kRootAsyncCall, gate, kGateWait), 1u);
    {
      std::unique_lock<std::mutex> hold(gGate.mutex);
      gGate.changed.wait(hold, [] { return gGate.entered; });
    }
    std::thread settler;
    switch (c.waiting) {
      case Waiting::Rerender: ASSERT_EQ(Qz_DoAsyncMethod(&image->object, kQzImageRerender), 1u); break;
      case Waiting::Draw: ASSERT_EQ(Qz_DoAsyncMethod(&image->object, kRootDraw, nullptr), 1u); break;
      case Waiting::SettleMarker:
        settler = std::thread([image] { Qz__SettleImage(image); });
        while (Qz_CheckImageMsgPort(image, 0) == 0) std::this_thread::yield();
        break;
    }
    EXPECT_EQ(Qz_DoMethod(&image->object, kQzImageRerender), 1u);
    EXPECT_EQ(progress.strips.load(), c.directStrips);
    EXPECT_EQ(progress.done.load(), 1);  // the progress display is finished either way
    {
      std::lock_guard<std::mutex> hold(gGate.mutex);
      gGate.open = true;
      gGate.changed.notify_all();
    }
    if (settler.joinable()) settler.join();
    // A posted re-render runs in full once nothing waits behind it; the
    // settle marker behind it no longer cuts it short.
    Qz__SettleImage(image);
    const bool posted = c.waiting == Waiting::Rerender;
    EXPECT_EQ(progress.strips.load(), 10);
    EXPECT_EQ(progress.done.load(), posted ? 2 : 1);
    for (QzWord note : notes) Qz_RemoveNotify(&image->object, note);
    Qz_DisposeObject(gate);
  }
}

class LayerTest : public ShellTest {
 protected:
  void SetUp() override {
    doc_ = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
    ASSERT_NE(doc_, nullptr);
    made_.push_back(doc_);
    ASSERT_NE(Qz_AllocImage(doc_, 6, 4, 24, kQzAllocNoThread, nullptr), nullptr);
    for (Qz_Image*& layer : layers_) {
      layer = reinterpret_cast<Qz_Image*>(
          Qz_DoMethod(&doc_->object, kMakeLayer, kQzPaintLayer, 6, 4, 8));
      ASSERT_NE(layer, nullptr);
    }
  }
  std::string Order() {
    std::string order;
    for (Qz_Image* l = first_layer(doc_); l; l = next_layer(l))
      for (int i = 0; i < 3; ++i)
        if (layers_[i] == l) order += char('A' + i);
    return order;
  }
  Qz_Image* doc_ = nullptr;
  Qz_Image* layers_[3] = {};
};

TEST_F(LayerTest, MovesUpAndDownTheList) {
  ASSERT_EQ(Order(), "ABC");
  struct Case {
    uint32_t id;
    int layer;
    QzWord result;
    const char* order;
  };
  const uint32_t top = 0x100262, up = 0x10026c, down = 0x100276, bottom = 0x100280;
  const Case cases[] = {{top, 0, 1, "BCA"},   {top, 0, 0, "BCA"},  {bottom, 0, 1, "ABC"},
                        {bottom, 0, 0, "ABC"}, {up, 0, 1, "BAC"},   {down, 0, 1, "ABC"},
                        {down, 0, 0, "ABC"},  {up, 2, 0, "ABC"},   {down, 2, 1, "ACB"},
                        {up, 1, 0, "ACB"}, {up, 2, 1, "ABC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << char('A' + c.layer));
    EXPECT_EQ(Qz_DoMethod(&layers_[c.layer]->object, c.id), c.result);
    EXPECT_EQ(Order(), c.order);
  }
}

TEST_F(LayerTest, OpacityIsStoredAsTransparencyAndReCompositesOnlyOnChange) {
  Qz_Image* layer = doc_->paintLayer;
  ASSERT_NE(layer, nullptr);
  Progress progress;
  const QzWord note = Qz_AddCallBackNotify(&doc_->object, kQzProgressDone, kNotifyAnyValue,
                                           OnProgress, reinterpret_cast<QzWord>(&progress));
  struct Case {
    uint32_t id;
    int32_t value;
    uint16_t stored;
  };
  const Case cases[] = {{0x10006e, 0, 256},   {0x10006e, 33, 172}, {0x10006e, 50, 128},
                        {0x10006e, 100, 0},   {0x10006f, 0, 256},  {0x10006f, 256, 0},
                        {0x10006f, 300, 0},   {0x10006f, -5, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id << std::dec << " " << c.value);
    EXPECT_EQ(Qz_DoMethod(&layer->object, c.id, c.value), QzWord(c.stored));
    EXPECT_EQ(layer->opacity, c.stored);
  }
  const int before = progress.done.load();
  Qz_DoMethod(&layer->object, 0x10006e, 40);
  Qz_DoMethod(&layer->object, 0x10006e, 40);
  EXPECT_EQ(progress.done.load(), before + 1);
  layer->toneTableFlag = 0;
  Qz_DoMethod(&layer->object, 0x100320, 10);  // blend word 1
  EXPECT_EQ(layer->toneTableFlag, 0);
  EXPECT_EQ(layer->blend[0], 256 - 25);
  Qz_DoMethod(&layer->object, 0x100398, 10);  // blend word 7
  EXPECT_EQ(layer->toneTableFlag, 1);
  Qz_RemoveNotify(&doc_->object, note);
}

TEST(PreviewRows, FollowTheThumbnailShape) {
  struct Case {
    uint32_t w, h, k, m, rows;
  };
  const Case cases[] = {{64, 64, 64, 48, 48}, {200, 100, 10, 48, 5}, {1000, 1, 64, 48, 1},
                        {10, 300, 64, 48, 48}, {5, 3, 64, 48, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(qz::previewRows(c.w, c.h, c.k, c.m), c.rows);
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
