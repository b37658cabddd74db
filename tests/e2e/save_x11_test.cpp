#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// Where the save requester shows its format pop-up (its place depends on
// the chosen format's options), and the entries of the save-format list.
#define QZ_SAVE_AS "xdotool mousemove 18 9 click 1; steady; xdotool mousemove 50 112 click 1; steady\n"
constexpr int kPng = 3, kXwd = 14;  // entries of the list
// The pop-up with a format that has options (PNG), and with one that has none (XWD).
constexpr int kPopUpWithOptionsX = 100, kPopUpWithOptionsY = 424;
constexpr int kPopUpBareX = 263, kPopUpBareY = 453;

using qztest::chooseFormatLines;

std::string identify(const std::string& path) {
  return "identify -format '%m' '" + path + "' 2>/dev/null";
}

// Under a virtual X server, File > Save As of pic.png: choosing XWD in the
// format pop-up names the file pic.xwd, and Ok writes an X window dump
// there, the PNG untouched; the picture is then pic.xwd (Ctrl+S writes that
// file). Save As again with PNG chosen asks before replacing pic.png and
// names it; Cancel brings the requester back as it was, name and all (its
// File field takes the keys again: a click on the Path label leaves it, as
// the click on the format pop-up did the first time).
TEST_F(ProgramRunOnX11, SaveAsNamesTheFileForItsFormatRenamesThePictureAndAsksBeforeReplacing) {
  if (!qztest::haveTool("identify")) GTEST_SKIP() << "identify is not installed";
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + dir.file("pic.png") + "'").c_str()), 0);
  const std::string png = contents("pic.png");
  // The requester's part that shows the folder, the name and the format (not
  // the list, whose thumbnails come as they are made).
  const char* requester = "-crop 460x170+70+330";
  script << qztest::programStartLines(program, state, dir.path(), "pic.png", "00FF00", "HOME='" + dir.path() + "'")
         << QZ_SAVE_AS << chooseFormatLines(kPopUpWithOptionsX, kPopUpWithOptionsY, kPng, kXwd) << QZ_SAVE_OK << "steady\n"
         << identify("pic.xwd")
         << " > dump.txt\n"
         // The picture is now pic.xwd: Save writes there.
         << "touch -d @0 pic.xwd; xdotool key ctrl+s; steady\n"
         << "[ $(stat -c %Y pic.xwd) -gt 0 ] && echo saved > resaved.txt\n"
         << QZ_SAVE_AS << chooseFormatLines(kPopUpBareX, kPopUpBareY, kXwd, kPng) << "shot named.xwd\n"
         << QZ_SAVE_OK << "changed named.xwd asked.xwd; steady\n"
         << "xdotool key Escape; changed asked.xwd again.xwd; steady\n"
         << QZ_STEP("mousemove 90 337 click 1") << "shot again.xwd\n"
         << "for s in named again; do convert $s.xwd " << requester << " +repage $s.png; done\n"
         << "compare -metric AE named.png again.png null: 2> kept.txt\n"
         // Asked again, and left unanswered: its text goes to stderr.
         << QZ_SAVE_OK << "changed again.xwd asked2.xwd; steady\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("dump.txt"), "XWD") << err;
  EXPECT_EQ(contents("pic.png"), png) << "the PNG was written over";
  EXPECT_EQ(contents("resaved.txt"), "saved\n") << "Save did not write the picture's new file";
  EXPECT_EQ(contents("kept.txt"), "0") << "the requester came back otherwise";
  EXPECT_NE(err.find("Quillantrix (not answered): \"" + dir.file("pic.png") +
                     "\"\nThe file already exists. Replace it?\n"),
            std::string::npos)
      << err;
  expectCleanStop(err);
}

// Under a virtual X server with the preferences as they come, File > Save
// As of pic.png asks for the format first: BMP chosen in that requester's
// pop-up and Ok, the file requester offers pic.bmp, and its Ok writes a BMP
// there, the PNG untouched.
TEST_F(ProgramRunOnX11, SaveAsAsksForTheFormatFirstByDefault) {
  if (!qztest::haveTool("identify")) GTEST_SKIP() << "identify is not installed";
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#00FF00' '" + dir.file("pic.png") + "'").c_str()), 0);
  const std::string png = contents("pic.png");
  const std::string formatAskedFirst = dir.file("state-format-asked-first");
  ASSERT_TRUE(qztest::makeQuietState(formatAskedFirst, true));
  // The format requester's pop-up, in the middle of the screen.
  constexpr int kFormatPopUpX = 690, kFormatPopUpY = 433, kBmp = 4;
  script << qztest::programStartLines(program, formatAskedFirst, dir.path(), "pic.png", "00FF00",
                                      "HOME='" + dir.path() + "'")
         << QZ_SAVE_AS << chooseFormatLines(kFormatPopUpX, kFormatPopUpY, kPng, kBmp)
         << "shot chosen.xwd; xdotool key Return; changed chosen.xwd named.xwd; steady\n"
         << QZ_SAVE_OK << "steady\n"
         << identify("pic.bmp") << " > saved.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("saved.txt"), "BMP3") << err;
  EXPECT_EQ(contents("pic.png"), png) << "the PNG was written over";
  expectCleanStop(err);
}

// Under a virtual X server, Save (Ctrl+S) of a PCX picture, a format that
// only loads: the requester comes up on JPEG with scan.jpg, and Ok writes a
// JPEG there, the PCX untouched.
TEST_F(ProgramRunOnX11, SaveOfAPictureFromALoadOnlyFormatOffersJpeg) {
  if (!qztest::haveTool("identify")) GTEST_SKIP() << "identify is not installed";
  ASSERT_EQ(std::system(("convert -size 200x150 xc:'#3060C0' '" + dir.file("scan.pcx") + "'").c_str()), 0);
  const std::string pcx = contents("scan.pcx");
  script << qztest::programStartLines(program, state, dir.path(), "scan.pcx", "3060C0", "HOME='" + dir.path() + "'")
         << "shot before.xwd; xdotool key ctrl+s; changed before.xwd asked.xwd; steady\n"
         << QZ_SAVE_OK << "steady\n"
         << identify("scan.jpg") << " > saved.txt\n"
         << qztest::stopLines(5, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("saved.txt"), "JPEG") << err;
  EXPECT_EQ(contents("scan.pcx"), pcx);
  EXPECT_EQ(err.find("cannot save"), std::string::npos) << err;
  expectCleanStop(err);
}

// Under a virtual X server, Save (Ctrl+S) of a picture whose folder has gone,
// may not be written or lies on a full disk: the box names the file and the
// reason, and the old file is as it was.
TEST_F(ProgramRunOnX11, SaveErrorsNameTheFileAndWhy) {
  // A full disk of this test's own: a small one mounted where only this
  // process (and what it starts) sees it.
  const std::string full = dir.file("full");
  const bool haveFullDisk = std::system(("mkdir -p '" + full + "'").c_str()) == 0 && unshare(CLONE_NEWNS) == 0 &&
                            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                            mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k") == 0;
  struct Case {
    const char* folder;
    std::string makeItSo;  // shell lines run while the picture is open; they fail when it cannot be made so
    std::string undo;
    const char* reason;
    const char* why;
    bool possible;
  };
  const Case cases[] = {
      {"gone", "rm -r gone", "", "The file cannot be opened.", "There is no such folder.", true},
      // Root is refused only a folder made unchangeable; others a folder without write permission.
      {"locked", geteuid() == 0 ? "chattr +i locked" : "chmod 555 locked",
       geteuid() == 0 ? "chattr -i locked" : "chmod 755 locked", "The file cannot be opened.",
       "You do not have permission to write there.", true},
      {"full", "dd if=/dev/zero of=full/filler bs=4k count=1000 2>/dev/null; true", "",
       "The file could not be written.", "The disk is full.", haveFullDisk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    if (!c.possible) {
      std::printf("[ SKIPPED  ] %s: no disk of its own can be mounted here\n", c.folder);
      continue;
    }
    const std::string folder = dir.file(c.folder), picture = folder + "/pic.png";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && convert -size 120x90 xc:'#C03060' '" + picture + "'").c_str()),
              0);
    const std::string old = qztest::fileContents(picture);
    const std::string caseState = dir.file(std::string("state-") + c.folder);
    ASSERT_TRUE(qztest::makeQuietState(caseState));
    script << qztest::programStartLines(program, caseState, dir.path(), "'" + picture + "'", "C03060") << "("
           << c.makeItSo << ") && touch made.txt\n"
           << "shot before.xwd; xdotool key ctrl+s; changed before.xwd box.xwd; steady\n"
           << qztest::stopLines(5, "exit.rc") << c.undo << "\n";
    std::remove(dir.file("made.txt").c_str());
    ASSERT_TRUE(run());
    std::system(("cd '" + dir.path() + "' && " + c.undo).c_str());
    if (!std::ifstream(dir.file("made.txt")).good()) {
      std::printf("[ SKIPPED  ] %s: the folder cannot be made so here\n", c.folder);
      continue;
    }
    const std::string err = contents("err.log");
    EXPECT_NE(err.find(std::string("Image File Error (not answered): Cannot save \"") + picture + "\".\n" + c.reason +
                       "\n" + c.why + "\n"),
              std::string::npos)
        << err;
    if (std::string(c.folder) != "gone") {
      EXPECT_EQ(qztest::fileContents(picture), old) << "the old file changed";
    }
    expectCleanStop(err);
  }
  if (haveFullDisk) umount(full.c_str());
}

}  // namespace

namespace {

using qztest::ProgramRunOnX11;

// A PNG cut short: its top half red, the rest noise of which the file keeps
// only a part. The program shows it as far as it can be read, with a box
// saying so (which the start lines leave up).
constexpr const char* kCutPngLines =
    "convert -size 400x300 xc:'#FF0000' \\( -size 400x150 xc: +noise Random \\) -gravity south -composite "
    "-depth 8 full.png && head -c $(($(stat -c %s full.png) * 6 / 10)) full.png > cut.png && cp cut.png as-cut.png";

// Under a virtual X server, a cut PNG opened as far as it could be read:
// Ctrl+S asks before writing over it, and Cancel leaves the file byte for
// byte; OK writes the picture whole (ImageMagick reads it without a
// fault), and the next Ctrl+S writes it without asking.
TEST_F(ProgramRunOnX11, SaveOverAFileReadInPartAsksFirst) {
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && " + kCutPngLines).c_str()), 0);
  script << startLines("FF0000", "HOME='" + dir.path() + "'", "cut.png") << QZ_STEP("key Return")
         << "shot before.xwd; xdotool key ctrl+s; changed before.xwd asked.xwd; steady\n"
         << QZ_STEP("key Escape") << "cmp -s cut.png as-cut.png; echo $? > kept.txt\n"
         << "xdotool key ctrl+s; changed before.xwd asked.xwd; steady\n"
         << QZ_STEP("key Return") << "convert cut.png null: 2>/dev/null; echo $? > whole.txt\n"
         << "touch -d @0 cut.png; xdotool key ctrl+s; steady\n"
         << "[ $(stat -c %Y cut.png) -gt 0 ] && echo saved > again.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("kept.txt"), "0\n") << "Cancel did not keep the file\n" << err;
  EXPECT_EQ(contents("whole.txt"), "0\n") << "OK did not write the picture whole\n" << err;
  EXPECT_EQ(contents("again.txt"), "saved\n") << "a file saved whole was asked about again\n" << err;
  EXPECT_EQ(err.find("not answered"), std::string::npos) << err;
  expectCleanStop(err);
}

// Under a virtual X server, the same cut PNG: Save As under another name
// writes there without a question, the cut file untouched; Save As back
// over the cut file asks, naming it and saying it was read only in part.
TEST_F(ProgramRunOnX11, SaveAsOverAFileReadInPartNamesItInTheQuestion) {
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && " + kCutPngLines).c_str()), 0);
  script << startLines("FF0000", "HOME='" + dir.path() + "'", "cut.png") << QZ_STEP("key Return")
         << QZ_SAVE_AS << "xdotool type other.png; steady\n"
         << QZ_STEP("key Return") << "convert other.png null: 2>/dev/null; echo $? > other.txt\n"
         << "cmp -s cut.png as-cut.png; echo $? > kept.txt\n"
         << QZ_SAVE_AS << "xdotool type cut.png; steady\n"
         << "shot before.xwd; xdotool key Return; changed before.xwd asked.xwd; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("other.txt"), "0\n") << "Save As did not write the other file\n" << err;
  EXPECT_EQ(contents("kept.txt"), "0\n") << "the cut file changed\n" << err;
  EXPECT_NE(err.find("Quillantrix (not answered): \"" + dir.file("cut.png") +
                     "\"\nThe picture was read from this file only in part"),
            std::string::npos)
      << err;
  expectCleanStop(err);
}

// Under a virtual X server, the status line under the picture names the
// file a save wrote until the picture changes: after a stroke it says
// "Done." again, as before the save.
TEST_F(ProgramRunOnX11, TheStatusLineTellsOfASaveUntilThePictureChanges) {
  const char* statusLine = "340x18+330+399";
  script << startLines("0000FF", "HOME='" + dir.path() + "'") << "region " << statusLine << " done.png\n"
         << "xdotool key ctrl+s; waitForRegionChange " << statusLine << " done.png; steady\n"
         << "region " << statusLine << " saved.png\n"
         << QZ_STROKE(400, 200, 500, 250) << "region " << statusLine << " changed.png\n"
         << "compare -metric AE done.png saved.png null: 2> saved.txt\n"
         << "compare -metric AE done.png changed.png null: 2> changed.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("saved.txt"), 50) << "the save was not told\n" << err;
  EXPECT_EQ(contents("changed.txt"), "0") << "the line still tells of the save\n" << err;
  expectCleanStop(err);
}

}  // namespace
