// The PostScript and EPS classes: their records, the page methods' answers
// and the gadgets each updates, the gadgets sending the user's changes, and
// saves placed as the page says, drawn by Ghostscript and measured by its
// bounding-box device. The page is the process's: each test starts from
// the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "class_test_support.h"
#include "codec_test_support.h"
#include "gadgets/qz_choice.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_text_entry.h"
#include "qzio/postscript_page.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "support/object_tree.h"

namespace {

using qztest::Buffer;
using qztest::RgbImage;

// Millimetres to inches: 25.4 mm gives 25.4 × 0.03937 ≈ 1.0 inch. The expected sizes and
// resolutions below are built from this factor, so they have to match the conversion the page code
// uses.
constexpr double kInchesPerMm = 0.03937;

// The methods pass floats as their raw bits in a QzWord. bits and asFloat convert both ways
// without changing the value.
QzWord bits(float value) { return Qz_FloatToULONG(value); }
float asFloat(QzWord word) { return Qz_ULONGToFloat(word); }

// The gadgets of an options group, found in tree order.
struct Panel {
  Qz_Object* paper = nullptr;
  Qz_Object* pageWidth = nullptr;
  Qz_Object* pageHeight = nullptr;
  Qz_Object* borders[4] = {};  // left, right, top, bottom
  Qz_Object* imageWidth = nullptr;
  Qz_Object* imageHeight = nullptr;
  Qz_Object* resolution = nullptr;
  Qz_Object* fit = nullptr;

  // Takes the gadgets in tree order. The nine measurement edits are the page width and height, the
  // four borders, the image width and height, and the resolution.
  explicit Panel(Qz_Object* group) {
    const std::vector<Qz_Object*> popUps = qztest::FindAllOf(group, "PopUpList");
    const std::vector<Qz_Object*> edits = qztest::FindAllOf(group, "MeasurementEdit");
    const std::vector<Qz_Object*> boxes = qztest::FindAllOf(group, "CheckBox");
    // Any other count of pop-ups, edits or boxes leaves every pointer null, so whole() is false
    // and the test's ASSERT stops before any gadget is used.
    if (popUps.size() != 1 || edits.size() != 9 || boxes.size() != 1) return;
    paper = popUps[0];
    pageWidth = edits[0], pageHeight = edits[1];
    // Copies edits 2 to 5 into borders, in the order left, right, top, bottom.
    std::copy(edits.begin() + 2, edits.begin() + 6, borders);
    imageWidth = edits[6], imageHeight = edits[7], resolution = edits[8];
    fit = boxes[0];
  }
  // Checks only fit because the constructor sets fit last, and sets it only after the counts check
  // passes.
  bool whole() const { return fit != nullptr; }
};

// Reads the field's value in its internal unit; the options test expects this to be millimetres
// for lengths. The value comes back as float bits and is converted here.
float valueOf(Qz_Object* edit) { return asFloat(Qz_DoMethod(edit, kMeasurementGetValue)); }

class PostScriptClasses : public qztest::FormatClassesTest {
 protected:
  // Each pair sets up one format class for the fixture and later cleans it up, one pair for PS and
  // one for EPS.
  PostScriptClasses()
      : FormatClassesTest({{Qz_InitPSQZIOClass, Qz_CleanupPSQZIOClass},
                           {Qz_InitEPSQZIOClass, Qz_CleanupEPSQZIOClass}}) {}
  void SetUp() override {
    FormatClassesTest::SetUp();
    // The page settings belong to the whole process, so they are reset here. Otherwise a test
    // would start from whatever the previous test left.
    qz::codec::postScriptPage().restoreDefaults();
  }
  void TearDown() override {
    // Objects made by this test are disposed before the base tear-down, which handles the classes
    // set up in the constructor.
    for (Qz_Object* o : made_) Qz_DisposeObject(o);
    qz::codec::postScriptPage().restoreDefaults();
    FormatClassesTest::TearDown();
  }
  Qz_Object* make(const char* className) {
    Qz_Object* o = Qz_CreateObject(className);
    if (o) made_.push_back(o);
    return o;
  }
  // The options group comes back as a QzWord and is cast to an object pointer.
  static Qz_Object* optionsOf(Qz_Object* format) {
    return reinterpret_cast<Qz_Object*>(Qz_DoMethod(format, kQzioGetSaveOptions));
  }
  std::string textOf(const std::string& path) {
    const std::vector<uint8_t> bytes = qztest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<Qz_Object*> made_;
};

TEST_F(PostScriptClasses, RecordsAnswersAndTheSaveList) {
  struct Case {
    const char* className;
    uint32_t classId;
    const char* extension;
  };
  // The class ids and file extensions each class must report. The other answers checked in the
  // loop are the same for both classes.
  const Case cases[] = {{"PSQZIO", 7003, "ps"}, {"EPSQZIO", 7004, "eps"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    Qz_Object* format = make(c.className);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->objectClass->classId, c.classId);
    EXPECT_EQ(Qz_DoMethod(format, kQzioGetCapabilities), 10u);
    EXPECT_EQ(Qz_DoMethod(format, kQzioGetFlags), 2u) << "opens its own file; no file-format bit";
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(format, kQzioGetExtension)), c.extension);
    QZIO_Header header{};
    EXPECT_EQ(Qz_DoMethod(format, kQzioIdentify, &header), 8u);
    EXPECT_EQ(Qz_DoMethod(format, kQzioLoad, &header), 7u);
  }
  // Both names must be among the formats offered for saving. The order of the list is not checked.
  const std::vector<std::string> offered = qzio::OfferedFormatNames(qzio::FormatUse::Saving);
  for (const char* name : {"PS", "EPS"})
    EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name << " offered for saving";
}

TEST_F(PostScriptClasses, TheOptionsGroupShowsThePage) {
  Qz_Object* format = make("EPSQZIO");
  ASSERT_NE(format, nullptr);
  Qz_Object* group = optionsOf(format);
  ASSERT_NE(group, nullptr);
  // A second request returns the same pointer, so the group is made once and kept.
  EXPECT_EQ(optionsOf(format), group) << "built once";
  std::vector<std::string> frames;
  // Only groups with a non-empty label count as frames; unlabelled grouping containers are
  // skipped.
  for (Qz_Object* g : qztest::FindAllOf(group, "Group"))
    if (auto* label = reinterpret_cast<const char*>(Qz_DoMethod(g, kRootGetLabel)); label && *label)
      frames.push_back(label);
  EXPECT_EQ(frames, (std::vector<std::string>{"Page Size", "Page Borders", "Image Size"}));
  const std::vector<std::string> labels = qztest::TextLabels(group);
  for (const char* label : {"Width: ", "Height: ", "Left: ", "Right: ", "Top: ", "Bottom: ", "Resolution: "})
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  const Panel panel(group);
  ASSERT_TRUE(panel.whole());
  // The labels as the pop-up holds them, including the padding around the custom-inches entry.
  // They are compared exactly.
  const char* entries[] = {"Letter", "Legal", "A4", "    Custom (inches)   ", "Custom (cm)"};
  EXPECT_EQ(Qz_DoMethod(panel.paper, kPopUpListGetIndex), 0u);
  // Each index from 0 to 4 is chosen through method 7013, then the pop-up's current entry is read
  // back. This ties each index to its paper.
  for (uint32_t i = 0; i < 5; ++i) {
    // Chosen through the object's method, which moves the pop-up.
    Qz_DoMethod(format, 7013, i);
    auto* entry = reinterpret_cast<Qz_Object*>(Qz_DoMethod(panel.paper, kPopUpListGetEntry));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(Qz_DoMethod(entry, kRootGetLabel)), entries[i]);
  }
  // Returns to Letter so the field checks below see the default page.
  Qz_DoMethod(format, 7013, 0u);
  const std::vector<std::string> boxLabels = qztest::TextLabels(panel.fit);
  EXPECT_NE(std::find(boxLabels.begin(), boxLabels.end(), "Fit to page"), boxLabels.end());
  // Fit to page starts switched on.
  EXPECT_EQ(Qz_DoMethod(panel.fit, kCheckBoxGetState), 1u);
  struct Field {
    const char* name;
    Qz_Object* edit;
    uint32_t unit;
    float value;
  };
  // The default Letter page is 8.5 in wide, which is 215.90044 mm with this file's factor. Its
  // height is 279.4 mm. Both are shown in unit 3, the unit the steps below pair with inches.
  // Borders are 10 mm and the resolution is 72.
  const Field fields[] = {{"page width", panel.pageWidth, 3, 215.90044f}, {"page height", panel.pageHeight, 3, 279.4f},
                          {"left", panel.borders[0], 2, 10},            {"bottom", panel.borders[3], 2, 10},
                          {"resolution", panel.resolution, 5, 72}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Qz_DoMethod(f.edit, kMeasurementGetUnit), f.unit);
    // Only the resolution keeps unit 5 internally. Every length field keeps unit 2.
    EXPECT_EQ(Qz_DoMethod(f.edit, kMeasurementGetInternalUnit), f.unit == 5 ? 5u : 2u) << "lengths kept in mm";
    EXPECT_NEAR(valueOf(f.edit), f.value, 0.01);
  }
}

// One object given a 200 x 100 picture, then each method in turn: its
// answer, the page it leaves and what the gadgets show.
TEST_F(PostScriptClasses, EachMethodAnswersAndUpdatesItsGadgets) {
  Buffer picture(QZIO_AllocBuffer(200, 100, 24, 0, kQzioFormatRGBPlanes));
  ASSERT_NE(picture, nullptr);
  Qz_Object* format = make("PSQZIO");
  ASSERT_NE(format, nullptr);
  const Panel panel(optionsOf(format));
  ASSERT_TRUE(panel.whole());
  // Method 7221 takes the picture pointer and answers with the same pointer, which is the first
  // step's expected answer.
  const QzWord pictureWord = reinterpret_cast<QzWord>(picture.get());
  struct Step {
    const char* name;
    uint32_t id;
    QzWord argument;
    QzWord answer;     // kFloatAnswer: a float near imageWidth / imageHeight as the id asks
    uint32_t paper;
    float pageWidth, pageHeight;
    uint32_t pageUnit;
    bool fit;
    double imageWidth, imageHeight, resolution;  // mm, mm, dpi
  };
  // A marker no method is expected to return. Steps marked with it check the answer as a float
  // size instead of comparing words.
  constexpr QzWord kFloatAnswer = 0xF1F1F1F1;
  const double k = kInchesPerMm;
  // Worked numbers for the steps below. Letter minus 10 mm on each side leaves 195.90044 mm
  // across; a 2:1 picture is then 97.95 mm high, well within 259.4 mm, so the width limits. The
  // resolution is 200 pixels / (195.90044 × 0.03937) ≈ 25.9 dpi. A4 leaves 190 × 95 mm. Typing 50
  // dpi makes the picture 200 / (50 × 0.03937) ≈ 101.6 mm wide. A width of 100 mm gives about 50.8
  // dpi. Refused values leave every field as it was.
  const Step steps[] = {
      {"7221 places the picture: the width limits", 7221, pictureWord, pictureWord, 0, 215.90044f, 279.4f, 3, true,
       195.90044, 97.95022, 200 / (195.90044 * k)},
      {"7013 A4 in cm, fitted again", 7013, 2, 0, 2, 210, 297, 1, true, 190, 95, 200 / (190 * k)},
      {"7013 Legal in inches", 7013, 1, 0, 1, 215.90044f, 355.6f, 3, true, 195.90044, 97.95022, 200 / (195.90044 * k)},
      {"7033 a width typed in inches: custom inches", 7033, bits(100), 0, 3, 100, 355.6f, 3, true, 80, 40,
       200 / (80 * k)},
      {"7013 custom cm changes the unit only", 7013, 4, 0, 4, 100, 355.6f, 1, true, 80, 40, 200 / (80 * k)},
      {"7053 a height typed in cm: custom cm", 7053, bits(300), 0, 4, 100, 300, 1, true, 80, 40, 200 / (80 * k)},
      {"7073 a resolution clears fit and rescales", 7073, bits(50), 0, 4, 100, 300, 1, false, 200 / (50 * k),
       100 / (50 * k), 50},
      {"7133 a width sets the resolution", 7133, bits(100), kFloatAnswer, 4, 100, 300, 1, false, 100, 50,
       200 / (100 * k)},
      {"7153 a height sets the resolution", 7153, bits(25), kFloatAnswer, 4, 100, 300, 1, false, 50, 25,
       100 / (25 * k)},
      {"7113 fit on fits again", 7113, 1, 1, 4, 100, 300, 1, true, 80, 40, 200 / (80 * k)},
      {"7123 the fit flag", 7123, 0, 1, 4, 100, 300, 1, true, 80, 40, 200 / (80 * k)},
      {"7143 the width", 7143, 0, kFloatAnswer, 4, 100, 300, 1, true, 80, 40, 200 / (80 * k)},
      {"7163 the height", 7163, 0, kFloatAnswer, 4, 100, 300, 1, true, 80, 40, 200 / (80 * k)},
      {"7073 a resolution of 0 is refused", 7073, bits(0), 0, 4, 100, 300, 1, true, 80, 40, 200 / (80 * k)},
      {"7033 a negative width is refused", 7033, bits(-5), 0, 4, 100, 300, 1, true, 80, 40, 200 / (80 * k)},
      {"7113 fit off", 7113, 0, 0, 4, 100, 300, 1, false, 80, 40, 200 / (80 * k)},
      {"7103 does nothing with fit off", 7103, 0, 0, 4, 100, 300, 1, false, 80, 40, 200 / (80 * k)},
      {"7173 encapsulated", 7173, 1, 0, 4, 100, 300, 1, false, 80, 40, 200 / (80 * k)},
  };
  // The steps share one object and one page, so each row expects what all earlier steps have left.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const QzWord answer = Qz_DoMethod(format, s.id, s.argument);
    if (s.answer == kFloatAnswer) {
      // Methods 7153 and 7163 deal with the height and answer the image height. Every other float
      // answer is the width.
      const bool high = s.id == 7153 || s.id == 7163;
      EXPECT_NEAR(asFloat(answer), high ? s.imageHeight : s.imageWidth, 1e-3);
    } else {
      EXPECT_EQ(answer, s.answer);
    }
    // The page is read back through the getter methods, then through the gadgets, so both must
    // agree after each step.
    EXPECT_EQ(Qz_DoMethod(format, 7123), s.fit ? 1u : 0u);
    EXPECT_NEAR(asFloat(Qz_DoMethod(format, 7143)), s.imageWidth, 1e-3);
    EXPECT_NEAR(asFloat(Qz_DoMethod(format, 7163)), s.imageHeight, 1e-3);
    // The gadgets: the pop-up's entry, the page in its unit, the box; mm
    // fields show whole millimetres, inches and cm three decimals.
    EXPECT_EQ(Qz_DoMethod(panel.paper, kPopUpListGetIndex), s.paper);
    EXPECT_EQ(Qz_DoMethod(panel.pageWidth, kMeasurementGetUnit), s.pageUnit);
    EXPECT_EQ(Qz_DoMethod(panel.pageHeight, kMeasurementGetUnit), s.pageUnit);
    EXPECT_NEAR(valueOf(panel.pageWidth), s.pageWidth, 0.03);
    EXPECT_NEAR(valueOf(panel.pageHeight), s.pageHeight, 0.03);
    EXPECT_EQ(Qz_DoMethod(panel.fit, kCheckBoxGetState), s.fit ? 1u : 0u);
    // The tolerance of half a millimetre allows for mm fields showing whole millimetres.
    EXPECT_NEAR(valueOf(panel.imageWidth), s.imageWidth, 0.5);
    EXPECT_NEAR(valueOf(panel.imageHeight), s.imageHeight, 0.5);
    EXPECT_NEAR(valueOf(panel.resolution), s.resolution, 1e-3);
  }
  // A stored resolution of 0 counts as 1 when a new one is typed.
  qz::codec::postScriptPage().resolution = 0;
  // The image size scales by the old resolution over the new one. A stored 0 is taken as 1, so 80
  // × 1/2 = 40 mm wide and 40 × 1/2 = 20 mm high.
  Qz_DoMethod(format, 7073, bits(2));
  EXPECT_NEAR(asFloat(Qz_DoMethod(format, 7143)), 40, 1e-3);
  EXPECT_NEAR(asFloat(Qz_DoMethod(format, 7163)), 20, 1e-3);
}

// What the user does to the gadgets reaches the page through the methods;
// the object's own writes to its gadgets do not come back as the user's.
TEST_F(PostScriptClasses, TheGadgetsSendTheUsersChanges) {
  // A 1:3 picture, tall enough that the page height limits the fit.
  Buffer picture(QZIO_AllocBuffer(100, 300, 24, 0, kQzioFormatRGBPlanes));
  ASSERT_NE(picture, nullptr);
  Qz_Object* format = make("EPSQZIO");
  ASSERT_NE(format, nullptr);
  const Panel panel(optionsOf(format));
  ASSERT_TRUE(panel.whole());
  // The picture must be set before the gadgets are used, since fitting needs its size.
  Qz_DoMethod(format, kQzioSetSaveBuffer, picture.get());
  qz::codec::PostScriptPage& page = qz::codec::postScriptPage();

  // Choosing A4 through the gadget makes the object write A4's width into the width field. That
  // write must not count as a typed width, which would switch the paper to custom (see the check
  // at 279).
  Qz_DoMethod(panel.paper, kPopUpListSetIndex, 2u);
  EXPECT_EQ(page.paper.load(), 2u);
  EXPECT_EQ(Qz_DoMethod(panel.paper, kPopUpListGetIndex), 2u) << "writing A4's size did not make it custom";
  EXPECT_FLOAT_EQ(page.pageWidth.load(), 210);
  // A tall picture on A4 within 10 mm: the height limits.
  EXPECT_NEAR(page.imageHeight.load(), 277, 1e-3);
  // A4 inside 10 mm borders leaves 190 × 277 mm. A picture 3 times taller than wide is therefore
  // 277 high and 277 / 3 ≈ 92.3 mm wide.
  EXPECT_NEAR(page.imageWidth.load(), 277.0 / 3, 1e-3);

  // Setting the field value is the same as the user typing it.
  for (uint32_t b = 0; b < 4; ++b) Qz_DoMethod(panel.borders[b], kMeasurementSetValue, bits(20));
  for (uint32_t b = 0; b < 4; ++b) EXPECT_FLOAT_EQ(page.borders[b].load(), 20);
  // With 20 mm borders the usable height is 297 − 40 = 257 mm.
  EXPECT_NEAR(page.imageHeight.load(), 257, 1e-3) << "each border fits again";

  Qz_DoMethod(panel.resolution, kMeasurementSetValue, bits(150));
  EXPECT_FALSE(page.fit.load()) << "a typed resolution clears Fit to page";
  EXPECT_EQ(Qz_DoMethod(panel.fit, kCheckBoxGetState), 0u);
  // At 150 dpi, 100 pixels take 100 / (150 × 0.03937) ≈ 16.9 mm.
  EXPECT_NEAR(page.imageWidth.load(), 100 / (150 * kInchesPerMm), 1e-3);

  // Borders are kept with fitting off, and an impossible one is refused.
  Qz_DoMethod(panel.borders[0], kMeasurementSetValue, bits(25));
  EXPECT_FLOAT_EQ(page.borders[0].load(), 25);
  // A negative border is refused, and the page keeps 25.
  Qz_DoMethod(panel.borders[0], kMeasurementSetValue, bits(-1));
  EXPECT_FLOAT_EQ(page.borders[0].load(), 25);
  EXPECT_NEAR(valueOf(panel.borders[0]), 25, 0.5) << "the field shows the border that holds";

  // Ticking the box switches fitting back on for the rest of the test.
  Qz_DoMethod(panel.fit, kCheckBoxSetState, 1u);
  EXPECT_TRUE(page.fit.load());
  // A width typed while the paper is A4, which the steps show in cm, moves the paper to the custom
  // cm entry, index 4.
  Qz_DoMethod(panel.pageWidth, kMeasurementSetValue, bits(150));
  EXPECT_EQ(page.paper.load(), 4u) << "a width typed in cm makes the paper custom in cm";
  EXPECT_FLOAT_EQ(page.pageWidth.load(), 150);
  // A border or a paper that leaves no room inside the borders is refused,
  // and the field shows what holds: a save cannot fail on it later.
  const float before = page.imageWidth;
  // On a 150 mm page with a 25 mm left border, a 130 mm right border leaves no width, so it is
  // refused.
  Qz_DoMethod(panel.borders[1], kMeasurementSetValue, bits(130));
  EXPECT_FLOAT_EQ(page.borders[1].load(), 20);
  EXPECT_NEAR(valueOf(panel.borders[1]), 20, 0.5);
  // A 40 mm page is narrower than the 25 + 20 mm of side borders, so it is refused and the picture
  // size stays as it was.
  Qz_DoMethod(format, 7033, bits(40));
  EXPECT_FLOAT_EQ(page.pageWidth.load(), 150);
  EXPECT_NEAR(valueOf(panel.pageWidth), 150, 0.01);
  EXPECT_FLOAT_EQ(page.imageWidth.load(), before);

  // A new object of either class starts on the page as it was left.
  Qz_Object* next = make("PSQZIO");
  ASSERT_NE(next, nullptr);
  const Panel shown(optionsOf(next));
  ASSERT_TRUE(shown.whole());
  EXPECT_EQ(Qz_DoMethod(shown.paper, kPopUpListGetIndex), 4u);
  EXPECT_EQ(Qz_DoMethod(shown.pageWidth, kMeasurementGetUnit), 1u);
  EXPECT_NEAR(valueOf(shown.pageWidth), 150, 0.01);
  EXPECT_NEAR(valueOf(shown.borders[1]), 20, 0.5);
  EXPECT_EQ(Qz_DoMethod(shown.fit, kCheckBoxGetState), 1u);
}

// A4 with 20 mm borders at a fixed 50 dpi: a 100 x 50 picture is 2 x 1
// inches, 144 x 72 points, its lower left corner at the borders, 57 points
// (20 mm as 20 x 0.03937 x 72, rounded) from the paper's left and bottom.
class PostScriptOnPaper : public PostScriptClasses {
 protected:
  void SetUp() override {
    PostScriptClasses::SetUp();
    // An empty path means Ghostscript was not found, and the test is skipped instead of failing.
    gs_ = qztest::toolPath("gs");
    if (gs_.empty()) GTEST_SKIP() << "Ghostscript missing";
    // Top half red, bottom half green, so a page turned upside down shows.
    RgbImage image(100, 50);
    for (uint32_t y = 0; y < 50; ++y)
      for (uint32_t x = 0; x < 100; ++x) {
        uint8_t* p = image.at(x, y);
        // Rows 0 to 24 are red and rows 25 to 49 green.
        p[0] = y < 25 ? 255 : 0, p[1] = y < 25 ? 0 : 255, p[2] = 0;
      }
    picture_ = qztest::rgbBufferOf(image);
    ASSERT_NE(picture_, nullptr);
  }
  // Set through the gadgets of one object, as a user sets them.
  void setUpPage(Qz_Object* format) {
    // The EPS test also saves a second time without an object. That works because these settings
    // go into the shared page, not into the object.
    const Panel panel(optionsOf(format));
    ASSERT_TRUE(panel.whole());
    Qz_DoMethod(format, kQzioSetSaveBuffer, picture_.get());
    Qz_DoMethod(panel.paper, kPopUpListSetIndex, 2u);
    for (Qz_Object* border : panel.borders) Qz_DoMethod(border, kMeasurementSetValue, bits(20));
    // A typed resolution turns off fitting, so the picture is exactly 100 / 50 = 2 inches wide at
    // any paper size.
    Qz_DoMethod(panel.resolution, kMeasurementSetValue, bits(50));
  }
  uint32_t saveWith(Qz_Object* format, const std::string& path, const char* name) {
    QZIO_Header header{};
    header.buffer = picture_.get();
    header.fileName = path.c_str();
    uint32_t flags = kQzioQuiet;
    // QZIO_SaveBufferA takes the flags by pointer, and kQzioQuiet is passed with them.
    return QZIO_SaveBufferA(&header, path.c_str(), name, format, &flags);
  }
  std::string gs_;
  Buffer picture_;
};

// 20 mm × 0.03937 × 72 ≈ 56.7, rounded to 57 points. The picture is 2 × 72 = 144 points wide and 1
// × 72 = 72 high.
constexpr int kLeft = 57, kBottom = 57, kWidth = 144, kHeight = 72;
constexpr int kA4Width = 595, kA4Height = 842;  // points

TEST_F(PostScriptOnPaper, GhostscriptDrawsThePictureWhereThePageSays) {
  Qz_Object* format = make("PSQZIO");
  ASSERT_NE(format, nullptr);
  setUpPage(format);
  const std::string path = dir_.file("a4.ps"), drawn = dir_.file("a4.ppm");
  ASSERT_EQ(saveWith(format, path, "PS"), kQzioSuccess);
  // The header must state the box before drawing: 57 + 144 = 201 and 57 + 72 = 129.
  EXPECT_NE(textOf(path).find("%%BoundingBox: 57 57 201 129\n"), std::string::npos);
  // At -r72 one pixel is one point. FIXEDMEDIA keeps the output at A4's 595 × 842 whatever the
  // file asks for.
  ASSERT_TRUE(qztest::run(gs_ + " -q -dSAFER -dBATCH -dNOPAUSE -r72 -sPAPERSIZE=a4 -dFIXEDMEDIA -sDEVICE=ppmraw " +
                          "-sOutputFile='" + drawn + "' '" + path + "'"));
  RgbImage page;
  ASSERT_TRUE(qztest::readPnm(drawn, page));
  ASSERT_EQ(page.width, uint32_t(kA4Width));
  ASSERT_EQ(page.height, uint32_t(kA4Height));
  // The marked pixels' box, rows counted from the top.
  int x0 = kA4Width, y0 = kA4Height, x1 = -1, y1 = -1;
  // Finds the smallest box around every pixel that is not near white. If the picture were not
  // drawn at all, x1 would stay at −1 and the checks would fail.
  for (uint32_t y = 0; y < page.height; ++y)
    for (uint32_t x = 0; x < page.width; ++x) {
      const uint8_t* p = page.at(x, y);
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) continue;
      x0 = std::min(x0, int(x)), x1 = std::max(x1, int(x));
      y0 = std::min(y0, int(y)), y1 = std::max(y1, int(y));
    }
  EXPECT_NEAR(x0, kLeft, 1);
  EXPECT_NEAR(x1 + 1, kLeft + kWidth, 1);
  // PostScript counts up from the bottom while rows count down from the top. The picture's top row
  // is 842 − 57 − 72 = 713, and its last row ends at 842 − 57 = 785.
  EXPECT_NEAR(y0, kA4Height - kBottom - kHeight, 1);
  EXPECT_NEAR(y1 + 1, kA4Height - kBottom, 1);
  // Samples 54 points above the picture's bottom edge, in its upper half, and 18 points above it,
  // in its lower half. A flipped picture would swap red and green.
  const uint8_t* top = page.at(kLeft + kWidth / 2, kA4Height - kBottom - kHeight * 3 / 4);
  const uint8_t* bottom = page.at(kLeft + kWidth / 2, kA4Height - kBottom - kHeight / 4);
  EXPECT_GT(top[0], 200) << "the top half is red";
  EXPECT_LT(top[1], 50);
  EXPECT_GT(bottom[1], 200) << "the bottom half is green";
  EXPECT_LT(bottom[0], 50);
}

// The EPS names the box Ghostscript's bounding-box device measures; a
// later save by name, with an object of its own, is placed the same.
TEST_F(PostScriptOnPaper, EpsBoundingBoxIsWhatIsDrawnAndHoldsForLaterSaves) {
  Qz_Object* format = make("EPSQZIO");
  ASSERT_NE(format, nullptr);
  setUpPage(format);
  const std::string first = dir_.file("first.eps"), later = dir_.file("later.eps");
  ASSERT_EQ(saveWith(format, first, "EPS"), kQzioSuccess);
  // No object is passed, so the save goes by the name "EPS" and relies only on the shared page for
  // placement.
  ASSERT_EQ(saveWith(nullptr, later, "EPS"), kQzioSuccess);
  for (const std::string& path : {first, later}) {
    SCOPED_TRACE(path);
    const std::string text = textOf(path);
    // rfind starting at position 0 returns 0 only when the text begins with the EPS header line.
    EXPECT_EQ(text.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    EXPECT_NE(text.find("%%BoundingBox: 57 57 201 129\n"), std::string::npos);
    const std::string measured = dir_.file("measured.txt");
    // The bbox device reports on stderr, which is sent into the file parsed below.
    ASSERT_TRUE(qztest::run(gs_ + " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + path + "' 2> '" + measured + "'"));
    int box[4] = {};
    const std::string said = textOf(measured);
    // In the format string each %% matches one literal %, so "%%%%" matches the "%%" that starts
    // the line.
    ASSERT_EQ(std::sscanf(said.c_str(), "%%%%BoundingBox: %d %d %d %d", &box[0], &box[1], &box[2], &box[3]), 4)
        << said;
    // Each side may be off by one point from the box the saved file states.
    EXPECT_NEAR(box[0], kLeft, 1);
    EXPECT_NEAR(box[1], kBottom, 1);
    EXPECT_NEAR(box[2], kLeft + kWidth, 1);
    EXPECT_NEAR(box[3], kBottom + kHeight, 1);
  }
}

}  // namespace
