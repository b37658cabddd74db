#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

// File > Preferences..., the menu waited for, then the window.
#define QZ_OPEN_PREFERENCES                                                                              \
  "region 150x30+20+335 item.png; xdotool mousemove 15 9 click 1; waitForRegionChange 150x30+20+335 "   \
  "item.png; xdotool mousemove 60 347 click 1 mousemove 1500 900; waitForRegionChange " QZ_PREFS_WINDOW \
  " closed.png; steady\n"
// Where the preferences window shows on a 1600x1000 screen, and its close box.
#define QZ_PREFS_WINDOW "390x230+605+395"
#define QZ_PREFS_CLOSE_BOX "981 406"
// The Undo page's tab, the right part of its Undo Memory field (beyond its
// first five digits) and the window's Save button.
#define QZ_PREFS_UNDO_TAB "675 425"
#define QZ_UNDO_MEMORY_RIGHT "835 522 "
#define QZ_PREFS_SAVE "670 612"

// Under a virtual X server, the preferences window closes at its close box
// at the first click, and again at Escape once opened anew.
TEST_F(ProgramRunOnX11, PreferencesCloseAtTheirCloseBoxAndAtEscape) {
  script << startLines("FF0000") << "region " QZ_PREFS_WINDOW " closed.png\n"
         << QZ_OPEN_PREFERENCES << "region " QZ_PREFS_WINDOW " open.png\n"
         << QZ_STEP("mousemove " QZ_PREFS_CLOSE_BOX " click 1") << "region " QZ_PREFS_WINDOW " box.png\n"
         << QZ_OPEN_PREFERENCES << QZ_STEP("key Escape") << "region " QZ_PREFS_WINDOW " escape.png\n"
         << "for f in open box escape; do same $f.png closed.png && echo $f; done > closed.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("closed.txt"), "box\nescape\n")
      << "each line names a screen without the window; \"open\" there: it never opened\n"
      << err;
  expectCleanStop(err);
}

// Under a virtual X server: the Undo Memory field takes a click on the
// right part of the frame drawn round it, and Save stores the number typed
// there; "2,5", no whole number, is refused with a box, the window staying
// open and the stored number as it was.
TEST_F(ProgramRunOnX11, TheUndoMemoryFieldTakesAClickOnItsRightPart) {
  const std::string stored = "grep -a MaxUndoRedoSize '" + state + "/Data/Prefs/QuillantrixPrefs.QzStr' | tr -d '\\t '";
  script << startLines("FF0000") << "region " QZ_PREFS_WINDOW " closed.png\n"
         << QZ_OPEN_PREFERENCES << QZ_STEP("mousemove " QZ_PREFS_UNDO_TAB " click 1")
         << "typeIntoField " QZ_UNDO_MEMORY_RIGHT "7\n" << QZ_STEP("mousemove " QZ_PREFS_SAVE " click 1")
         << stored << " > saved.txt\n"
         << QZ_OPEN_PREFERENCES << QZ_STEP("mousemove " QZ_PREFS_UNDO_TAB " click 1")
         << "typeIntoField " QZ_UNDO_MEMORY_RIGHT "2,5\n" << QZ_STEP("mousemove " QZ_PREFS_SAVE " click 1")
         << "shot box.xwd; xdotool key Return; steady; region " QZ_PREFS_WINDOW " open.png\n"
         << "same open.png closed.png || echo open > open.txt\n"
         << stored << " > kept.txt\n" << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("saved.txt"), "Qz_SetMaxUndoRedoSize,7,\n") << "the typing did not reach the field\n" << err;
  EXPECT_GT(colourCount(dir.file("box.xwd"), "FFCC00"), 100) << "no box refused \"2,5\"";
  EXPECT_EQ(contents("open.txt"), "open\n") << "the window closed on a number it cannot read";
  EXPECT_EQ(contents("kept.txt"), "Qz_SetMaxUndoRedoSize,7,\n") << "the stored number changed";
  expectCleanStop(err);
}

}  // namespace
