// Saving documents: what a file with transparency holds, the native format,
// extensions, backups and failures that name the file and leave it as it was.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/image_shell.h"
#include "objects/message_box.h"
#include "objects/qz_object.h"
#include "qzio/qzio.h"
#include "support/unprivileged.h"
#include "shell/shell_kit.h"

namespace {

using namespace qztest::shell;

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

// A picture read from a cut file only in part: a save over that file asks
// first, naming it (Cancel leaves it byte for byte), a save to another
// file does not, and once written there whole it is saved unasked. A quiet
// save's caller asks nobody.
TEST_F(ShellTest, ASaveOverAFileReadInPartAsksFirst) {
  if (system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const std::string cut = dir_.file("cut.png"), other = dir_.file("other.png");
  ASSERT_EQ(system(("cd '" + dir_.path() +
                    "' && convert -size 64x64 xc: +noise Random -depth 8 full.png && "
                    "head -c $(($(stat -c %s full.png) / 2)) full.png > cut.png")
                       .c_str()),
            0);
  const std::string asCut = ReadAll(cut);
  Qz_Image* image = Load(cut);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->readInPartFrom, cut);
  qz::msgbox::resetScript();

  qz::msgbox::scriptAnswer(qz::msgbox::Answer::Cancel);
  Qz__SaveImageA(image, cut.c_str(), "PNG", nullptr, 0, nullptr);
  EXPECT_EQ(ReadAll(cut), asCut) << "Cancel leaves the file";
  auto boxes = qz::msgbox::shownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("\"" + cut + "\"\nThe picture was read from this file only in part", 0), 0u)
      << boxes[0].text;
  EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));

  ASSERT_TRUE(qz::saveToFile(image, other.c_str(), "PNG", nullptr, kQzSaveKeepName));
  EXPECT_EQ(qz::msgbox::shownBoxes().size(), 1u) << "another file is written unasked";
  EXPECT_EQ(image->readInPartFrom, cut);

  qz::msgbox::scriptAnswer(qz::msgbox::Answer::Ok);
  Qz__SaveImageA(image, cut.c_str(), "PNG", nullptr, 0, nullptr);
  EXPECT_EQ(qz::msgbox::shownBoxes().size(), 2u);
  EXPECT_NE(ReadAll(cut), asCut);
  EXPECT_EQ(system(("convert '" + cut + "' null: 2>/dev/null").c_str()), 0) << "written whole";
  EXPECT_EQ(image->readInPartFrom, "");
  Qz__SaveImageA(image, cut.c_str(), "PNG", nullptr, 0, nullptr);
  EXPECT_EQ(qz::msgbox::shownBoxes().size(), 2u) << "saved whole, the file is no longer asked about";

  const std::string cutAgain = dir_.file("cut-again.png");
  ASSERT_EQ(system(("head -c $(($(stat -c %s '" + dir_.file("full.png") + "') / 2)) '" + dir_.file("full.png") +
                    "' > '" + cutAgain + "'").c_str()),
            0);
  Qz_Image* quietly = Load(cutAgain);
  ASSERT_NE(quietly, nullptr);
  Qz__SaveImageA(quietly, cutAgain.c_str(), "PNG", nullptr, kQuiet, nullptr);
  EXPECT_EQ(qz::msgbox::shownBoxes().size(), 2u) << "a quiet save asks nobody";
  EXPECT_EQ(system(("convert '" + cutAgain + "' null: 2>/dev/null").c_str()), 0);
}

}  // namespace
