// The save-for-the-web window on the headless screen: options reach the
// worker's trial file, Cancel leaves nothing behind, Save copies the trial.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/web_save_dialog.h"
#include "gadgets/qz_choice.h"
#include "gadgets/qz_sliders.h"
#include "gadgets/qz_window.h"
#include "image/image_shell.h"
#include "image/image_view_internal.h"
#include "image/qz_image.h"
#include "objects/object_services.h"
#include "objects/message_box.h"
#include "support/pattern_ppm.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"
#include "web_print_support.h"

namespace {

using qz::web::WebSaveDialog;
using Gadget = WebSaveDialog::Gadget;

class WebSaveDialogTest : public ::testing::Test {
 protected:
  // Writes the test pattern as p.ppm in the temporary folder and loads it into image_. A failed
  // load ends the test here, because gtest skips the body after a fatal failure in SetUp.
  // Resetting the message box script keeps answers and shown boxes from an earlier test out of
  // this one.
  void SetUp() override {
    qztest::WritePattern(dir_.file("p.ppm"), kWidth, kHeight);
    image_ = qztest::LoadPlain(dir_.file("p.ppm"));
    ASSERT_NE(image_, nullptr);
    qz::msgbox::resetScript();
  }
  void TearDown() override {
    // The save-name hook is cleared first because the tests install lambdas that capture their own
    // locals by reference; left in place, a hook would outlive them. image_ is disposed only when
    // SetUp managed to load it.
    qz::web::setSaveNameRequest({});
    if (image_ != nullptr) Qz_DisposeObject(&image_->object);
  }
  // Waits (boundedly) until the dialog has finished more than `count` estimates.
  bool estimatedBeyond(const WebSaveDialog& d, uint32_t count) {
    // Polls once per Delay(1) for at most 1500 rounds, so a worker that never finishes fails the
    // caller's assertion instead of hanging. The count is read again after the loop because the
    // loop can end on the bound.
    for (int i = 0; i < 1500 && d.estimates() <= count; ++i) Delay(1);
    return d.estimates() > count;
  }
  // Clicks the centre of the gadget's layout box (a box at left 10, width 40 gives x = 30). It
  // then settles the window so the click has been handled before the caller looks at the dialog.
  void press(WebSaveDialog& d, Gadget which) {
    Qz_Object* window = d.gadget(Gadget::Window);
    const Qz_LayoutBox b = qztest::UiHarness::box(d.gadget(which));
    ui_.click(window, b.left + b.width / 2, b.top + b.height / 2);
    ui_.settle(window);
  }
  // The dialog opened on the image with Save pressed once its first
  // estimate is made (run() then answers true); null when it did not open.
  std::unique_ptr<WebSaveDialog> pressedSave(Qz_Image* image) {
    auto d = WebSaveDialog::open(image);
    if (d && estimatedBeyond(*d, 0)) press(*d, Gadget::Save);
    return d;
  }
  std::string label(Qz_Object* text) {
    // kRootGetLabel answers the label pointer as a word; its text is copied into a std::string
    // here.
    return reinterpret_cast<const char*>(Qz_DoMethod(text, kRootGetLabel));
  }

  // 41 x 29 is the size each trial is expected to keep, hence the "41x29" in the identify checks.
  static constexpr int32_t kWidth = 41, kHeight = 29;
  qztest::UiHarness ui_;
  qztest::TempDir dir_;
  Qz_Image* image_ = nullptr;
};

TEST_F(WebSaveDialogTest, AChosenJpegQualityGivesADecodableTrialOfTheImagesSize) {
  auto d = WebSaveDialog::open(image_);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(estimatedBeyond(*d, 0));
  // Taken after the first estimate, so the wait below needs a new estimate brought on by the
  // quality change, not the one made at opening.
  const uint32_t before = d->estimates();
  Qz_Object* window = d->gadget(Gadget::Window);
  // The slider value 20 is posted through the window, the same route a user change takes.
  ui_.post(window, d->gadget(Gadget::JpegQuality), kValueSet, 20);
  ASSERT_TRUE(estimatedBeyond(*d, before));
  // Settling lets the compressed-size label update reach the window before it is read.
  ui_.settle(window);
  EXPECT_EQ(qztest::MagickIdentify(d->trialFile()), "JPEG 41x29");
  const auto bytes = int64_t(std::filesystem::file_size(d->trialFile()));
  // The label must match the size of the trial file now on disk, so it describes this trial and
  // not an earlier one.
  EXPECT_EQ(label(d->gadget(Gadget::CompressedSize)), "Compressed Size: " + qz::web::sizeText(bytes));
  press(*d, Gadget::Cancel);
  EXPECT_FALSE(d->run());
}

TEST_F(WebSaveDialogTest, ChoosingGifMakesAGifTrial) {
  auto d = WebSaveDialog::open(image_);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(estimatedBeyond(*d, 0));
  const uint32_t before = d->estimates();
  // Mark 2 in the format choice is the GIF entry, as the identify check below expects.
  ui_.post(d->gadget(Gadget::Window), d->gadget(Gadget::FormatChoice), kMutualExcludeMark, 2);
  ASSERT_TRUE(estimatedBeyond(*d, before));
  EXPECT_EQ(qztest::MagickIdentify(d->trialFile()), "GIF 41x29");
  press(*d, Gadget::Cancel);
  // run() is called only to let the cancelled dialog finish; its answer is not checked here.
  d->run();
}

TEST_F(WebSaveDialogTest, CancelRemovesTheTrialFileAndReleasesTheImage) {
  std::string trial;
  {
    auto d = WebSaveDialog::open(image_);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(estimatedBeyond(*d, 0));
    // The path is copied out because the dialog that owns it no longer exists at the final checks.
    trial = d->trialFile();
    EXPECT_TRUE(std::filesystem::exists(trial));
    press(*d, Gadget::Cancel);
    EXPECT_FALSE(d->run());
  }
  EXPECT_FALSE(std::filesystem::exists(trial));
  EXPECT_EQ(image_->lockCount.load(), 0);
}

// A picture shown in its window: after the web save its status line names
// the file the save wrote (web.jpg), not what an earlier save of the
// picture itself left there (Ctrl+S, p.ppm).
TEST_F(WebSaveDialogTest, TheStatusLineNamesTheFileTheWebSaveWrote) {
  // A second load of the same file, this one shown in a view with a window, unlike image_.
  Qz_Image* shown = Qz__LoadImageA(dir_.file("p.ppm").c_str(), nullptr, nullptr, 4, nullptr);
  ASSERT_NE(shown, nullptr);
  Qz_Object* view = Qz_CurrentViewOf(shown);
  // A null view leaves the window null, so the assertion stops the test.
  Qz_Object* window = view ? Qz_SearchHierachyForClassId(view, kWindowClassId) : nullptr;
  ASSERT_NE(window, nullptr);
  // Settles first, then reads the view's status text on the window's thread. A missing text object
  // or label reads as an empty string.
  auto statusLine = [&] {
    ui_.settle(window);
    std::string line;
    ui_.onWindowThread(window, [&] {
      Qz_Object* text = reinterpret_cast<qz::view::Qz_ImageView*>(view)->statusText;
      const auto* label = text ? reinterpret_cast<const char*>(Qz_DoMethod(text, kRootGetLabel)) : nullptr;
      line = label ? label : "";
    });
    return line;
  };
  // Saving the picture under its own name first sets the status line to p.ppm, so the later check
  // shows that the web save replaced it.
  ASSERT_TRUE(qz::saveToFile(shown, shown->name, "PPM", nullptr, 4));
  EXPECT_EQ(statusLine(), "Saved to " + dir_.file("p.ppm"));
  qz::web::setSaveNameRequest([&](std::string& folder, std::string& name) {
    folder = dir_.path();
    name = "web.jpg";
    return true;
  });
  // Save is pressed inside pressedSave, so run() answers true and saveTrialFile asks the hook
  // above for the name.
  auto d = pressedSave(shown);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->run());
  ASSERT_TRUE(d->saveTrialFile());
  // The dialog is destroyed before the status line is read.
  d.reset();
  EXPECT_EQ(statusLine(), "Saved to " + dir_.file("web.jpg"));
  EXPECT_STREQ(shown->name, dir_.file("p.ppm").c_str()) << "the picture keeps its own file";
  Qz_DisposeObject(&shown->object);
}

// Save starts from the picture's name with the chosen format's extension;
// the question before replacing names the file, and No asks again with the
// name kept.
TEST_F(WebSaveDialogTest, SaveCopiesTheTrialFileAndAsksBeforeReplacing) {
  // offered collects every name the dialog proposes to the hook; cancelSecond makes the hook
  // refuse the second request.
  std::vector<std::string> offered;
  bool cancelSecond = false;
  qz::web::setSaveNameRequest([&](std::string& folder, std::string& name) {
    offered.push_back(name);
    if (cancelSecond && offered.size() == 2) return false;
    folder = dir_.path();
    name = "web.jpg";
    return true;
  });
  auto d = pressedSave(image_);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->run());
  ASSERT_TRUE(d->saveTrialFile());
  // Only one request is made, because web.jpg did not exist yet, so there is no replace question
  // and no second prompt.
  EXPECT_EQ(offered, std::vector<std::string>{"p.jpg"}) << "the picture's name as JPEG";
  EXPECT_EQ(qztest::fileContents(dir_.file("web.jpg")), qztest::fileContents(d->trialFile()));
  EXPECT_TRUE(qz::msgbox::shownBoxes().empty());

  // Gives web.jpg contents that differ from the trial, so an overwrite would show.
  std::ofstream(dir_.file("web.jpg")) << "kept";
  offered.clear();
  cancelSecond = true;
  // The replace question is answered Cancel. The dialog then asks for a name again with web.jpg
  // kept, and the hook refuses that second request, so saveTrialFile answers false.
  qz::msgbox::scriptAnswer(qz::msgbox::Answer::Cancel);
  EXPECT_FALSE(d->saveTrialFile());
  EXPECT_EQ(qztest::fileContents(dir_.file("web.jpg")), "kept");
  EXPECT_EQ(offered, (std::vector<std::string>{"p.jpg", "web.jpg"})) << "asked again with the name kept";
  ASSERT_EQ(qz::msgbox::shownBoxes().size(), 1u);
  EXPECT_EQ(qz::msgbox::shownBoxes()[0].text,
            "\"" + dir_.file("web.jpg") + "\"\nThe file already exists. Replace it?");
}

}  // namespace
