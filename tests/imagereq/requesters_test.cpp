// The requesters as a user answers them on the headless host: a new image
// from typed values, a refused size, a rotation undone byte for byte, the
// snap grid, and space added around the image.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "actions/qz_actions.h"
#include "app/class_registration.h"
#include "app/update_check.h"
#include "gadgets/measurement_units.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_window.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "image/image_shell.h"
#include "image/qz_scaling.h"
#include "objects/catalogue.h"
#include "objects/message_box.h"
#include "platform/memory_budget.h"
#include "platform/windows.h"
#include "support/requester_driver.h"
#include "requesters/qz_requesters.h"

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitNewImageReqClass(Qz_GlobalData*);
QZ_EXPORT void Qz_CleanupNewImageReqClass(void);
QZ_EXTERN_C_END

namespace qztest {
namespace {

class RequestersEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(Qz_InitImageBase(), nullptr);
    ASSERT_EQ(Qz_InitImageClass(Qz_GetGlobalData()), 1u);
    ASSERT_GT(qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Actions), Qz_GetGlobalData()), 0u);
    ASSERT_EQ(Qz_InitNewImageReqClass(Qz_GetGlobalData()), 1u);
    Qz__LoadCatalog("Data/Lingua/Quillantrix", "");  // the titles the tests look for
  }
  void TearDown() override {
    Qz__FreeCatalog();
    Qz_CleanupNewImageReqClass();
    qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Actions));
    Qz_CleanupImageClass();
    Qz_CleanupImageBase();
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new RequestersEnvironment);

QzWord Float(float v) { return Qz_FloatToULONG(v); }

std::vector<uint8_t> Bytes(const Qz_Image* image) {
  std::vector<uint8_t> out;
  for (Qz_Plane p : {image->r, image->g, image->b})
    for (int32_t y = 0; y < image->height; ++y) out.insert(out.end(), p[y], p[y] + image->width);
  return out;
}

int32_t DocumentCount() {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  int32_t n = 0;
  for (Qz_Image* i = first_image(base); i; i = next_image(i)) ++n;
  ReleaseSemaphore(&base->semaphore);
  return n;
}

// The active image, read under the lock its writers hold: the new view's
// window thread makes it active again when the window is activated.
Qz_Image* ActiveImage() {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  Qz_Image* active = base->activeImage;
  ReleaseSemaphore(&base->semaphore);
  return active;
}

class RequestersTest : public ::testing::Test {
 protected:
  void SetUp() override { qz::msgbox::resetScript(); }
  void TearDown() override {
    if (image_) Qz_DisposeObject(&image_->object);
    qz::msgbox::resetScript();
  }
  // A 24-bit document of a small pattern, without a view.
  Qz_Image* Pattern(int32_t w, int32_t h) {
    image_ = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
    if (!image_ || !Qz_AllocImage(image_, w, h, 24, kQzAllocNoThread, nullptr)) return nullptr;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        image_->r[y][x] = uint8_t(x * 20);
        image_->g[y][x] = uint8_t(y * 20);
        image_->b[y][x] = uint8_t(x + y);
      }
    Qz_CopyImageToUndoData(image_, 0, 0, w - 1, h - 1, 0, 0);
    return image_;
  }
  UiHarness ui_;
  Qz_Image* image_ = nullptr;
};

TEST_F(RequestersTest, NewImageMakesTheTypedDocumentWhiteWithItsResolution) {
  Qz_Object* request = Qz_CreateObject("NewImageReq", kNewImageSetWidth, Float(10), kNewImageSetHeight, Float(8),
                                       kNewImageSetResolution, Float(150));
  ASSERT_NE(request, nullptr);
  auto made = InBackground([&] { return Qz_DoNewImageReq(request); });
  Qz_Object* window = WaitForWindow(ui_, "New Image");
  ASSERT_NE(window, nullptr);
  Answer(ui_, window, Reply::Ok);
  image_ = made.get();
  Qz_DisposeObject(request);
  ASSERT_NE(image_, nullptr);
  EXPECT_EQ(image_->width, 10);
  EXPECT_EQ(image_->height, 8);
  EXPECT_EQ(image_->depth, 24);
  EXPECT_FLOAT_EQ(image_->resolution, 150.0f);
  for (Qz_Plane p : {image_->r, image_->g, image_->b, image_->undoR, image_->undoG, image_->undoB})
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 10; ++x) ASSERT_EQ(p[y][x], 255) << x << "," << y;
  ASSERT_NE(first_layer(image_), nullptr);
  EXPECT_EQ(first_layer(image_)->type, kQzPaintLayer);
  EXPECT_EQ(ActiveImage(), image_);
  EXPECT_NE(Qz_CurrentViewOf(image_), nullptr);
}

TEST_F(RequestersTest, NewImageWindowIsWideEnoughForEveryField) {
  Qz_Object* request = Qz_CreateObject("NewImageReq");
  ASSERT_NE(request, nullptr);
  auto shown = InBackground([&] { return Qz_ShowNewImageReq(request); });
  Qz_Object* window = WaitForWindow(ui_, "New Image");
  ASSERT_NE(window, nullptr);
  const Window* w = ui_.platformWindow(window);
  ASSERT_NE(w, nullptr);
  const int innerRight = w->Width - w->BorderRight;
  for (const char* cls : {"StringEdit", "PopUp", "PopUpList", "Button"}) {
    const std::vector<Qz_Object*> found = FindAllOf(window, cls);
    EXPECT_FALSE(found.empty()) << cls;
    for (Qz_Object* gadget : found) {
      const Qz_LayoutBox b = UiHarness::box(gadget);
      EXPECT_LE(b.left + b.width, innerRight) << cls << " runs past the window's edge";
      EXPECT_GE(b.width, b.minWidth) << cls << " is squeezed below its minimum";
    }
  }
  Answer(ui_, window, Reply::Cancel);
  EXPECT_EQ(shown.get(), nullptr);
  Qz_DisposeObject(request);
}

// Sets the window hooks as start-up does, so a field reads its editor back
// when the editor loses the typing, and takes them away again.
struct FieldsReadTheirEditorBack {
  FieldsReadTheirEditorBack() {
    QzWindowHooks hooks{};
    hooks.editLostFocus = Qz_StringEditFocusLost;
    Qz_SetWindowHooks(&hooks);
  }
  ~FieldsReadTheirEditorBack() {
    const QzWindowHooks none{};
    Qz_SetWindowHooks(&none);
  }
  FieldsReadTheirEditorBack(const FieldsReadTheirEditorBack&) = delete;
  FieldsReadTheirEditorBack& operator=(const FieldsReadTheirEditorBack&) = delete;
};

// The memory line follows the width as it is typed, before the field is
// left; Tab then moves the typing on to the height, its text selected, and
// Return there presses Ok with what was typed.
TEST_F(RequestersTest, NewImageMemoryFollowsTheTypingAndTabMovesOn) {
  Qz_Object* request = Qz_CreateObject("NewImageReq", kNewImageSetWidth, Float(640), kNewImageSetHeight, Float(480));
  ASSERT_NE(request, nullptr);
  auto shown = InBackground([&] { return Qz_ShowNewImageReq(request); });
  Qz_Object* window = WaitForWindow(ui_, "New Image");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ui_.settle(window));
  const FieldsReadTheirEditorBack fieldHooks;
  auto memoryLine = [&] {
    for (Qz_Object* t : FindAllOf(window, "Text"))
      if (const auto* label = reinterpret_cast<const char*>(Qz_DoMethod(t, kRootGetLabel));
          label && std::string(label).find("Memory") != std::string::npos)
        return std::string(label);
    return std::string();
  };
  const std::string before = memoryLine();
  ASSERT_FALSE(before.empty());
  const auto fields = FindAllOf(window, "StringEdit");
  ASSERT_FALSE(fields.empty());
  const Qz_LayoutBox b = UiHarness::box(fields[0]);  // the width
  ui_.click(window, b.left + b.width / 2, b.top + b.height / 2);
  ASSERT_TRUE(ui_.settle(window));
  qz::headless::keyDown(qz::host::kVkControl);
  qz::headless::typeKey('A');
  qz::headless::keyUp(qz::host::kVkControl);
  qz::headless::typeText("6400");
  ASSERT_TRUE(ui_.settle(window));
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetWidth), 6400u);
  EXPECT_NE(memoryLine(), before) << "the line waits for the field to be left";
  qz::headless::typeKey(qz::host::kVkTab, 9);
  ASSERT_TRUE(ui_.settle(window));
  qz::headless::typeText("50");
  ASSERT_TRUE(ui_.settle(window));
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetHeight), 50u) << "Tab left the typing in the width";
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetWidth), 6400u);
  // Return in the field is Ok's, with what was typed.
  qz::headless::typeKey(qz::host::kVkReturn, 13);
  EXPECT_EQ(shown.get(), request);
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetHeight), 50u);
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetWidth), 6400u);
  Qz_DisposeObject(request);
}

// The labels stand in one column and the fields in the next, none over
// another; Grey and Colour are buttons, each press choosing the other, and
// the picture made is of the depth shown.
TEST_F(RequestersTest, NewImageLabelsLineUpAndTheDepthsCanBeChosen) {
  Qz_Object* request = Qz_CreateObject("NewImageReq", kNewImageSetWidth, Float(12), kNewImageSetHeight, Float(9));
  ASSERT_NE(request, nullptr);
  auto made = InBackground([&] { return Qz_DoNewImageReq(request); });
  Qz_Object* window = WaitForWindow(ui_, "New Image");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ui_.settle(window));
  auto shown = [](Qz_Object* o) {  // neither it nor a container above it hidden (a page not shown)
    for (; o; o = UiHarness::box(o).parent)
      if (Qz_DoMethod(o, kRootHideCount) != 0) return false;
    return true;
  };
  std::vector<Qz_LayoutBox> texts;
  for (Qz_Object* t : FindAllOf(window, "Text"))
    if (shown(t)) texts.push_back(UiHarness::box(t));
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const Qz_LayoutBox &a = texts[i], &b = texts[j];
      const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left || a.top + a.height <= b.top ||
                         b.top + b.height <= a.top;
      EXPECT_TRUE(apart) << "two texts overlap at " << a.left << "," << a.top << " and " << b.left << "," << b.top;
    }
  const std::vector<Qz_Object*> fields = FindAllOf(window, "MeasurementEdit");
  ASSERT_EQ(fields.size(), 3u);
  auto* imageDepth = reinterpret_cast<Qz_Object*>(Qz_DoMethod(window, kRootFindByName, "ImageDepth"));
  auto* layerDepth = reinterpret_cast<Qz_Object*>(Qz_DoMethod(window, kRootFindByName, "LayerDepth"));
  ASSERT_NE(imageDepth, nullptr);
  ASSERT_NE(layerDepth, nullptr);
  for (Qz_Object* field : {fields[1], fields[2], imageDepth, layerDepth})
    EXPECT_EQ(UiHarness::box(field).left, UiHarness::box(fields[0]).left) << "a field out of the column";
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetDepth), 24u);
  for (Qz_Object* depth : {imageDepth, layerDepth}) {
    const Qz_LayoutBox b = UiHarness::box(depth);
    ui_.click(window, b.left + b.width / 2, b.top + b.height / 2);
    ASSERT_TRUE(ui_.settle(window));
  }
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetDepth), 8u);
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetLayerDepth), 8u);
  const Qz_LayoutBox b = UiHarness::box(imageDepth);
  ui_.click(window, b.left + b.width / 2, b.top + b.height / 2);  // and back to colour
  ASSERT_TRUE(ui_.settle(window));
  EXPECT_EQ(Qz_DoMethod(request, kNewImageGetDepth), 24u);
  ui_.click(window, b.left + b.width / 2, b.top + b.height / 2);
  ASSERT_TRUE(ui_.settle(window));
  Answer(ui_, window, Reply::Ok);
  image_ = made.get();
  Qz_DisposeObject(request);
  ASSERT_NE(image_, nullptr);
  EXPECT_EQ(image_->depth, 8);
  ASSERT_NE(first_layer(image_), nullptr);
}

TEST_F(RequestersTest, TheUnitChooserShowsTheUnitTheFieldsAreIn) {
  Qz_Object* request = Qz_CreateObject("NewImageReq");
  ASSERT_NE(request, nullptr);
  auto shown = InBackground([&] { return Qz_ShowNewImageReq(request); });
  Qz_Object* window = WaitForWindow(ui_, "New Image");
  ASSERT_NE(window, nullptr);
  const std::vector<Qz_Object*> choosers = FindAllOf(window, "MeasurementUnitsPrefs");
  ASSERT_EQ(choosers.size(), 1u);
  const std::vector<Qz_Object*> lists = FindAllOf(choosers[0], "PopUpList");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(Qz_DoMethod(lists[0], kPopUpListGetIndex) + 1, uint32_t(qz::measure::kPixels)) << "the list shows Pixels";
  const std::vector<Qz_Object*> fields = FindAllOf(window, "MeasurementEdit");
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(Qz_DoMethod(fields[0], kMeasurementGetUnit), uint32_t(qz::measure::kPixels));
  Answer(ui_, window, Reply::Cancel);
  EXPECT_EQ(shown.get(), nullptr);
  Qz_DisposeObject(request);
}

// A size of nothing, or wider than a layer can be (its first layer could not
// be made, leaving a picture nothing can be painted on), is refused with a
// box and the requester shown again as it was.
TEST_F(RequestersTest, ASizeOfNothingIsRefusedAndTheRequesterShownAgain) {
  struct Case {
    const char* name;
    float width, height;
  } const cases[] = {{"nothing wide", 0, 480}, {"wider than a layer", 40000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qz::msgbox::resetScript();
    const int32_t before = DocumentCount();
    Qz_Object* request =
        Qz_CreateObject("NewImageReq", kNewImageSetWidth, Float(c.width), kNewImageSetHeight, Float(c.height));
    ASSERT_NE(request, nullptr);
    qz::msgbox::scriptAnswer(qz::msgbox::Answer::Ok);
    auto made = InBackground([&] { return Qz_DoNewImageReq(request); });
    Qz_Object* window = WaitForWindow(ui_, "New Image");
    ASSERT_NE(window, nullptr);
    Answer(ui_, window, Reply::Ok);
    // Shown again after the message, as it was; cancelled this time.
    for (int i = 0; i < 500 && qz::msgbox::shownBoxes().empty(); ++i) Delay(1);
    Qz_Object* again = WaitForWindow(ui_, "New Image");
    ASSERT_NE(again, nullptr);
    Answer(ui_, again, Reply::Cancel);
    Qz_Image* image = made.get();
    EXPECT_EQ(image, nullptr);
    if (image) Qz_DisposeObject(&image->object);
    Qz_DisposeObject(request);
    const auto boxes = qz::msgbox::shownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("32767"), std::string::npos);
    EXPECT_EQ(DocumentCount(), before);
  }
}

TEST_F(RequestersTest, ARotationByThirtyDegreesIsOneStepThatUndoesExactly) {
  Qz_Image* image = Pattern(12, 7);
  ASSERT_NE(image, nullptr);
  const auto before = Bytes(image);
  int32_t width = 1, height = 1, angle = 0;
  uint32_t flags = 0;
  auto done = InBackground([&] {
    return Qz_DoTransformRequestor(image, &width, &height, nullptr, nullptr, &angle, nullptr, nullptr, &flags);
  });
  Qz_Object* window = WaitForWindow(ui_, "Rotate");
  ASSERT_NE(window, nullptr);
  const auto dials = FindAllOf(window, "Angle");
  ASSERT_EQ(dials.size(), 1u);
  ui_.post(window, dials[0], kAngleSet, 30);
  Answer(ui_, window, Reply::Ok);
  EXPECT_EQ(done.get(), 1u);
  EXPECT_EQ(angle, -30);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(flags, 2u) << "smooth edges off, all layers off";
  EXPECT_GT(image->width, 12);
  EXPECT_GT(image->height, 7);
  ASSERT_EQ(Qz_UndoImageAction(image), 1u);
  EXPECT_EQ(image->width, 12);
  EXPECT_EQ(image->height, 7);
  EXPECT_EQ(Bytes(image), before);
}

TEST_F(RequestersTest, SnapGridSidesAreStoredAndAtLeastOne) {
  auto done = InBackground([] { return Qz_ShowSnapToGridReq(); });
  Qz_Object* window = WaitForWindow(ui_, "Snap to Grid");
  ASSERT_NE(window, nullptr);
  const auto fields = FindAllOf(window, "MeasurementEdit");
  ASSERT_EQ(fields.size(), 4u);
  const float typed[4] = {0.0f, 16.0f, 3.0f, -2.0f};
  for (size_t i = 0; i < 4; ++i) ui_.post(window, fields[i], kMeasurementSetValue, Float(typed[i]));
  Answer(ui_, window, Reply::Ok);
  EXPECT_EQ(done.get(), 1u);
  const Qz_ImageBase* base = Qz_GetImageBase();
  EXPECT_EQ(base->gridWidth.load(), 1);
  EXPECT_EQ(base->gridHeight.load(), 16);
  EXPECT_EQ(base->gridX.load(), 3);
  EXPECT_EQ(base->gridY.load(), -2);
}

TEST_F(RequestersTest, ScalingKeepsTheProportionsAndIsOneUndoableStep) {
  Qz_Image* image = Pattern(10, 5);
  ASSERT_NE(image, nullptr);
  const auto before = Bytes(image);
  int32_t width = 10, height = 5;
  uint32_t flags = 2;  // in proportion
  auto done = InBackground([&] { return Qz_DoScaleRequestor(image, &width, &height, &flags); });
  Qz_Object* window = WaitForWindow(ui_, "Scale");
  ASSERT_NE(window, nullptr);
  const auto fields = FindAllOf(window, "StringEdit");
  ASSERT_EQ(fields.size(), 2u);
  ui_.post(window, fields[0], kStringEditSetNumber, 30u);
  ASSERT_TRUE(ui_.settle(window));
  EXPECT_EQ(Qz_DoMethod(fields[1], kStringEditGetNumber), 15u) << "the height follows";
  Answer(ui_, window, Reply::Ok);
  EXPECT_EQ(done.get(), 1u);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 15);
  EXPECT_EQ(image->width, 30);
  EXPECT_EQ(image->height, 15);
  ASSERT_EQ(Qz_UndoImageAction(image), 1u);
  EXPECT_EQ(image->width, 10);
  EXPECT_EQ(Bytes(image), before);
}

// Typed into, one field sets the other at each key, while the first still
// has the editor: the user sees 480 x 640 before leaving the field.
TEST_F(RequestersTest, ScalingInProportionTheOtherFieldFollowsTheTyping) {
  int32_t width = 240, height = 320;
  uint32_t flags = 2;  // in proportion
  auto shown = InBackground([&] { return Qz_ShowScaleRequestor(&width, &height, &flags); });
  Qz_Object* window = WaitForWindow(ui_, "Scale");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ui_.settle(window));
  const FieldsReadTheirEditorBack fieldHooks;
  const auto fields = FindAllOf(window, "StringEdit");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(UiHarness::box(fields[0]).left, UiHarness::box(fields[1]).left) << "the fields stand in one column";
  const Qz_LayoutBox b = UiHarness::box(fields[0]);
  ui_.click(window, b.left + b.width / 2, b.top + b.height / 2);
  ASSERT_TRUE(ui_.settle(window));
  const struct {
    const char* typed;
    uint32_t height;
  } steps[] = {{"4", 5}, {"8", 64}, {"0", 640}};
  qz::headless::keyDown(qz::host::kVkControl);
  qz::headless::typeKey('A');
  qz::headless::keyUp(qz::host::kVkControl);
  for (const auto& step : steps) {
    qz::headless::typeText(step.typed);
    ASSERT_TRUE(ui_.settle(window));
    EXPECT_EQ(Qz_DoMethod(fields[1], kStringEditGetNumber), step.height) << "after " << step.typed;
  }
  qz::headless::typeKey(qz::host::kVkBack, 8);  // "48": the height goes back with it
  ASSERT_TRUE(ui_.settle(window));
  EXPECT_EQ(Qz_DoMethod(fields[1], kStringEditGetNumber), 64u);
  qz::headless::typeText("0");
  // Return in the field presses Ok, which takes what was typed. (The window
  // goes with the answer: nothing is to wait for on its thread.)
  qz::headless::typeKey(qz::host::kVkReturn, 13);
  EXPECT_EQ(shown.get(), 1u);
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 640);
}

// A number typed with a decimal comma, or that a field cannot read whole:
// Ok (Return in the field) takes the one and refuses the other with a box
// naming the field by its label and quoting the text, the requester staying
// open until Cancel, which changes nothing.
TEST_F(RequestersTest, OkTakesADecimalCommaAndRefusesANumberTheFieldCannotRead) {
  Qz_Image* image = Pattern(10, 5);
  ASSERT_NE(image, nullptr);
  int32_t width = 10, height = 5, a3 = 0, a4 = 0, angle = 0, a6 = 0, a7 = 0;
  uint32_t flags = 0;
  Qz_Object* request = Qz_CreateObject("NewImageReq");
  ASSERT_NE(request, nullptr);
  Qz_ImageBase* base = Qz_GetImageBase();
  base->gridWidth.store(8);
  struct Case {
    const char* title;
    std::function<QzWord()> show;
    std::size_t field;  // which text field of the requester, in tree order
    const char* typed;
    const char* box;  // the box's first line; none: Ok takes the number
  };
  const Case cases[] = {
      {"Scale", [&] { return QzWord(Qz_DoScaleRequestor(image, &width, &height, &flags)); }, 0, "1,024",
       "Width: \"1,024\" is not a whole number."},
      {"Scale", [&] { return QzWord(Qz_DoScaleRequestor(image, &width, &height, &flags)); }, 1, "12abc",
       "Height: \"12abc\" is not a whole number."},
      {"Add Space", [&] { return QzWord(Qz_DoAddSpaceReq(image)); }, 2, "4.5", "Right: \"4.5\" is not a whole number."},
      {"Snap to Grid", [] { return QzWord(Qz_ShowSnapToGridReq()); }, 0, "2,5", "Grid Width: \"2,5\" is not a whole number."},
      // The angle has no label of its own: the requester's title names it.
      {"Rotate", [&] { return QzWord(Qz_ShowTransformRequestor(&width, &height, &a3, &a4, &angle, &a6, &a7, &flags)); },
       0, "12abc", "Rotate: \"12abc\" is not a whole number."},
      {"New Image", [&] { return reinterpret_cast<QzWord>(Qz_ShowNewImageReq(request)); }, 2, "72,5,1",
       "Resolution: \"72,5,1\" is not a number."},
      {"New Image", [&] { return reinterpret_cast<QzWord>(Qz_ShowNewImageReq(request)); }, 2, " 150,5 ", nullptr},
  };
  const FieldsReadTheirEditorBack fieldHooks;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << " " << c.typed);
    qz::msgbox::resetScript();
    auto shown = InBackground(c.show);
    Qz_Object* window = WaitForWindow(ui_, c.title);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ui_.settle(window));
    const auto fields = FindAllOf(window, "StringEdit");
    ASSERT_GT(fields.size(), c.field);
    const Qz_LayoutBox b = UiHarness::box(fields[c.field]);
    ui_.click(window, b.left + b.width / 2, b.top + b.height / 2);
    ASSERT_TRUE(ui_.settle(window));
    qz::headless::keyDown(qz::host::kVkControl);
    qz::headless::typeKey('A');
    qz::headless::keyUp(qz::host::kVkControl);
    qz::headless::typeText(c.typed);
    qz::headless::typeKey(qz::host::kVkReturn, 13);
    if (!c.box) {  // the window goes with the answer
      EXPECT_EQ(shown.get(), reinterpret_cast<QzWord>(request));
      EXPECT_TRUE(qz::msgbox::shownBoxes().empty());
      EXPECT_FLOAT_EQ(Qz_ULONGToFloat(Qz_DoMethod(request, kNewImageGetResolution)), 150.5f);
      continue;
    }
    ASSERT_TRUE(ui_.settle(window));
    const auto boxes = qz::msgbox::shownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find('\n')), c.box);
    EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << "the requester went";
    Answer(ui_, window, Reply::Cancel);
    EXPECT_EQ(shown.get(), 0u);
  }
  EXPECT_EQ(image->width, 10);
  EXPECT_EQ(image->height, 5);
  EXPECT_EQ(base->gridWidth.load(), 8);
  Qz_DisposeObject(request);
}

TEST_F(RequestersTest, TheAboutBoxNamesTheReleaseAndGoesWithOkOrItsCloseBox) {
  for (const bool viaOk : {true, false}) {
    SCOPED_TRACE(viaOk ? "OK" : "close box");
    auto done = InBackground([] { Qz__AboutQuillantrix(); });
    Qz_Object* window = WaitForWindow(ui_, "About Quillantrix");
    ASSERT_NE(window, nullptr);
    bool release = false, address = false;
    // The web address is the host the update check asks, so the two never differ.
    const std::string host = "https://" + qz::update::descriptionHost();
    for (Qz_Object* line : FindAllOf(window, "Text")) {
      const auto* label = reinterpret_cast<const char*>(Qz_DoMethod(line, kRootGetLabel));
      release = release || (label && std::strncmp(label, "Release ", 8) == 0);
      address = address || (label && label == host);
    }
    EXPECT_TRUE(release);
    EXPECT_TRUE(address) << host;
    if (viaOk)
      Answer(ui_, window, Reply::Ok);
    else
      ui_.post(window, window, kWindowFireClose);
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  }
}

TEST_F(RequestersTest, AddingSpaceIsOneUndoableCropWithTheOldPixelsInside) {
  Qz_Image* image = Pattern(10, 10);
  ASSERT_NE(image, nullptr);
  const auto before = Bytes(image);
  // Nothing to add: no action.
  auto none = InBackground([&] { return Qz_DoAddSpaceReq(image); });
  Qz_Object* window = WaitForWindow(ui_, "Add Space");
  ASSERT_NE(window, nullptr);
  Answer(ui_, window, Reply::Ok);
  EXPECT_EQ(none.get(), 0u);
  EXPECT_EQ(Qz_UndoImageAction(image), 0u);
  if (!Qz_FindClassFromName("CropAction")) GTEST_SKIP() << "no crop action in this build";

  auto done = InBackground([&] { return Qz_DoAddSpaceReq(image); });
  window = WaitForWindow(ui_, "Add Space");
  ASSERT_NE(window, nullptr);
  const auto fields = FindAllOf(window, "StringEdit");
  ASSERT_EQ(fields.size(), 4u);
  const int32_t margins[4] = {2, 3, 4, 5};
  for (size_t i = 0; i < 4; ++i) ui_.post(window, fields[i], kStringEditSetNumber, uint32_t(margins[i]));
  Answer(ui_, window, Reply::Ok);
  EXPECT_EQ(done.get(), 1u);
  ASSERT_EQ(image->width, 16);
  ASSERT_EQ(image->height, 18);
  EXPECT_EQ(image->r[3][2 + 9], 9 * 20);
  EXPECT_EQ(image->g[3 + 9][2], 9 * 20);
  EXPECT_EQ(image->r[0][0], 255) << "white margins";
  ASSERT_EQ(Qz_UndoImageAction(image), 1u);
  EXPECT_EQ(image->width, 10);
  EXPECT_EQ(Bytes(image), before);
}

// The free memory taken as at most this while a case runs.
struct MemoryLimit {
  explicit MemoryLimit(uint64_t bytes) { qz::memory::setChosenLimit(bytes); }
  ~MemoryLimit() { qz::memory::setChosenLimit(std::nullopt); }
};

// The box that refused a picture for its memory, empty when none was shown.
std::string MemoryBox() {
  for (const auto& box : qz::msgbox::shownBoxes())
    if (box.text.find("of memory") != std::string::npos) return box.text;
  return {};
}

// A picture the machine cannot hold (here: one of more than the 32 MB taken
// as free; small enough that making it would do no harm) is refused with a
// box that says what it needs, before any of it is made: a new image, whose
// requester comes back for another size; a scaling; space added around the
// picture. The document is left as it was.
TEST_F(RequestersTest, APictureTheMemoryCannotHoldIsRefusedBeforeAnyOfItIsMade) {
  const MemoryLimit limit(uint64_t(32) << 20);
  qz::msgbox::scriptAnswer(qz::msgbox::Answer::Ok);
  {
    SCOPED_TRACE("new image");
    const int32_t before = DocumentCount();
    Qz_Object* request =
        Qz_CreateObject("NewImageReq", kNewImageSetWidth, Float(3000), kNewImageSetHeight, Float(3000));
    ASSERT_NE(request, nullptr);
    auto made = InBackground([&] { return Qz_DoNewImageReq(request); });
    Qz_Object* window = WaitForWindow(ui_, "New Image");
    ASSERT_NE(window, nullptr);
    Answer(ui_, window, Reply::Ok);
    for (int i = 0; i < 500 && qz::msgbox::shownBoxes().empty(); ++i) Delay(1);
    Qz_Object* again = WaitForWindow(ui_, "New Image");
    ASSERT_NE(again, nullptr);
    Answer(ui_, again, Reply::Cancel);
    EXPECT_EQ(made.get(), nullptr);
    Qz_DisposeObject(request);
    const std::string box = MemoryBox();
    EXPECT_EQ(box.rfind("A new picture of 3000 x 3000 pixels needs about ", 0), 0u) << box;
    EXPECT_NE(box.find(" MB of memory, and only about "), std::string::npos) << box;
    EXPECT_EQ(DocumentCount(), before);
  }
  Qz_Image* image = Pattern(10, 9);
  ASSERT_NE(image, nullptr);
  const auto before = Bytes(image);
  {
    SCOPED_TRACE("scaling");
    qz::msgbox::resetScript();
    qz::msgbox::scriptAnswer(qz::msgbox::Answer::Ok);
    EXPECT_EQ(Qz__ScaleImage(image, 3000, 2700, kQzScaleUndoable), 0);
    EXPECT_NE(MemoryBox().find("Scaling to 3000 x 2700 pixels needs about"), std::string::npos) << MemoryBox();
    EXPECT_EQ(image->width, 10);
    EXPECT_EQ(Bytes(image), before);
    EXPECT_EQ(Qz_UndoImageAction(image), 0u) << "no step was added";
  }
  if (!Qz_FindClassFromName("CropAction")) GTEST_SKIP() << "no crop action in this build";
  {
    SCOPED_TRACE("add space");
    qz::msgbox::resetScript();
    qz::msgbox::scriptAnswer(qz::msgbox::Answer::Ok);
    auto done = InBackground([&] { return Qz_DoAddSpaceReq(image); });
    Qz_Object* window = WaitForWindow(ui_, "Add Space");
    ASSERT_NE(window, nullptr);
    const auto fields = FindAllOf(window, "StringEdit");
    ASSERT_EQ(fields.size(), 4u);
    for (size_t i = 0; i < 4; ++i) ui_.post(window, fields[i], kStringEditSetNumber, 1500u);
    Answer(ui_, window, Reply::Ok);
    EXPECT_EQ(done.get(), 0u);
    EXPECT_NE(MemoryBox().find("Adding space to make 3010 x 3009 pixels needs about"), std::string::npos)
        << MemoryBox();
    EXPECT_EQ(image->width, 10);
    EXPECT_EQ(Bytes(image), before);
    EXPECT_EQ(Qz_UndoImageAction(image), 0u) << "no step was added";
  }
}

// Image > Duplicate's copy asks the same memory: a picture whose copy (its
// planes, background and layers made again, about 7 MB here) needs more
// than the 4 MB taken as free is refused with the same box, and no copy is
// made; with the memory there the copy is made.
TEST_F(RequestersTest, ACopyTheMemoryCannotHoldIsRefusedBeforeAnyOfItIsMade) {
  Qz_Image* image = Pattern(1200, 1000);
  ASSERT_NE(image, nullptr);
  const int32_t before = DocumentCount();
  {
    const MemoryLimit limit(uint64_t(4) << 20);
    qz::msgbox::scriptAnswer(qz::msgbox::Answer::Ok);
    EXPECT_EQ(Qz__CopyImage(image, 0), nullptr);
    EXPECT_EQ(MemoryBox().rfind("A copy of a picture of 1200 x 1000 pixels needs about 7 MB of memory, and only "
                                "about 4 MB can be had.",
                                0),
              0u)
        << MemoryBox();
    EXPECT_EQ(DocumentCount(), before);
  }
  qz::msgbox::resetScript();
  Qz_Image* copy = Qz__CopyImage(image, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(MemoryBox(), "");
  EXPECT_EQ(copy->width, 1200);
  Qz_DisposeObject(&copy->object);
}

}  // namespace
}  // namespace qztest
