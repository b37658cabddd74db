// A tool's options coming into a panel window that is open on its own
// thread: the panel is laid out and drawn by that thread, never by the
// thread that activated the tool.
#include <gtest/gtest.h>

#include <thread>

#include "gadgets/qz_group.h"
#include "gadgets/qz_pages.h"
#include "image/qz_image.h"
#include "objects/qz_root.h"
#include "support/ui_harness.h"
#include "tools/qz_root_tool.h"

QZ_EXTERN_C_BEGIN
QzWord Qz_InitRootPluginClass(Qz_GlobalData*);
void Qz_CleanupRootPluginClass(void);
QzWord Qz_InitToolOptionsPluginClass(Qz_GlobalData*);
void Qz_CleanupToolOptionsPluginClass(void);
QZ_EXTERN_C_END

namespace {

TEST(OptionsPanelTest, OptionsComingAndGoingAreLaidOutOnThePanelWindowsThread) {
  qztest::UiHarness ui;
  Qz_Object* options = ui.group(1, {qztest::TestGadget::make({})});
  Qz_Object* window = ui.window("Options", 10, 10, 120, 60);
  ASSERT_NE(window, nullptr);
  Qz_DoMethod(window, kGroupAddTail, options);
  ASSERT_TRUE(ui.open(window));
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Object* saved = base->panelGroups[0];
  base->panelGroups[0] = options;

  Qz_Object* gadget = qztest::TestGadget::make({.minWidth = 40, .minHeight = 20});
  Qz_Object* tool = Qz_CreateObject("RootTool");
  ASSERT_NE(tool, nullptr);
  Qz_DoMethod(tool, kToolSetOptions, gadget);
  Qz_DoMethod(tool, kToolActivate, 1u);
  ASSERT_TRUE(ui.settle(window));
  qztest::GadgetLog& log = qztest::TestGadget::log(gadget);
  EXPECT_GT(log.drawCount(), 0);
  {
    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_NE(log.drawThread, std::this_thread::get_id());
  }
  EXPECT_GE(qztest::UiHarness::box(gadget).width, 40);

  Qz_DoMethod(tool, kToolDeactivate, 1u);
  ASSERT_TRUE(ui.settle(window));
  base->panelGroups[0] = saved;
  Qz_DisposeObject(tool);  // disposes its options
}

// The tool-options panel on a page not shown: choosing a tool on another
// thread (the tool bar's) brings the panel's page to the front, and that
// page is laid out and drawn by the panel window's thread alone, which lays
// the window out for the options meanwhile.
TEST(OptionsPanelTest, ThePanelsPageIsBroughtToTheFrontOnThePanelWindowsThread) {
  qztest::UiHarness ui;
  ASSERT_EQ(Qz_InitRootPluginClass(Qz_GetGlobalData()), 1u);
  ASSERT_EQ(Qz_InitToolOptionsPluginClass(Qz_GetGlobalData()), 1u);
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Object* const saved[2] = {base->panelGroups[0], base->panelGroups[1]};
  Qz_Object* pages = Qz_CreateObject("Pages");
  ASSERT_NE(pages, nullptr);
  Qz_DoMethod(pages, kPagesLabelsPhase, 1);
  for (const char* label : {"Other", "Tool"}) Qz_DoMethod(pages, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, label));
  Qz_DoMethod(pages, kPagesLabelsPhase, 0);
  Qz_Object* panel = Qz_CreateObject("ToolOptionsPlugin");
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(base->panelGroups[1], panel);
  Qz_DoMethod(pages, kGroupAddTail, qztest::TestGadget::make({.minWidth = 60, .minHeight = 40}));
  Qz_DoMethod(pages, kGroupAddTail, panel);
  Qz_Object* window = ui.window("Panels", 10, 10, 200, 160);
  ASSERT_NE(window, nullptr);
  Qz_DoMethod(window, kGroupAddTail, pages);
  ASSERT_TRUE(ui.open(window));
  Qz_Object* pageGroup = reinterpret_cast<Qz_Object*>(Qz_DoMethod(pages, kPagesGetPageGroup));
  ui.post(window, pages, kGroupShowPage, 0u);
  ASSERT_TRUE(ui.settle(window));
  ASSERT_EQ(Qz_DoMethod(pageGroup, kGroupGetPageIndex), 0u);

  Qz_Object* gadget = qztest::TestGadget::make({.minWidth = 40, .minHeight = 20});
  Qz_Object* tool = Qz_CreateObject("RootTool");
  ASSERT_NE(tool, nullptr);
  Qz_DoMethod(tool, kToolSetOptions, gadget);
  Qz_DoMethod(tool, kToolActivate, 1u);
  ASSERT_TRUE(ui.settle(window));
  EXPECT_EQ(Qz_DoMethod(pageGroup, kGroupGetPageIndex), 1u);
  qztest::GadgetLog& log = qztest::TestGadget::log(gadget);
  EXPECT_GT(log.drawCount(), 0);
  EXPECT_FALSE(log.drawnOn(std::this_thread::get_id()));

  Qz_DoMethod(tool, kToolDeactivate, 1u);
  ASSERT_TRUE(ui.settle(window));
  Qz_DisposeObject(tool);  // disposes its options
  base->panelGroups[0] = saved[0];
  base->panelGroups[1] = saved[1];
  ui.dispose(window);
  Qz_CleanupToolOptionsPluginClass();
  Qz_CleanupRootPluginClass();
}

}  // namespace
