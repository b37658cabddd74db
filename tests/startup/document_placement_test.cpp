// A picture named before the panel column and the tool bar are on the
// screen opens beside the column and below the tool bar, on top, however
// the threads that open the three windows take turns. On a busy machine the
// Image Control panel is drawn, or a second start hands its picture over,
// before the column's and the tool bar's threads have opened them; the
// picture's window then took the column's unopened box for its place, and
// the column, opening wider over it, hid it whole.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "gadgets/qz_window.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "image/image_shell.h"
#include "image/qz_image.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/exec.h"
#include "platform/handover.h"
#include "platform/windows.h"
#include "support/object_tree.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;

// A picture of one colour, 120 by 80.
void writeRedPicture(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n120 80\n255\n";
  for (int i = 0; i < 120 * 80; ++i) out << char(0xFF) << char(0) << char(0);
}

Qz_Image* firstDocument() {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  Qz_Image* image = first_image(base);
  ReleaseSemaphore(&base->semaphore);
  return image;
}

Window* documentWindow() {
  Qz_Image* image = firstDocument();
  Qz_Object* view = image ? Qz_CurrentViewOf(image) : nullptr;
  return view ? Qz__PlatformWindowOf(Qz_SearchHierachyForClassId(view, kWindowClassId)) : nullptr;
}

// Up to 20 seconds: sanitizer builds on a busy machine are slow. True as
// soon as it is done: a window being fitted may show something else a
// moment later.
bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 4000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

Qz_Object* imageControlPanel() {
  std::vector<Qz_Object*> panels;
  for (Qz_Object* container : qztest::FindAllOf(Qz_GetImageBase()->panelWindow, "PluginContainer")) {
    const std::vector<Qz_Object*> found = qztest::FindAllOf(container->super, "ImageControlPlugin");
    panels.insert(panels.end(), found.begin(), found.end());
  }
  return panels.size() == 1 ? panels[0] : nullptr;
}

struct Case {
  const char* id;
  const char* name;
  // Names the picture while the column and the tool bar are still shut.
  void (*name_picture)(const std::string& path);
};

const Case kCases[] = {
    {"CommandLine", "named on the command line, the panel drawn before the column opened",
     [](const std::string& path) {
       qz::app::setPendingDocument(path);
       Qz_DoMethod(imageControlPanel(), kRootDraw);
     }},
    {"HandOver", "handed over by a second start",
     [](const std::string& path) {
       qz::host::copyDataReceived(kHandoverOpenFile, reinterpret_cast<const uint8_t*>(path.c_str()),
                                  path.size() + 1);
     }},
};

class DocumentPlacement : public testing::TestWithParam<Case> {
 protected:
  qztest::ScopedStateRoot state;
};

TEST_P(DocumentPlacement, APictureNamedBeforeTheColumnOpensShowsBesideIt) {
  SCOPED_TRACE(GetParam().name);
  const std::string picture = state.path() + "/early.ppm";
  writeRedPicture(picture);
  qz::app::StartupOptions options;
  options.messageBox = [](const char*, const char*, uint32_t) {};
  qz::app::Session s = qz::app::startUp(options);
  ASSERT_EQ(s.exitCode, qz::app::kExitOk);
  Qz_ImageBase* base = Qz_GetImageBase();
  ASSERT_NE(imageControlPanel(), nullptr);
  ASSERT_EQ(Qz__PlatformWindowOf(base->panelWindow), nullptr) << "the column opened before the program ran";

  GetParam().name_picture(picture);
  // Whatever the application's thread makes of it is done before the
  // column's and the tool bar's threads start: the worst order there is.
  Qz__SettleImage(base->applicationImage);
  if (firstDocument()) {
    EXPECT_TRUE(waitFor([] { return documentWindow() != nullptr; }));
  }

  // The three windows' outer boxes once the picture shows in the middle of
  // its window (read under the lock their threads move them under).
  struct Box {
    int left = 0, top = 0, width = 0, height = 0;
  } column, toolBar, document;
  bool open = false, shown = false;
  std::thread driver([&] {
    open = waitFor([&] {
      return Qz__PlatformWindowOf(base->panelWindow) && Qz__PlatformWindowOf(base->mainWindow) && firstDocument();
    });
    // The picture's view and window are made on the application's thread.
    if (open) Qz__SettleImage(base->applicationImage);
    open = open && waitFor([] { return documentWindow() != nullptr; });
    shown = open && waitFor([&] {
      const auto boxOf = [](const Window* w) { return Box{w->LeftEdge, w->TopEdge, w->Width, w->Height}; };
      Qz_LockHostCompose();
      column = boxOf(Qz__PlatformWindowOf(base->panelWindow));
      toolBar = boxOf(Qz__PlatformWindowOf(base->mainWindow));
      const Window* w = documentWindow();
      document = boxOf(w);
      const int borderTop = w->BorderTop;
      Qz_UnlockHostCompose();
      // The picture's middle: the frame's caption above it, the status line below.
      return qz::headless::screenPixel(document.left + document.width / 2, document.top + borderTop + 40) == kRed;
    });
    Qz_DoMethod(s.app, kRootClose);
  });
  qz::app::run(s);
  driver.join();
  ASSERT_TRUE(open) << "the column, the tool bar or the picture's window did not open";
  EXPECT_TRUE(shown) << "the picture does not show";
  EXPECT_GE(document.left, column.left + column.width) << "the picture's window is under the column";
  EXPECT_GE(document.top, toolBar.top + toolBar.height) << "the picture's window is under the tool bar";
  qz::app::shutDown(s);
}

INSTANTIATE_TEST_SUITE_P(Early, DocumentPlacement, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

}  // namespace
