#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run_on_x11.h"
#include "image/image_shell.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "support/document_classes.h"
#include "support/documents.h"

namespace {

using qztest::ProgramRunOnX11;

constexpr uint32_t kQuiet = 4;
constexpr const char* kPhotoColour = "C81E64";

// The classes a layered file is made with here, in this process, and taken
// away again.
struct LayeredFileClasses {
  bool ready = false;
  LayeredFileClasses() {
    ready = qztest::beginDocumentClasses();
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitPPMQZIOClass(nullptr);
    Qz_InitQuillantrixQZIOClass(nullptr);
  }
  ~LayeredFileClasses() {
    qztest::disposeAllDocuments();
    Qz_CleanupQuillantrixQZIOClass();
    Qz_CleanupPPMQZIOClass();
    Qz_CleanupRootQZIOClass();
    qztest::endDocumentClasses();
  }
};

// A layered file of a 96 x 64 picture of one colour whose layer holds a
// 24 x 16 secondary image; false when it cannot be written.
bool WriteLayeredFileWithSecondary(qztest::TempDir& dir, const std::string& path) {
  const std::string photo = dir.file("photo.ppm");
  {
    std::ofstream out(photo, std::ios::binary);
    out << "P6\n96 64\n255\n";
    for (int i = 0; i < 96 * 64; ++i) out << char(0xC8) << char(0x1E) << char(0x64);
  }
  LayeredFileClasses classes;
  if (!classes.ready) return false;
  Qz_Image* document = Qz__LoadImageA(photo.c_str(), nullptr, nullptr, kQzLoadNoView | kQuiet, nullptr);
  if (!document || !document->activeLayer) return false;
  auto* secondary = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
  if (!secondary || !Qz_AllocImage(secondary, 24, 16, 24, kQzAllocNoThread, nullptr)) return false;
  Qz_DoMethod(&document->activeLayer->object, kQzImageSetSecondSource, secondary);
  const bool saved = qz::saveToFile(document, path.c_str(), "Quillantrix", nullptr, kQuiet);
  Qz_DoMethod(&document->activeLayer->object, kQzImageSetSecondSource, 0);
  Qz_DisposeObject(&secondary->object);
  return saved;
}

// Under a virtual X server: a picture reopened from a layered file that
// holds a secondary image is as its file holds it, and so is its secondary
// image, shown nowhere: a stop from the terminal, which asks only about
// pictures with unsaved changes, ends the program at once and names none.
TEST_F(ProgramRunOnX11, QuittingAfterOpeningAFileWithASecondaryImageAsksNothing) {
  ASSERT_EQ(setenv("QZ_STATE_DIR", dir.file("maker").c_str(), 1), 0);
  ASSERT_TRUE(WriteLayeredFileWithSecondary(dir, dir.file("layered.qls")));
  unsetenv("QZ_STATE_DIR");
  script << qztest::programStartLines(program, state, dir.path(), "layered.qls", kPhotoColour) << "waitForColour "
         << kPhotoColour
         << " && echo 1 > shown.txt\n"
         // The program ends by itself unless a question waits; a second stop dismisses one.
         << "kill -INT $P; i=0; while kill -0 $P 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
         << "kill -0 $P 2>/dev/null; echo $? > ended.rc\n"
         << "kill -INT $P 2>/dev/null; wait $P; echo $? > exit.rc\n";
  ASSERT_TRUE(run("1024x768"));
  const std::string err = contents("err.log");
  ASSERT_EQ(contents("shown.txt"), "1\n") << "the picture never showed\n" << err;
  EXPECT_EQ(contents("ended.rc"), "1\n") << "a question kept the program running\n" << err;
  EXPECT_EQ(contents("exit.rc"), "0\n") << err;
  EXPECT_EQ(err.find("not saved"), std::string::npos) << err;
}

}  // namespace
