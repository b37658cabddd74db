// Printing to a file: where the page set-up puts the picture, Ghostscript
// rendering our page back to the image's pixels, grey pictures, the lock
// held while printing and a cancelled requester.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/print_image.h"
#include "app/print_page.h"
#include "image/qz_image.h"
#include "objects/message_box.h"
#include "objects/qz_class_kit.h"
#include "requesters/qz_page_setup.h"
#include "support/external_tools.h"
#include "support/pattern_ppm.h"
#include "support/temp_dir.h"
#include "web_print_support.h"

namespace {

using qz::print::Device;
using qz::print::DeviceRect;
using qz::print::PageMillimetres;

// deviceRect converts millimetres to pixels at the device's resolution and removes the minimum
// margin from the position. For example, 25.4 mm at 300 dpi is 300 pixels. Less the quarter inch
// (75 pixels) that is 225, but float rounding and truncation give 224. Likewise the 25.4 mm width
// gives 299. A left edge at exactly the margin gives 0. With no margins, 10 mm at 300 dpi is
// 118.1, which truncates to 118.
TEST(PrintPage, DeviceRectangleTakesOffTheMinimumMarginsAndTruncates) {
  struct Case {
    const char* name;
    PageMillimetres page;
    Device device;
    DeviceRect rect;
  };
  const Case cases[] = {
      {"an inch less a quarter inch margin", {25.4f, 25.4f, 25.4f, 50.8f}, {250, 250, 300}, {224, 224, 299, 599}},
      {"left at the minimum margin", {6.35f, 6.35f, 10, 10}, {250, 250, 300}, {0, 0, 118, 118}},
      {"no margins", {10, 20, 30, 40}, {0, 0, 300}, {118, 236, 354, 472}},
      {"another resolution", {25.4f, 0, 25.4f, 25.4f}, {0, 0, 600}, {599, 0, 599, 599}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DeviceRect r = qz::print::deviceRect(c.page, c.device);
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
  }
}

// A stand-in page set-up with fixed millimetres; on the second read of its
// left margin (the first is for the print requester's warning, the second
// is made under the image's exclusive lock) it runs a hook.
struct StandInPageSetup {
  // Holds only the object header, as the class kit's instance data.
  Qz_Object header;
};
PageMillimetres gPage;
// Holds the image most recently given through kPageSetupSetImage.
Qz_Image* gSetImage = nullptr;
// A one-shot hook, run on the second read of the left margin.
std::function<void()> gOnRead;
// Counts reads of the left margin; SetUp resets it.
int gLeftReads = 0;

// Floats are returned as their bits through Qz_FloatToULONG. Run always reports the requester as
// accepted. std::exchange clears gOnRead before calling it, so the hook runs at most once. Any
// other method goes to the superclass.
QzWord StandInDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  switch (id) {
    case kPageSetupSetImage: gSetImage = reinterpret_cast<Qz_Image*>(args[0]); return 0;
    case kPageSetupGetImage: return reinterpret_cast<QzWord>(gSetImage);
    case kPageSetupRun: return 1;
    case kPageSetupGetLeft:
      if (++gLeftReads == 2 && gOnRead) std::exchange(gOnRead, nullptr)();
      return Qz_FloatToULONG(gPage.left);
    case kPageSetupGetTop: return Qz_FloatToULONG(gPage.top);
    case kPageSetupGetPrintWidth: return Qz_FloatToULONG(gPage.width);
    case kPageSetupGetPrintHeight: return Qz_FloatToULONG(gPage.height);
    default: return Qz_DoMethodA(object->super, id, args);
  }
}

// Registered under the name "PageSetup", so while registered it is the class created when a page
// set-up object is made by that name.
const qz::kit::ClassDecl kStandIn = {.name = "PageSetup", .superName = "Root", .classId = 0x7E210000,
                                     .instance = qz::kit::instanceOf<StandInPageSetup>(),
                                     .handler = StandInDispatch, .notice = ""};

// The P6 file Ghostscript wrote.
struct Raster {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Packs the pixel at (x, y) as 0xRRGGBB; x and y must lie inside the raster.
  uint32_t at(int32_t x, int32_t y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// Reads the magic and skips comment lines, then reads width, height and maximum and consumes the
// single whitespace byte before the pixel data. A wrong magic, a maximum other than 255, or a
// short read gives an empty Raster of width 0, which ExpectPrintedAt reports as nothing rendered.
Raster ReadP6(const std::string& path) {
  Raster r;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> std::ws;
  while (in.peek() == '#') in.ignore(1 << 16, '\n');  // Ghostscript names itself in a comment
  in >> r.width >> r.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255) return {};
  r.rgb.resize(size_t(r.width) * size_t(r.height) * 3);
  in.read(reinterpret_cast<char*>(r.rgb.data()), std::streamsize(r.rgb.size()));
  return in ? r : Raster{};
}

// Renders the PostScript at 300 pixels per inch on a two-inch square sheet.
Raster Render(const std::string& postScript, const std::string& out) {
  // 144 points is two inches, so the page renders as 600 by 600 pixels. FIXEDMEDIA keeps that
  // sheet size whatever paper the page asks for.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r300 -dDEVICEWIDTHPOINTS=144 "
                              "-dDEVICEHEIGHTPOINTS=144 -dFIXEDMEDIA -sOutputFile='" + out + "' '" + postScript +
                              "' 2>/dev/null";
  // The exit status is not looked at: a test program that ignores SIGCHLD never gets one.
  std::system(command.c_str());
  return ReadP6(out);
}

// Extracts one 8-bit channel from a packed 0xRRGGBB value, selected by shift.
uint32_t Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// What a shell command writes to its standard output.
std::string Output(const std::string& command) {
  // The output is gathered in 256-byte chunks until end of file. If popen fails the result is
  // empty.
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) out += chunk;
    pclose(pipe);
  }
  return out;
}

class PrintImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qz::kit::addClass(kStandIn), 1u);
    gLeftReads = 0;
    // The page puts the picture 10 mm from the left and 20 mm from the top, at 4 device pixels per
    // image pixel at 300 dpi. For example, 23 × 4 = 92 pixels, and 92 / 300 × 25.4 is about 7.79
    // mm wide.
    gPage = {10.0f, 20.0f, kWidth * kScale / 300.0f * 25.4f, kHeight * kScale / 300.0f * 25.4f};
    // Every print is answered with answer_ and directed to page.ps in the temporary folder, with
    // no printer.
    qz::print::setPrintRequest([this](qz::print::PrintChoice& c) {
      c.printer.clear();
      c.file = dir_.file("page.ps");
      return answer_;
    });
  }
  void TearDown() override {
    qz::print::setPrintRequest({});
    gOnRead = nullptr;
    for (Qz_Image* image : images_) Qz_DisposeObject(&image->object);
    ResetPageSetup();
    qz::kit::removeClass(kStandIn);
  }
  static void ResetPageSetup() {
    Qz_ImageBase* base = Qz_GetImageBase();
    Qz_DisposeObject(base->pageSetup);
    base->pageSetup = nullptr;
    gSetImage = nullptr;
  }
  Qz_Image* Load(const std::string& path) {
    Qz_Image* image = qztest::LoadPlain(path);
    if (image != nullptr) images_.push_back(image);
    return image;
  }
  // Every image pixel, sampled at the middle of the device pixels it covers.
  void ExpectPrinted(const Raster& page, const std::function<uint32_t(int32_t, int32_t)>& expected) {
    // The expected rectangle comes from gPage with a default-constructed Device.
    ExpectPrintedAt(page, qz::print::deviceRect(gPage, Device{}), expected);
  }
  void ExpectPrintedAt(const Raster& page, const DeviceRect& rect,
                       const std::function<uint32_t(int32_t, int32_t)>& expected) {
    ASSERT_GT(page.width, 0) << "Ghostscript rendered nothing";
    int wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        // Samples the device pixel at the middle of each image pixel's span. For example, with a
        // rect width of 92 over 23 image pixels, x 0 samples 0.5 × 92 / 23 = 2 pixels in from
        // rect.x.
        const int32_t px = rect.x + int32_t((x + 0.5) * rect.width / kWidth);
        const int32_t py = rect.y + int32_t((y + 0.5) * rect.height / kHeight);
        const uint32_t got = page.at(px, py), want = expected(x, y);
        for (int shift : {16, 8, 0})
          if (std::abs(int(Channel(got, shift)) - int(Channel(want, shift))) > 2) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    // The pixels 2 device pixels left of and above the picture must be white paper.
    EXPECT_EQ(page.at(rect.x - 2, rect.y + rect.height / 2), 0xFFFFFFu) << "left of the picture stays paper";
    EXPECT_EQ(page.at(rect.x + rect.width / 2, rect.y - 2), 0xFFFFFFu) << "above the picture stays paper";
  }

  static constexpr int32_t kWidth = 23, kHeight = 17, kScale = 4;
  qztest::TempDir dir_;
  bool answer_ = true;
  std::vector<Qz_Image*> images_;
};

TEST_F(PrintImageTest, GhostscriptRendersThePageToTheImagesPixels) {
  qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
  Qz_Image* image = Load(dir_.file("p.ppm"));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(Qz_PrintImage(image), 1);
  ExpectPrinted(Render(dir_.file("page.ps"), dir_.file("page.ppm")), [](int32_t x, int32_t y) {
    return uint32_t(qztest::PatternRed(x, y)) << 16 | uint32_t(qztest::PatternGreen(x, y)) << 8 |
           qztest::PatternBlue(x, y);
  });
}

TEST_F(PrintImageTest, ThePageSetupsOwnPlaceIsWherePrintingPutsThePicture) {
  qz::kit::removeClass(kStandIn);
  ASSERT_EQ(Qz_InitPageSetupClass(nullptr), 1u);
  qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
  Qz_Image* image = Load(dir_.file("p.ppm"));
  ASSERT_NE(image, nullptr);
  // As the page set-up requester leaves it: made for the image, then moved.
  Qz_Object* setup = Qz_CreateObject("PageSetup");
  ASSERT_NE(setup, nullptr);
  Qz_GetImageBase()->pageSetup = setup;
  Qz_DoMethod(setup, kPageSetupSetImage, image);
  Qz_DoMethod(setup, kPageSetupSetLeft, Qz_FloatToULONG(12.7f));
  Qz_DoMethod(setup, kPageSetupSetTop, Qz_FloatToULONG(6.35f));
  const auto millimetres = [&](uint32_t method) {
    const uint32_t bits = uint32_t(Qz_DoMethod(setup, method));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  const PageMillimetres page{millimetres(kPageSetupGetLeft), millimetres(kPageSetupGetTop),
                             millimetres(kPageSetupGetPrintWidth), millimetres(kPageSetupGetPrintHeight)};
  EXPECT_FLOAT_EQ(page.left, 12.7f);
  const bool printed = Qz_PrintImage(image) == 1;
  ResetPageSetup();
  Qz_CleanupPageSetupClass();
  ASSERT_TRUE(printed);
  ExpectPrintedAt(Render(dir_.file("page.ps"), dir_.file("page.ppm")), qz::print::deviceRect(page, Device{}),
                  [](int32_t x, int32_t y) {
                    return uint32_t(qztest::PatternRed(x, y)) << 16 | uint32_t(qztest::PatternGreen(x, y)) << 8 |
                           qztest::PatternBlue(x, y);
                  });
}

// An 8-bit layer with no undo buffer is printed as it is. Its grey values (x*11 + y*5) & 0xFF must
// come out equal on all three channels.
TEST_F(PrintImageTest, AGreyImagePrintsAsGrey) {
  auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzPaintLayer));
  ASSERT_NE(image, nullptr);
  images_.push_back(image);
  ASSERT_NE(Qz_AllocImage(image, kWidth, kHeight, 8, kQzAllocNoThread | kQzAllocNoUndo, nullptr), nullptr);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) image->grey[y][x] = uint8_t((x * 11 + y * 5) & 0xFF);
  ASSERT_EQ(Qz_PrintImage(image), 1);
  ExpectPrinted(Render(dir_.file("page.ps"), dir_.file("page.ppm")), [](int32_t x, int32_t y) {
    const uint32_t v = uint32_t((x * 11 + y * 5) & 0xFF);
    return v << 16 | v << 8 | v;
  });
}

// The first request creates the image base's page set-up and hands it the image. The second reuses
// that same object.
TEST_F(PrintImageTest, PageSetupIsMadeOnceAndShownForTheImage) {
  qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
  Qz_Image* image = Load(dir_.file("p.ppm"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Qz_ShowPageSetupReq(image), 1u);
  EXPECT_EQ(gSetImage, image);
  Qz_Object* made = Qz_GetImageBase()->pageSetup;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Qz_ShowPageSetupReq(image), 1u);
  EXPECT_EQ(Qz_GetImageBase()->pageSetup, made);
}

// When the requester is refused, no file is written and the image's lock count is back at 0.
TEST_F(PrintImageTest, CancelPrintsNothing) {
  qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
  Qz_Image* image = Load(dir_.file("p.ppm"));
  ASSERT_NE(image, nullptr);
  answer_ = false;
  EXPECT_EQ(Qz_PrintImage(image), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("page.ps")));
  EXPECT_EQ(image->lockCount.load(), 0);
}

// A print that fails says why in a box, and reports the failure.
TEST_F(PrintImageTest, AFailedPrintSaysWhy) {
  qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
  Qz_Image* image = Load(dir_.file("p.ppm"));
  ASSERT_NE(image, nullptr);
  struct Case {
    const char* name;
    std::string printer, file;
    std::string says;
  };
  const Case cases[] = {
      {"file in a missing folder", "", dir_.file("no/such/page.ps"), "cannot be written: No such file or directory"},
      {"printer that takes nothing", "no-such-printer-here", "", "The printer \"no-such-printer-here\" did not take the page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case returns its own printer or file, and the request is accepted.
    qz::print::setPrintRequest([&c](qz::print::PrintChoice& choice) {
      choice.printer = c.printer;
      choice.file = c.file;
      return true;
    });
    // Clears the message boxes recorded from earlier cases, so exactly one box is counted for each
    // case.
    qz::msgbox::resetScript();
    EXPECT_EQ(Qz_PrintImage(image), 0);
    const std::vector<qz::msgbox::Shown> boxes = qz::msgbox::shownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Print");
    EXPECT_NE(boxes[0].text.find(c.says), std::string::npos) << boxes[0].text;
    EXPECT_EQ(image->lockCount.load(), 0);
  }
}

// The hook runs at the second left-margin read, which is made under the image's exclusive lock. It
// starts a thread that asks for its own exclusive lock. That lock can only be granted after
// printing releases the image, and by then page.ps must exist. pageThereAtLock stays at -1 if the
// lock fails.
TEST_F(PrintImageTest, AnExclusiveLockWaitsUntilThePageIsWritten) {
  qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
  Qz_Image* image = Load(dir_.file("p.ppm"));
  ASSERT_NE(image, nullptr);
  std::atomic<int> pageThereAtLock{-1};
  std::thread other;
  gOnRead = [&] {
    other = std::thread([&] {
      if (Qz_LockImageA(image, kQzLockExclusive, nullptr) != 1) return;
      pageThereAtLock = std::filesystem::exists(dir_.file("page.ps")) ? 1 : 0;
      Qz_UnlockImageA(image, kQzLockExclusive, nullptr);
    });
  };
  EXPECT_EQ(Qz_PrintImage(image), 1);
  // A thread that can be joined shows that the second read, and so the hook, took place.
  ASSERT_TRUE(other.joinable());
  other.join();
  EXPECT_EQ(pageThereAtLock.load(), 1);
}

// With the page set-up's defaults (Letter, half-inch margins, 72 dpi, not
// fitted) a 640 x 480 picture runs 23 mm off the sheet's right edge: the
// print requester says so before anything prints. Each page's bounding box
// is what Ghostscript finds drawn on Letter paper, and the requester offers
// a file beside the picture, named after it.
TEST_F(PrintImageTest, APictureRunningOffThePageIsToldOfAndBoxedAsDrawn) {
  // The real page set-up's defaults apply. The 640 by 480 picture gets the exact off-page warning,
  // while the 200 by 150 one gets an empty warning. offered copies the choice before the file is
  // redirected, so it holds the file name that was proposed. Without gs the bounding-box
  // comparison is skipped after the warning checks.
  qz::kit::removeClass(kStandIn);
  ASSERT_EQ(Qz_InitPageSetupClass(nullptr), 1u);
  struct Case {
    const char* name;
    int32_t width, height;
    const char* warning;
  } cases[] = {
      {"wide", 640, 480,
       "The picture runs off the page: its right 23 mm will not be printed.\nFile > Page Setup... can fit it to the page."},
      {"small", 200, 150, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::WritePattern(dir_.file(std::string(c.name) + ".ppm"), c.width, c.height);
    Qz_Image* image = Load(dir_.file(std::string(c.name) + ".ppm"));
    ASSERT_NE(image, nullptr);
    qz::print::PrintChoice offered;
    qz::print::setPrintRequest([&](qz::print::PrintChoice& choice) {
      offered = choice;
      choice.printer.clear();
      choice.file = dir_.file("page.ps");
      return true;
    });
    ASSERT_EQ(Qz_PrintImage(image), 1);
    EXPECT_EQ(offered.warning, c.warning);
    EXPECT_EQ(offered.file, dir_.file(std::string(c.name) + ".ps"));
    if (!qztest::haveTool("gs")) continue;
    // Takes the first %%BoundingBox line that the page wrote into its own header.
    const std::string written = Output("grep -a -m1 '^%%BoundingBox:' '" + dir_.file("page.ps") + "'");
    const std::string drawn = Output("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox -sPAPERSIZE=letter "
                                             "-dFIXEDMEDIA '" + dir_.file("page.ps") + "' 2>&1 | grep '^%%BoundingBox:'");
    int box[4] = {}, found[4] = {};
    // In sscanf, %%%% matches the literal %% that begins the DSC comment.
    ASSERT_EQ(std::sscanf(written.c_str(), "%%%%BoundingBox: %d %d %d %d", &box[0], &box[1], &box[2], &box[3]), 4)
        << written;
    ASSERT_EQ(std::sscanf(drawn.c_str(), "%%%%BoundingBox: %d %d %d %d", &found[0], &found[1], &found[2], &found[3]),
              4)
        << drawn;
    // The declared box may differ from the drawn one by at most one point on each side.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], found[i], 1) << written << drawn;
  }
  ResetPageSetup();
  Qz_CleanupPageSetupClass();
}

// The page names the paper it was laid out for and asks the printer for
// it: Ghostscript set to another paper renders it on that sheet.
TEST_F(PrintImageTest, ThePageAsksForThePaperItWasLaidOutFor) {
  if (!qztest::haveTool("gs")) GTEST_SKIP() << "gs is not installed";
  qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
  Qz_Image* image = Load(dir_.file("p.ppm"));
  ASSERT_NE(image, nullptr);
  struct Case {
    const char* name;
    qz::print::PaperMillimetres paper;
    const char* media;        // as the page names it, with its size in points
    const char* otherPaper;   // Ghostscript's own
    int32_t width, height;    // the sheet rendered at 72 pixels per inch
  };
  const Case cases[] = {
      {"Letter", {215.9004f, 279.40057f}, "Letter 612 792", "a4", 612, 792},
      {"A4", {210.0f, 297.0f}, "A4 595 842", "letter", 595, 842},
      {"custom", {100.0f, 150.0f}, "Custom 283 425", "a4", 283, 425},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> page;
    // The page text must begin with the PS-Adobe-3.0 header. It must name its media with its size
    // in points, for example 100 mm is about 283 points. Without FIXEDMEDIA, Ghostscript given
    // another paper size still renders on the sheet the page asks for, at 72 pixels per inch.
    ASSERT_TRUE(qz::print::pagePostScript(image, qz::print::deviceRect(gPage, Device{}), Device{}, c.paper, "p", page));
    const std::string text(page.begin(), page.end());
    // The paper name is the first word of the media entry, as used in %%PageMedia.
    const std::string name = std::string(c.media).substr(0, std::string(c.media).find(' '));
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(text.find(std::string("\n%%DocumentMedia: ") + c.media + " 0 () ()\n"), std::string::npos);
    EXPECT_NE(text.find("\n%%Page: 1 1\n%%PageMedia: " + name + "\n"), std::string::npos);
    std::ofstream(dir_.file("page.ps"), std::ios::binary).write(text.data(), std::streamsize(text.size()));
    std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sPAPERSIZE=" + std::string(c.otherPaper) +
                 " -sOutputFile='" + dir_.file("page.ppm") + "' '" + dir_.file("page.ps") + "' 2>/dev/null")
                    .c_str());
    const Raster rendered = ReadP6(dir_.file("page.ppm"));
    EXPECT_EQ(rendered.width, c.width);
    EXPECT_EQ(rendered.height, c.height);
  }
}

}  // namespace
