/*
 * Provides the set-up that panel tests share. StartUp registers the image classes, the chosen
 * class groups, the root plugin and the panel class, in that order. It then builds a document with
 * one paint layer made active, publishes the document as the active image, and creates the panel
 * while the data root is the working folder. TearDown undoes these steps in reverse, using the
 * panel class and groups that StartUp stored. OpenPanelWindow can place the panel in a window,
 * after which the window owns it. SetActive writes the image base's active image under its
 * semaphore.
 */
#include "panel_fixture.h"

#include "gadgets/qz_group.h"
#include "gadgets/qz_pages.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "support/object_tree.h"

QZ_EXTERN_C_BEGIN
QzWord Qz_InitRootPluginClass(Qz_GlobalData*);
void Qz_CleanupRootPluginClass(void);
QZ_EXTERN_C_END

namespace qztest {

// The working folder is captured in the initialiser, before the body changes it, so the destructor
// can restore it.
InDataRoot::InDataRoot() : before_(std::filesystem::current_path()) {
  char root[4096] = {};
  Qz_GetDataRoot(root, sizeof root);
  std::filesystem::current_path(root);
}

InDataRoot::~InDataRoot() { std::filesystem::current_path(before_); }

void PanelImageTest::StartUp(const PanelClass& panel, std::initializer_list<qz::app::ClassGroup> groups,
                             int32_t width, int32_t height) {
  // These are kept so TearDown can call this panel's cleanup and clean the same groups up in
  // reverse.
  panelClass_ = panel;
  groups_.assign(groups.begin(), groups.end());
  ASSERT_NE(Qz_InitImageBase(), nullptr);
  ASSERT_EQ(Qz_InitImageClass(Qz_GetGlobalData()), 1u);
  for (auto group : groups_) qz::app::initClasses(qz::app::classGroup(group), Qz_GetGlobalData());
  // The root plugin is registered before the panel class, and TearDown cleans it up after the
  // panel class.
  ASSERT_EQ(Qz_InitRootPluginClass(nullptr), 1u);
  ASSERT_EQ(panel.init(nullptr), 1u);
  doc_ = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
  ASSERT_NE(doc_, nullptr);
  ASSERT_NE(Qz_AllocImage(doc_, width, height, 24, kQzAllocNoThread, nullptr), nullptr);
  layer_ = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzPaintLayer));
  ASSERT_NE(layer_, nullptr);
  // The layer's parent is set before its pixels are allocated and before it is added to the
  // document and made active.
  layer_->parent = doc_;
  ASSERT_NE(Qz_AllocImage(layer_, width, height, 8, kQzAllocNoThread, nullptr), nullptr);
  Qz_DoMethod(&doc_->object, kQzImageAddLayer, layer_);
  Qz_DoMethod(&doc_->object, kQzImageMakeActive, layer_);
  SetActive(doc_);
  // The panel is made with the data root as the working folder, so any relative data it loads
  // resolves as it does in the program.
  InDataRoot here;
  panel_ = Qz_CreateObject(panel.name);
  ASSERT_NE(panel_, nullptr);
}

void PanelImageTest::OpenPanelWindow(bool behindAnotherPage) {
  window_ = ui.window(panelClass_.name, 40, 40, 240, 480);  // the panel column's size
  ASSERT_NE(window_, nullptr);
  if (!behindAnotherPage) {
    Qz_DoMethod(window_, kGroupAddTail, panel_);
    ASSERT_TRUE(ui.open(window_));
    return;
  }
  column_ = Qz_CreateObject("Pages");
  ASSERT_NE(column_, nullptr);
  Qz_DoMethod(column_, kPagesLabelsPhase, 1);
  // The Text objects added while the labels phase is set give the labels "Other" and "Panel".
  // After the phase is cleared, the TestGadget and then the panel are added as the pages in that
  // same order.
  for (const char* label : {"Other", "Panel"}) Qz_DoMethod(column_, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, label));
  Qz_DoMethod(column_, kPagesLabelsPhase, 0);
  Qz_DoMethod(column_, kGroupAddTail, TestGadget::make({.minWidth = 60, .minHeight = 30}));
  Qz_DoMethod(column_, kGroupAddTail, panel_);
  Qz_DoMethod(window_, kGroupAddTail, column_);
  ASSERT_TRUE(ui.open(window_));
  // Page 0 is posted and the window is left to settle, so the panel's page is the hidden one when
  // the test starts.
  ui.post(window_, column_, kGroupShowPage, 0u);
  ASSERT_TRUE(ui.settle(window_));
}

void PanelImageTest::TearDown() {
  if (window_) {
    ui.dispose(window_);  // the panel goes with it
    // Disposing the window took the panel and column with it, so all three pointers are cleared
    // before the direct disposal below.
    window_ = panel_ = column_ = nullptr;
  }
  Qz_DisposeObject(panel_);
  SetActive(nullptr);
  if (doc_) {
    // The media pointer is read before the document is disposed, because it cannot be reached
    // through doc_ afterwards.
    Qz_Object* media = doc_->media;
    Qz_DisposeObject(&doc_->object);
    Qz_DisposeObject(media);
  }
  if (panelClass_.cleanup) panelClass_.cleanup();
  Qz_CleanupRootPluginClass();
  // The groups are cleaned up in the reverse of the order StartUp initialised them.
  for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) qz::app::cleanupClasses(qz::app::classGroup(*it));
  Qz_CleanupImageClass();
  Qz_CleanupImageBase();
}

void PanelImageTest::SetActive(Qz_Image* image) {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  base->activeImage = image;
  ReleaseSemaphore(&base->semaphore);
}

Qz_Object* PanelImageTest::Find(Qz_Object* tree, const char* className) {
  const std::vector<Qz_Object*> all = FindAllOf(tree, className);
  return all.empty() ? nullptr : all.front();
}

}  // namespace qztest
