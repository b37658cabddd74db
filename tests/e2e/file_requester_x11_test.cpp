#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e/program_run_on_x11.h"

// File > Save As on the screen's File menu.
#define QZ_SAVE_AS "xdotool mousemove 17 9 click 1; steady\n" QZ_STEP("mousemove 50 112 click 1")

namespace {

using qztest::ProgramRunOnX11;

// Under a virtual X server (1600x1000): File > Save As chosen a second time
// while its requester is open brings that one to the front, so one Escape
// leaves no requester on the screen; so too while the format is being
// asked for first, as the preferences have it when they come.
struct SecondSaveAsCase {
  const char* name;
  bool formatAskedFirst;
  const char* region;  // a part of the requester, over the picture or the desktop
};

class SecondSaveAsOnX11 : public ProgramRunOnX11, public testing::WithParamInterface<SecondSaveAsCase> {
  bool formatAskedFirst() const override { return GetParam().formatAskedFirst; }
};

TEST_P(SecondSaveAsOnX11, BringsTheOpenRequesterForward) {
  const std::string part = GetParam().region;
  script << startLines("0000FF") << "region " << part << " before.png\n"
         << QZ_SAVE_AS << "waitForRegionChange " << part << " before.png\n"
         << "region " << part << " open.png\n"
         << QZ_SAVE_AS << QZ_STEP("key Escape") << "steady\n"
         << "region " << part << " after.png\n"
         << "compare -metric AE before.png open.png null: 2> open.txt\n"
         << "compare -metric AE before.png after.png null: 2> after.txt\n"
         << "xdotool key Escape\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("open.txt"), 100) << "no requester opened\n" << err;
  EXPECT_EQ(contents("after.txt"), "0") << "a second requester was left\n" << err;
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, SecondSaveAsOnX11,
                         testing::Values(SecondSaveAsCase{"TheFileRequester", false, "150x100+330+200"},
                                         SecondSaveAsCase{"TheFormatRequester", true, "150x100+700+400"}),
                         [](const testing::TestParamInfo<SecondSaveAsCase>& info) { return info.param.name; });

// Under a virtual X server: File > Save As on a picture opened from a
// folder of its own starts in that folder, not the home folder: Return
// there, and OK to the question, write the picture over its own file.
TEST_F(ProgramRunOnX11, SaveAsStartsInThePicturesFolder) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir.file("pics") + "' '" + dir.file("home") + "'").c_str()), 0);
  ASSERT_TRUE(qztest::writeRedAndBluePhoto(dir.file("pics/photo.png")));
  ASSERT_EQ(std::system(("cp '" + dir.file("pics/photo.png") + "' '" + dir.file("first.png") + "'").c_str()), 0);
  const std::string lists = "150x100+330+200";
  script << qztest::programStartLines(program, state, dir.path(), "pics/photo.png", "0000FF",
                                      "HOME='" + dir.file("home") + "'")
         << "region " << lists << " before.png\n"
         << QZ_SAVE_AS << "waitForRegionChange " << lists << " before.png\n"
         << QZ_STEP("key Return") << QZ_STEP("key Return") << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_FALSE(std::filesystem::exists(dir.file("home/photo.png"))) << "saved in the home folder\n" << err;
  EXPECT_NE(contents("pics/photo.png"), contents("first.png")) << "the picture's own file was not written\n" << err;
  expectCleanStop(err);
}

}  // namespace

namespace {

using qztest::ProgramRunOnX11;

// The open requester's Path field, as it opens on this screen.
#define QZ_PATH_FIELD "150 430"

// Cases on the photo opened from pics/, a folder of its own.
class PicturesFolderOnX11 : public ProgramRunOnX11 {
 protected:
  // The photo copied into pics/, and the shell lines `more` run there.
  bool photoInPictures(const std::string& more = "true") const {
    const std::string pics = dir.file("pics");
    return std::system(("mkdir -p '" + pics + "' && cp '" + photo + "' '" + pics + "/' && cd '" + pics + "' && " + more)
                           .c_str()) == 0;
  }
  // The program started on pics/photo.png, with that home folder.
  std::string startInPicturesLines(const std::string& home) const {
    return qztest::programStartLines(program, state, dir.path(), "pics/photo.png", "0000FF", "HOME='" + home + "'");
  }
  // File > Open by its key, waited for.
  static std::string openRequesterLines() {
    return "region 150x100+330+200 before.png; xdotool key ctrl+o; waitForRegionChange 150x100+330+200 before.png; "
           "steady\n";
  }
};

// What is typed into the open requester (in the folder of the picture in
// front) before Return, and what comes of it: the green picture opened, or
// a box left unanswered with that text after the case's folder ($D).
struct TypedPathCase {
  const char* name;
  const char* typing;  // shell lines
  bool opens;
  const char* box;
};

void PrintTo(const TypedPathCase& c, std::ostream* out) { *out << c.name; }

const TypedPathCase kTypedPathCases[] = {
    {"AWholePathInTheFileField", "xdotool type \"$D/other/green.png\"\n", true, ""},
    {"APathFromTheFolderInTheFileField", "xdotool type ../other/green.png\n", true, ""},
    {"AFilesPathInThePathField", "typeIntoField " QZ_PATH_FIELD " \"$D/other/green.png\"\n", true, ""},
    {"APathToNothingInThePathField", "typeIntoField " QZ_PATH_FIELD " \"$D/nowhere/green.png\"\n", false,
     "/nowhere\"\nThere is no such folder.\n"},
    // The box's Ok by its key, then the File field takes the keys again.
    {"AWholePathInTheFileFieldAfterTheBox",
     "xdotool type \"$D/nowhere/green.png\"; steady; shot nowhere.xwd; xdotool key Return; "
     "changed nowhere.xwd box.xwd; steady; xdotool key Return; changed box.xwd closed.xwd; steady\n"
     "xdotool type \"$D/other/green.png\"\n",
     true, ""},
};

class TypedPathOnX11 : public PicturesFolderOnX11, public testing::WithParamInterface<TypedPathCase> {};

// Under a virtual X server (1600x1000): a path typed in the open
// requester's File field is taken as it is, and a file's path in its Path
// field chooses that file; a path to a folder that does not exist is
// refused with a box naming it, the requester staying, and once the box is
// answered the File field takes the keys again.
TEST_P(TypedPathOnX11, ChoosesTheFileTyped) {
  const TypedPathCase& c = GetParam();
  ASSERT_TRUE(photoInPictures("mkdir ../other && convert -size 300x200 xc:'#00FF00' ../other/green.png"));
  script << startInPicturesLines(dir.path()) << "D='" << dir.path() << "'\n"
         << openRequesterLines() << c.typing
         << "steady; shot typed.xwd; xdotool key Return; changed typed.xwd answered.xwd; steady\n"
         << "shot end.xwd; countColour end.xwd 00FF00 > green.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  constexpr long kGreenPixels = 300 * 200;
  EXPECT_EQ(number("green.txt") >= kGreenPixels, c.opens) << err;
  if (*c.box) {
    EXPECT_NE(err.find("Quillantrix (not answered): \"" + dir.path() + c.box), std::string::npos) << err;
  } else {
    EXPECT_EQ(err.find("not answered"), std::string::npos) << err;
  }
  expectCleanStop(err);
}

INSTANTIATE_TEST_SUITE_P(ProgramOnX11, TypedPathOnX11, testing::ValuesIn(kTypedPathCases),
                         [](const testing::TestParamInfo<TypedPathCase>& info) { return info.param.name; });

// Under a virtual X server: typing as soon as File > Save As opens replaces
// the picture's name, which the File field holds selected; a name beyond
// ASCII (crème.png) is saved under exactly that name.
TEST_F(ProgramRunOnX11, TypingAsTheSaveRequesterOpensReplacesTheName) {
  const std::string lists = "150x100+330+200";
  script << startLines("0000FF", "HOME='" + dir.path() + "'") << "region " << lists << " before.png\n"
         << QZ_SAVE_AS << "waitForRegionChange " << lists << " before.png; steady\n"
         << "LC_ALL=C.UTF-8 xdotool type --delay 80 'crème.png'; steady; xdotool key Return\n"
         << "i=0; while [ ! -s 'crème.png' ] && [ $i -lt 120 ]; do sleep 0.25; i=$((i+1)); done; steady\n"
         << "identify -format '%m %wx%h' 'crème.png' > saved.txt 2>/dev/null; ls > files.txt\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("saved.txt"), "PNG 400x300") << "the folder holds:\n" << contents("files.txt") << err;
  expectCleanStop(err);
}

// Under a virtual X server: File > Save for the Web of a picture opened
// from a folder of its own offers that folder, as Save As does: its OK and
// Return in the requester write photo.jpg beside the picture, not in the
// home folder.
TEST_F(PicturesFolderOnX11, SaveForTheWebStartsInThePicturesFolder) {
  ASSERT_TRUE(photoInPictures("mkdir ../home"));
  const std::string dialog = "150x100+330+200";
  script << startInPicturesLines(dir.file("home")) << "region " << dialog << " before.png\n"
         << "xdotool mousemove 17 9 click 1; steady\n"
         << "xdotool mousemove 60 152 click 1 mousemove 1500 900; waitForRegionChange " << dialog
         << " before.png; steady\n"
         << "region " << dialog << " web.png; xdotool key Return; waitForRegionChange " << dialog
         << " web.png; steady\n"
         << "xdotool key Return\n"
         << "i=0; while [ ! -s pics/photo.jpg ] && [ ! -s home/photo.jpg ] && [ $i -lt 120 ]; do sleep 0.25; "
            "i=$((i+1)); done; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_TRUE(std::filesystem::exists(dir.file("pics/photo.jpg"))) << "not saved beside the picture\n" << err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("home/photo.jpg"))) << "saved in the home folder\n" << err;
  expectCleanStop(err);
}

// Under a virtual X server: in a folder of 31 pictures, the open
// requester's first row clicked, its list scrolled to the end and the last
// row clicked with Shift: the rows between are selected, and those out of
// the list's sight draw nothing over the requester's title bar.
TEST_F(PicturesFolderOnX11, AShiftSelectionStaysInsideTheList) {
  ASSERT_TRUE(photoInPictures("for i in $(seq 10 39); do convert -size 40x30 xc:'#00FF00' p$i.png; done"));
  // The title bar over the list, and the rows in sight.
  const std::string title = "200x14+300+41", rows = "150x300+330+95";
  script << startInPicturesLines(dir.path()) << openRequesterLines() << QZ_STEP("mousemove 330 110 click 1")
         << "xdotool mousemove 501 120 mousedown 1; for y in 160 220 280 340 380; do xdotool mousemove 501 $y; "
            "sleep 0.1; done; xdotool mouseup 1 mousemove 1500 900; steady\n"
         << "region " << title << " title.png; region " << rows << " rows.png\n"
         << "xdotool mousemove 330 387 keydown shift click 1 keyup shift mousemove 1500 900; steady\n"
         << "region " << title << " selected.png; compare -metric AE title.png selected.png null: 2> title.txt\n"
         << "region " << rows << " selectedRows.png; compare -metric AE rows.png selectedRows.png null: 2> rows.txt\n"
         << "xdotool key Escape; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_GT(number("rows.txt"), 1000) << "the rows in sight were not selected\n" << err;
  EXPECT_EQ(contents("title.txt"), "0") << "the selection was drawn over the title bar\n" << err;
  expectCleanStop(err);
}

// Under a virtual X server: in a folder of 31 pictures, the open
// requester's scroll bar dragged down the list and back past its top shows
// the rows as they were when it opened: the room round each row's lines,
// scrolled into sight, keeps nothing of the rows drawn there before.
TEST_F(PicturesFolderOnX11, DraggingTheListsScrollBarLeavesNoPiecesOfOtherRows) {
  ASSERT_TRUE(photoInPictures("for i in $(seq 10 39); do convert -size 40x30 xc:'#00FF00' p$i.png; done"));
  const std::string rows = "230x300+270+95";
  script << startInPicturesLines(dir.path()) << openRequesterLines() << "region " << rows << " opened.png\n"
         << "xdotool mousemove 501 120 mousedown 1; for y in 135 150 170 200 230 190 150 110 80 60; do "
            "xdotool mousemove 501 $y; sleep 0.1; done; xdotool mouseup 1 mousemove 1500 900; steady\n"
         << "region " << rows << " dragged.png; compare -metric AE opened.png dragged.png null: 2> rows.txt\n"
         << "xdotool key Escape; steady\n"
         << qztest::stopLines(10, "exit.rc");
  ASSERT_TRUE(run());
  const std::string err = contents("err.log");
  EXPECT_EQ(contents("rows.txt"), "0") << "pieces of other rows were left among the rows\n" << err;
  expectCleanStop(err);
}

}  // namespace
