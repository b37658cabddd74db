#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "e2e/program_run_on_x11.h"

namespace {

using qztest::ProgramRunOnX11;

#define QZ_SAVE_AS "xdotool mousemove 18 9 click 1; steady; xdotool mousemove 50 112 click 1; steady\n"
// The save requester's File field.
#define QZ_FILE_FIELD "180 359"

// xdotool reads the text it types in the locale's character set; the
// program itself runs under LANG=C, as it may be started.
constexpr const char* kTypeUtf8 = "LC_ALL=C.UTF-8 xdotool type --delay 80 ";

// How the File field is filled: `steps` typed into it after a click and
// Ctrl+A, then Ok; the picture must then be saved as `saved`.
struct TypedNameCase {
  const char* name;
  const char* layout;  // the keyboard layout's setxkbmap arguments; empty keeps the server's
  const char* environment;  // the program's, besides LANG=C
  std::string steps;
  const char* saved;
};

void PrintTo(const TypedNameCase& c, std::ostream* out) { *out << c.name; }

const TypedNameCase kTypedNameCases[] = {
    // Letters the keyboard lacks: xdotool binds each to a spare key for a
    // moment. Left steps over the name's characters, of three bytes or one,
    // and BackSpace takes the second 字 away whole.
    {"LettersTheKeymapLacks", "", "",
     std::string(kTypeUtf8) + "'été 漢字字 name.png'; xdotool key --delay 80 End " +
         "Left Left Left Left Left Left Left Left Left BackSpace\n",
     "été 漢字 name.png"},
    // A French keyboard: é, è and à are keys of their own; the dead
    // circumflex then e gives ê, and the compose key then e and ' gives é.
    // Home and Delete take the first é away whole. The input method server
    // named is not running: Xlib's own method takes the keys.
    {"AFrenchKeyboardsKeysDeadKeysAndCompose", "fr", "XMODIFIERS=@im=ibus",
     "xdotool key --delay 80 eacute egrave agrave dead_circumflex e Multi_key e apostrophe && "
     "xdotool type --delay 80 'x.png' && xdotool key --delay 80 Home Delete\n",
     "èàêéx.png"},
};

class TypedNameOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<TypedNameCase> {};

// Under a virtual X server, File > Save As of photo.png with the name
// typed: the picture is saved under exactly the name the field shows.
TEST_P(TypedNameOnX11, SaveAsSavesUnderTheNameTyped) {
  const TypedNameCase& c = GetParam();
  if (*c.layout && !qztest::haveTool("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
  script << startLines("FF0000", std::string("LANG=C LC_ALL= LC_CTYPE= HOME='") + dir.path() + "' " + c.environment);
  if (*c.layout) script << "setxkbmap " << c.layout << "\n";
  script << QZ_SAVE_AS << "xdotool mousemove " QZ_FILE_FIELD " click 1 key ctrl+a\n"
         << c.steps << "steady; shot typed.xwd\n"
         << QZ_SAVE_OK << "i=0; while [ ! -s '" << c.saved << "' ] && [ $i -lt 240 ]; do sleep 0.25; i=$((i+1)); done\n"
         << "steady; ls > files.txt; identify -format '%m' '" << c.saved << "' > saved.txt 2>/dev/null\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("saved.txt"), "PNG") << "not saved as \"" << c.saved << "\"; the folder holds:\n"
                                          << contents("files.txt") << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, TypedNameOnX11, testing::ValuesIn(kTypedNameCases),
                         [](const testing::TestParamInfo<TypedNameCase>& info) { return info.param.name; });

// Under a virtual X server with a French keyboard: File > New, the text
// tool and a click near the picture's top left, then é typed by its own
// key, ê by the dead circumflex and e, and Ω, which the keyboard lacks: all
// three show in the box, in the current colour.
TEST_F(ProgramRunOnX11, TheTextToolsBoxTakesLettersBeyondAscii) {
  if (!qztest::haveTool("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
  // Where each letter lies on the screen.
  const char* letters[] = {"50x80+320+130", "50x80+380+130", "70x80+440+130"};
  script << startLines("608CFF", "LANG=C LC_ALL= LC_CTYPE=", "") << "setxkbmap fr\n"
         << qztest::newPictureLines() << QZ_CHOOSE_TOOL_AT(241, 44) << "region 250x100+317+120 empty.png\n"
         // The keys go to the window under the pointer: it stays over the box.
         << "xdotool mousemove 317 112 click 1 key --delay 80 eacute dead_circumflex e && " << kTypeUtf8 << "'Ω'\n"
         << "waitForRegionChange 250x100+317+120 empty.png; steady\n"
         // Another tool takes the caret and the box's handles away.
         << QZ_CHOOSE_TOOL_AT(74, 44) << "shot typed.xwd\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run("1600x1000", 360));
  const std::string err = contents("err.log");
  for (const char* letter : letters)
    EXPECT_GT(colourCount(dir.file("typed.xwd"), "#64B1FF", letter), 300) << "no letter at " << letter << "\n" << err;
  expectCleanStop(err);
}

}  // namespace
