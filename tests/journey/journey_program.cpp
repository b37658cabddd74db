/*
 * Drives the whole program without a screen so the journey can act on it as a user would. The
 * constructor registers the class groups, loads the catalogue, makes the brush, the tools, the
 * menus, the control panel and the mode selector's window, and the destructor takes them down in
 * about the reverse order. Almost every action ends in Settle, which settles the selector window,
 * the picture's window, the image and its view, so a read of the picture right after sees what the
 * action did. Commands that open a requester run on a worker thread while the caller finds the
 * window, sets its gadgets, answers Ok and then joins the thread. `document_` is the picture being
 * worked on; OpenPhoto and NewPicture replace it and close the old one only once the new one
 * exists.
 */
#include "journey/journey_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "app/class_registration.h"
#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "image/app_commands.h"
#include "image/image_shell.h"
#include "image/qz_tool_protocol.h"
#include "image/qz_undo_list.h"
#include "image/strip_pool.h"
#include "media/qz_root_media.h"
#include "objects/catalogue.h"
#include "objects/object_services.h"
#include "objects/qz_linked_list.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "platform/exec.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"
#include "support/document_classes.h"
#include "support/documents.h"
#include "support/object_tree.h"
#include "support/pattern_ppm.h"
#include "support/requester_driver.h"
#include "tools/box_tool.h"

// Class set-up functions with C linkage; the constructor expects each Init to return 1, and the
// destructor calls each matching Cleanup.
QZ_EXTERN_C_BEGIN
QzWord Qz_InitRootPluginClass(Qz_GlobalData*);
void Qz_CleanupRootPluginClass(void);
QzWord Qz_InitPaintModeSelectorPluginClass(Qz_GlobalData*);
void Qz_CleanupPaintModeSelectorPluginClass(void);
QzWord Qz_InitImageControlPluginClass(Qz_GlobalData*);
void Qz_CleanupImageControlPluginClass(void);
QzWord Qz_InitNewImageReqClass(Qz_GlobalData*);
void Qz_CleanupNewImageReqClass(void);
QZ_EXTERN_C_END

namespace qztest::journey {
namespace {

// Load flags passed with every photo load; LoadOtherPhoto adds kQzLoadNoView to them.
constexpr uint32_t kQuietLoad = 4;
constexpr uint16_t kNewCommand = 60, kRedoCommand = 136, kRotateCommand = 98, kAddSpaceCommand = 100;
// The layer methods the panels send: a secondary image, the transparency in
// percent, and (to the layer's owner) the current layer chosen.
constexpr uint32_t kSetSecondary = 0x100226, kSetTransparency = 0x10006e, kLayerChosen = 0x1000b4;
// The tool classes in the order of Tool.
constexpr const char* kToolClasses[] = {"DrawTool",  "LineTool", "RectangleTool", "EllipseTool",
                                        "FillTool", "CropTool", "TextTool"};
// The modes the pop-up offers the journey: point, neighbourhood, relief and
// blend modes, each a family of its own; the modes that read the whole
// picture below about a centre; and those that read the layer's secondary
// image (the picture below without one). Each makes the same picture from
// the same pixels and options however it came to them (no noise, no
// statistics or tile sizes kept from when it was chosen).
constexpr const char* kOfferedModes[] = {
    "Paint",     "Negative",  "GaussianBlur", "Emboss",     "AddColour", "Solarize",    "Pixelize",
    "Adjust",    "Multiply",  "Sharpen",      "Posterize",  "ColourToGrey", "Median",   "Swirl",
    "SuperNova", "Spherize",  "Twirl",        "RadialBlur", "PolarMosaic", "RubThru",   "RubAdd",
    "RubEmboss", "DisplaceMap", "BumpMap",    "PaintTexture"};

// The active image is read under the image base's semaphore, so a half-finished change on another
// thread is never seen.
Qz_Image* ActiveImage() {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  Qz_Image* image = base->activeImage;
  ReleaseSemaphore(&base->semaphore);
  return image;
}

// Activation goes through the application image's method rather than a direct field write.
void MakeActive(Qz_Image* image) {
  Qz_DoMethod(&Qz_GetImageBase()->applicationImage->object, kQzAppMakeActiveImage, image);
}

// The data root as the working folder while it lives, as the program runs.
class InDataRoot {
 public:
  InDataRoot() : before_(std::filesystem::current_path()) {
    char root[4096] = {};
    Qz_GetDataRoot(root, sizeof root);
    std::filesystem::current_path(root);
  }
  ~InDataRoot() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

}  // namespace

// Fills the size and the layer count first; when a colour plane is missing it returns with `rgb`
// empty. Otherwise `rgb` is interleaved and row by row: a 2×1 picture gives r0 g0 b0 r1 g1 b1.
Picture PictureOf(const Qz_Image* document) {
  Picture p;
  p.width = document->width;
  p.height = document->height;
  for (Qz_Image* layer = first_layer(const_cast<Qz_Image*>(document)); layer; layer = next_layer(layer)) ++p.layers;
  // A grey picture shows its grey in every channel.
  const bool grey = document->depth == 8;
  const Qz_Plane planes[3] = {grey ? document->grey : document->r, grey ? document->grey : document->g,
                              grey ? document->grey : document->b};
  if (!planes[0] || !planes[1] || !planes[2]) return p;
  p.rgb.reserve(size_t(p.width) * size_t(p.height) * 3);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x)
      for (Qz_Plane plane : planes) p.rgb.push_back(plane[y][x]);
  return p;
}

// Gives the first differing pixel as "x,y: shown for other". With width 4, the pair at i = 15 is
// pixel 5 and is written "1,1: …". Different sizes give "" just as equal pictures do, so a caller
// must compare the sizes itself.
std::string FirstApart(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return "";
  for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
    if (a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2]) continue;
    char text[64];
    const size_t pixel = i / 3;
    std::snprintf(text, sizeof text, "%zu,%zu: %02x%02x%02x for %02x%02x%02x", pixel % size_t(a.width),
                  pixel / size_t(a.width), a.rgb[i], a.rgb[i + 1], a.rgb[i + 2], b.rgb[i], b.rgb[i + 1], b.rgb[i + 2]);
    return text;
  }
  return "";
}

// When the sizes differ, every pixel of the larger picture counts as apart. For example, 4×3
// against 2×2 gives max(12, 4) = 12.
int64_t PixelsApart(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height)
    return std::max(int64_t(a.width) * a.height, int64_t(b.width) * b.height);
  int64_t apart = 0;
  const size_t pixels = a.rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i)
    if (a.rgb[3 * i] != b.rgb[3 * i] || a.rgb[3 * i + 1] != b.rgb[3 * i + 1] || a.rgb[3 * i + 2] != b.rgb[3 * i + 2])
      ++apart;
  return apart;
}

// Order matters here: classes must be registered before any object of them is made, and the media
// and tools must exist before the menu bar and the panels that use them. A positive `stripPixels`
// changes the compositor's strip size for this program's life and keeps the old value so the
// destructor can restore it.
JourneyProgram::JourneyProgram(int32_t stripPixels) {
  if (stripPixels > 0) stripPixelsBefore_ = Qz__SetCompositorStripPixels(stripPixels);
  EXPECT_TRUE(beginDocumentClasses());
  Qz_GlobalData* global = Qz_GetGlobalData();
  for (auto group : {qz::app::ClassGroup::Media, qz::app::ClassGroup::Tools})
    EXPECT_GT(qz::app::initClasses(qz::app::classGroup(group), global), 0u);
  Qz_InitRootQZIOClass(nullptr);
  Qz_InitPPMQZIOClass(nullptr);
  EXPECT_EQ(Qz_InitNewImageReqClass(global), 1u);
  EXPECT_EQ(Qz_InitRootPluginClass(nullptr), 1u);
  EXPECT_EQ(Qz_InitPaintModeSelectorPluginClass(nullptr), 1u);
  EXPECT_EQ(Qz_InitImageControlPluginClass(nullptr), 1u);
  // The catalogue path below is relative, so it is loaded while the data root is the working
  // folder.
  InDataRoot here;
  EXPECT_EQ(Qz__LoadCatalog("Data/Lingua/Quillantrix.etf", ""), 1);
  Qz_ImageBase* base = Qz_GetImageBase();
  base->undoLevels = 0;  // no step gives up its undo data
  // The brush the media panel chooses first, which every new picture takes.
  media_ = Qz_CreateObject("AirBrushMedia");
  EXPECT_NE(media_, nullptr);
  Qz_DoMethod(media_, kMediaSize, 5u);
  Qz_DoMethod(media_, kMediaPressure, 200u);
  Qz_DoMethod(media_, kMediaSetFreehand, 1u);
  base->currentMedia = media_;
  // Created in the order of kToolClasses, so that `tools_` can be indexed by the Tool value in
  // ToolObject.
  for (const char* name : kToolClasses) {
    tools_.push_back(Qz_CreateObject(name));
    EXPECT_NE(tools_.back(), nullptr) << name;
  }
  EXPECT_NE(Qz__CreateMainMenuBar(), nullptr);
  // Its global keys: Ctrl+Z among them.
  controlPanel_ = Qz_CreateObject("ImageControlPlugin");
  EXPECT_NE(controlPanel_, nullptr);
  // The mode selector, in a window of its own at the screen's right.
  Qz_Object* selector = Qz_CreateObject("PaintModeSelectorPlugin");
  EXPECT_NE(selector, nullptr);
  selectorWindow_ = ui_.window("Modes", 700, 20, 240, 60);
  Qz_DoMethod(selectorWindow_, kGroupAddTail, selector);
  EXPECT_TRUE(ui_.open(selectorWindow_));
  // The first pop-up found in the selector is taken as the mode list.
  const std::vector<Qz_Object*> popUps = FindAllOf(selector, "PopUp");
  selectorPopUp_ = popUps.empty() ? nullptr : popUps.front();
  EXPECT_NE(selectorPopUp_, nullptr);
  // Each menu item is named by its mode's key, so ChooseMode can find it by object name and hand
  // it to the pop-up as the chosen item.
  for (const char* key : kOfferedModes)
    modeItems_.push_back(Qz_CreateObject("MenuItem", kRootSetObjectName, key, kMenuItemSetText, key));
  ChooseTool(Tool::Freehand);
}

// Documents go first, including those held in `others_`, while the tools, panels and classes they
// use still exist; the class groups are then cleaned up in the reverse of their set-up.
JourneyProgram::~JourneyProgram() {
  disposeAllDocuments();  // the other photos among them
  others_.clear();
  document_ = nullptr;
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Object* current = base->currentTool;
  if (current) Qz_DoMethod(current, kToolDeactivate);
  base->currentTool = nullptr;
  ui_.dispose(selectorWindow_);
  for (Qz_Object* item : modeItems_) Qz_DisposeObject(item);
  Qz_DisposeObject(controlPanel_);
  qz::app::destroyMainMenuBars();
  for (auto it = tools_.rbegin(); it != tools_.rend(); ++it) Qz_DisposeObject(*it);
  base->defaultTool = nullptr;
  base->currentMedia = nullptr;
  Qz_DisposeObject(media_);
  base->undoLevels = 1;
  Qz__FreeCatalog();
  Qz_CleanupImageControlPluginClass();
  Qz_CleanupPaintModeSelectorPluginClass();
  Qz_CleanupRootPluginClass();
  Qz_CleanupNewImageReqClass();
  Qz_CleanupPPMQZIOClass();
  Qz_CleanupRootQZIOClass();
  for (auto group : {qz::app::ClassGroup::Tools, qz::app::ClassGroup::Media})
    qz::app::cleanupClasses(qz::app::classGroup(group));
  endDocumentClasses();
  if (stripPixelsBefore_ > 0) Qz__SetCompositorStripPixels(stripPixelsBefore_);
}

bool JourneyProgram::OpenPhoto(int32_t width, int32_t height) {
  // The counter gives each photo file a name of its own inside the test folder.
  const std::string path = dir_.file("photo" + std::to_string(photos_++) + ".ppm");
  WritePattern(path, width, height);
  Qz_Image* image = Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQuietLoad, nullptr);
  // On a failed load the current document stays open and unchanged.
  if (!image) return false;
  if (document_) CloseDocument(document_);
  MakeActive(image);
  document_ = image;
  return WaitUntilShown(image);
}

bool JourneyProgram::NewPicture() {
  Qz_Image* before = document_;
  // The menu command blocks until its requester is answered, so it runs on a worker thread while
  // this thread waits for the "New Image" window and answers Ok.
  auto asked = std::async(std::launch::async, [] {
    qz::app::runMenuCommand(kNewCommand, qz::app::kSelectImage, qz::app::programMenuEffects());
  });
  Qz_Object* requester = WaitForWindow(ui_, "New Image");
  if (requester) Answer(ui_, requester, Reply::Ok);
  asked.get();
  Qz_Image* made = ActiveImage();
  // Success needs the requester to have appeared and a new image, different from the previous one,
  // to be active.
  if (!requester || !made || made == before) return false;
  document_ = made;
  if (before) CloseDocument(before);
  return WaitUntilShown(made);
}

void JourneyProgram::CloseDocument(Qz_Image* image) {
  // The window and the image are settled before disposal, so nothing pending refers to the image
  // once it is gone.
  Qz_Object* view = Qz_CurrentViewOf(image);
  Qz_Object* window = view ? Qz_SearchHierachyForClassId(view, kWindowClassId) : nullptr;
  if (window) ui_.settle(window);
  Qz__SettleImage(image);
  Qz_DisposeObject(&image->object);
}

bool JourneyProgram::WaitUntilShown(Qz_Image* image) {
  Qz_Object* view = Qz_CurrentViewOf(image);
  Qz_Object* window = view ? Qz_SearchHierachyForClassId(view, kWindowClassId) : nullptr;
  if (!window) return false;
  // Polls for up to 500 short delays until the platform window exists.
  for (int i = 0; i < 500 && !Qz__PlatformWindowOf(window); ++i) Delay(1);
  if (!Qz__PlatformWindowOf(window)) return false;
  Settle();
  // The first click on a window only brings it to the front; the journey's
  // presses then all reach the picture.
  const Qz_LayoutBox b = UiHarness::box(window);
  ui_.click(window, b.width / 2, 8);
  Settle();
  // Succeeds only when the click has left this image as the active one.
  return ActiveImage() == image;
}

Qz_Object* JourneyProgram::ViewWindow() const {
  Qz_Object* view = document_ ? Qz_CurrentViewOf(document_) : nullptr;
  return view ? Qz_SearchHierachyForClassId(view, kWindowClassId) : nullptr;
}

// The selector window is settled even when there is no picture. The window and the image are
// settled a second time after the view, for anything the view's settling left pending.
void JourneyProgram::Settle() {
  Qz_Object* window = ViewWindow();
  ui_.settle(selectorWindow_);
  if (!window) return;
  ui_.settle(window);
  Qz__SettleImage(document_);
  if (Qz_Object* view = Qz_CurrentViewOf(document_)) Qz__SettleImageView(view);
  ui_.settle(window);
  Qz__SettleImage(document_);
}

Picture JourneyProgram::Shown() {
  // Returns an empty picture when there is no document or the read lock cannot be had.
  if (!document_ || !Qz_LockImageA(document_, kQzLockRead, nullptr)) return {};
  const Picture p = PictureOf(document_);
  Qz_UnlockImageA(document_, kQzLockRead, nullptr);
  return p;
}

// Both counts are the lengths of the document's undo and redo lists; they need a document.
uint32_t JourneyProgram::UndoSteps() {
  return uint32_t(Qz_DoMethod(Qz_GetUndoList(document_), kLinkedListCount));
}

uint32_t JourneyProgram::RedoSteps() {
  return uint32_t(Qz_DoMethod(Qz_GetRedoList(document_), kLinkedListCount));
}

Qz_Object* JourneyProgram::ToolObject(enum Tool tool) const { return tools_[size_t(tool)]; }

void JourneyProgram::ChooseTool(enum Tool tool) {
  Qz_DoMethod(ToolObject(tool), kToolActivate);
  Settle();
}

// Converts picture coordinates to window coordinates. For example, if the view's left edge is at
// 10 and shows picture column 3, then left = 7 and picture x = 5 lands on window x = 12.
void JourneyProgram::PointerToPicture(PicturePoint at) {
  Qz_Object* window = ViewWindow();
  Qz_Object* view = document_ ? Qz_CurrentViewOf(document_) : nullptr;
  if (!window || !view) return;
  // Where the view shows the picture's first pixel, read on the view's thread.
  int32_t left = 0, top = 0;
  ui_.onWindowThread(window, [&] {
    const Qz_LayoutBox b = UiHarness::box(view);
    left = b.left - ImageViewToImageX(view, b.left);
    top = b.top - ImageViewToImageY(view, b.top);
  });
  ui_.moveTo(window, left + at.first, top + at.second);
  ui_.settle(window);
}

void JourneyProgram::PointerToScreen(int32_t x, int32_t y) {
  qz::headless::moveTo(x, y);
  Settle();
}

// The press comes only after the pointer reaches the first point, and the release comes after the
// last move. A single point therefore gives a press and release in place, which is how Click uses
// it.
void JourneyProgram::Drag(const std::vector<PicturePoint>& path) {
  if (path.empty()) return;
  Qz_Object* window = ViewWindow();
  // Each move is handled before the next, as the pointer is read where it
  // is when its window takes the message.
  PointerToPicture(path.front());
  qz::headless::press();
  if (window) ui_.settle(window);
  for (size_t i = 1; i < path.size(); ++i) PointerToPicture(path[i]);
  qz::headless::release();
  Settle();
}

void JourneyProgram::Click(PicturePoint at) { Drag({at}); }

void JourneyProgram::Type(const std::string& text) {
  qz::headless::typeText(text);
  Settle();
}

void JourneyProgram::Tick() {
  qz::headless::tick();
  Settle();
}

void JourneyProgram::PressCrop() {
  // Among the crop tool's option buttons, the one whose user data marks it as the box commit
  // button is pressed.
  auto* page = reinterpret_cast<Qz_Object*>(Qz_DoMethod(ToolObject(Tool::Crop), kToolGetOptions));
  for (Qz_Object* button : FindAllOf(page, "Button"))
    if (Qz_DoMethod(button, kRootGetUserData) == qz::tools::kBoxCommitButton)
      Qz_DoNotify(button, kButtonPressed, 1u);
  Settle();
}

void JourneyProgram::ChooseMode(const std::string& key) {
  const auto found = std::find_if(modeItems_.begin(), modeItems_.end(), [&](Qz_Object* item) {
    return key == reinterpret_cast<const char*>(Qz_DoMethod(item, kRootGetObjectName));
  });
  // An unknown key does nothing, so the mode shown stays as it was.
  if (found == modeItems_.end()) return;
  Qz_Object* item = *found;
  // The pop-up tells of the choice on its window's thread.
  ui_.onWindowThread(selectorWindow_, [&] { Qz_DoNotify(selectorPopUp_, kPopUpChosen, item); });
  Settle();
}

// Returns the mode the selector shows, the image base's default, which may differ from the one a
// layer paints with.
std::string JourneyProgram::ModeShown() {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  std::string key = base->defaultMode;
  ReleaseSemaphore(&base->semaphore);
  return key;
}

// A chosen mode that waits for the layer's fix is reported before the layer's current mode; ""
// when no picture can be read.
std::string JourneyProgram::ModePainting() {
  std::string key;
  if (!document_ || !Qz_LockImageA(document_, kQzLockRead, nullptr)) return key;
  // An image layer paints through its own active layer, the document's paint layer.
  const Qz_Image* layer = document_->paintLayer ? document_->paintLayer : document_->activeLayer;
  if (layer) key = layer->chosenMode ? layer->chosenModeName : layer->modeName;
  Qz_UnlockImageA(document_, kQzLockRead, nullptr);
  return key;
}

// True while the painting layer has a chosen mode that is not yet its current one.
bool JourneyProgram::ModeWaits() {
  if (!document_ || !Qz_LockImageA(document_, kQzLockRead, nullptr)) return false;
  const Qz_Image* layer = document_->paintLayer ? document_->paintLayer : document_->activeLayer;
  const bool waits = layer && layer->chosenMode;
  Qz_UnlockImageA(document_, kQzLockRead, nullptr);
  return waits;
}

// Runs the command on this thread, so it suits only commands that open no requester.
void JourneyProgram::Menu(uint16_t command) {
  qz::app::runMenuCommand(command, qz::app::kSelectImage, qz::app::programMenuEffects());
  Settle();
}

void JourneyProgram::Fix() {
  // Sent to the active image, which WaitUntilShown has made `document_`.
  if (Qz_Image* image = ActiveImage()) Qz_DoMethod(&image->object, kQzImageFix);
  Settle();
}

void JourneyProgram::SetColour(uint32_t colour) {
  Qz_DoMethod(&Qz_GetImageBase()->applicationImage->object, qz::kQzAppSetColour, colour);
  Settle();
}

// Control is held around the typed Z, as a user would press Ctrl+Z.
void JourneyProgram::UndoKey() {
  qz::headless::keyDown(qz::host::kVkControl);
  qz::headless::typeKey('Z', U'z');
  qz::headless::keyUp(qz::host::kVkControl);
  Settle();
}

void JourneyProgram::Redo() { Menu(kRedoCommand); }

// Loaded without a view and kept in `others_`, so it can serve as a secondary image and is
// disposed with the documents. A failed load returns null and keeps nothing.
Qz_Image* JourneyProgram::LoadOtherPhoto(int32_t width, int32_t height) {
  const std::string path = dir_.file("photo" + std::to_string(photos_++) + ".ppm");
  WritePattern(path, width, height);
  Qz_Image* image = Qz__LoadImageA(path.c_str(), nullptr, nullptr, kQuietLoad | kQzLoadNoView, nullptr);
  if (image) others_.push_back(image);
  Settle();
  return image;
}

// A null `image` is passed on as it is, which is how the layer is given no secondary image.
void JourneyProgram::SetSecondary(Qz_Image* image) {
  // As the chooser does: the layer read under the picture's lock, held while it is told.
  Qz_Image* document = Qz_LockActiveImageA(kQzLockRead, nullptr);
  if (Qz_Image* layer = document ? document->activeLayer : nullptr)
    Qz_DoMethod(&layer->object, kSetSecondary, image);
  if (document) Qz_UnlockImageA(document, kQzLockRead, nullptr);
  Settle();
}

// A waiting chosen mode gets the option in place of the current one. `value` is passed as its
// 32-bit pattern, so a negative value arrives wrapped.
void JourneyProgram::SetModeOption(uint32_t setter, int32_t value) {
  Qz_Object* mode = nullptr;
  if (Qz_LockImageA(document_, kQzLockRead, nullptr)) {
    Qz_Image* layer = document_->paintLayer ? document_->paintLayer : document_->activeLayer;
    if (layer) mode = layer->chosenMode ? layer->chosenMode : layer->mode;
    Qz_UnlockImageA(document_, kQzLockRead, nullptr);
  }
  if (mode) Qz_DoMethod(mode, setter, uint32_t(value));
  Settle();
}

// Applies to the active layer, not to the paint layer used by the mode methods. The lock is
// released before the layer is told.
void JourneyProgram::SetTransparency(int32_t percent) {
  Qz_Image* layer = nullptr;
  if (Qz_LockImageA(document_, kQzLockRead, nullptr)) {
    layer = document_->activeLayer;
    Qz_UnlockImageA(document_, kQzLockRead, nullptr);
  }
  if (layer) Qz_DoMethod(&layer->object, kSetTransparency, uint32_t(percent));
  Settle();
}

// The choice is sent to the layer's owner; a layer without a parent is left alone.
void JourneyProgram::ChooseLayer(Qz_Image* layer) {
  if (layer && layer->parent) Qz_DoMethod(&layer->parent->object, kLayerChosen, layer);
  Settle();
}

// Runs on a worker thread like NewPicture. The angle is posted to every Angle dial, and only the
// first check box is set, on the requester's thread.
void JourneyProgram::Rotate(int32_t degrees, bool allLayers) {
  auto asked = std::async(std::launch::async, [] {
    qz::app::runMenuCommand(kRotateCommand, qz::app::kSelectImage, qz::app::programMenuEffects());
  });
  if (Qz_Object* requester = WaitForWindow(ui_, "Rotate")) {
    for (Qz_Object* dial : FindAllOf(requester, "Angle")) ui_.post(requester, dial, kAngleSet, uint32_t(degrees));
    for (Qz_Object* box : FindAllOf(requester, "CheckBox")) {
      // The first box takes every layer along; the second smooths the edges.
      ui_.post(requester, box, kCheckBoxSetState, allLayers ? 1u : 0u);
      break;
    }
    Answer(ui_, requester, Reply::Ok);
  }
  asked.get();
  Settle();
}

// The first four text fields take left, top, right and bottom in that order; with fewer fields,
// the later margins are left as the requester had them.
void JourneyProgram::AddSpace(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  auto asked = std::async(std::launch::async, [] {
    qz::app::runMenuCommand(kAddSpaceCommand, qz::app::kSelectImage, qz::app::programMenuEffects());
  });
  if (Qz_Object* requester = WaitForWindow(ui_, "Add Space")) {
    const std::vector<Qz_Object*> fields = FindAllOf(requester, "StringEdit");
    const int32_t margins[4] = {left, top, right, bottom};
    for (size_t i = 0; i < fields.size() && i < 4; ++i)
      ui_.post(requester, fields[i], kStringEditSetNumber, uint32_t(margins[i]));
    Answer(ui_, requester, Reply::Ok);
  }
  asked.get();
  Settle();
}

// Built once from kOfferedModes on first call and shared by every caller after that.
const std::vector<std::string>& OfferedModes() {
  static const std::vector<std::string> modes(std::begin(kOfferedModes), std::end(kOfferedModes));
  return modes;
}

}  // namespace qztest::journey
