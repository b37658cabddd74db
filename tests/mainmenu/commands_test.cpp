// The command table: each id sends the expected method to the expected
// target, or calls the expected requester, with a stand-in for what the
// program would do; and the commands whose state matters, run for real.
#include <cinttypes>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "main_menu_env.h"
#include "objects/async_methods.h"
#include "platform/exec.h"
#include "platform/menu_bar.h"
#include "image/image_shell.h"
#include "image/unsaved_changes.h"
#include "support/pattern_ppm.h"

namespace qztest {
namespace {

using qz::app::MenuEffects;

// Records what a command asks for, naming the objects it knows. Sends run
// for real only on images the command made itself.
class Recorder final : public MenuEffects {
 public:
  // Labels for known words in the log; a word not named here is printed as a number or as "ptr".
  std::map<QzWord, std::string> names;
  std::vector<std::string> log;
  // The reply confirm() gives once `answers` is used up.
  bool answer = true;

  // A named word prints its name; a small word prints in decimal; a word in the top 64K of the
  // 32-bit range prints as a signed value, so 0xFFFFFFA6 prints -90 as in case 95; anything else
  // prints "ptr".
  std::string name(QzWord w) {
    if (w == 0) return "0";
    if (auto it = names.find(w); it != names.end()) return it->second;
    if (w < 0x10000) return std::to_string(w);
    if (w > 0xFFFF0000u && w <= 0xFFFFFFFFu) return std::to_string(int32_t(uint32_t(w)));  // a negative word
    return "ptr";
  }
  // Each word is prefixed with a space, giving log lines such as "send doc 0x100078 1 8 6 8".
  std::string words(const std::vector<QzWord>& args) {
    std::string out;
    for (QzWord a : args) out += " " + name(a);
    return out;
  }
  // Lowercase hex with no padding, matching the method codes written in the cases.
  static std::string hex(uint32_t method) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%" PRIx32, method);
    return buf;
  }
  // Every send is logged; a target named anything but "new" gets 0 back without the method
  // running, while unnamed targets and images named "new" are run for real.
  QzWord send(Qz_Object* target, uint32_t method, const std::vector<QzWord>& args) override {
    const QzWord t = reinterpret_cast<QzWord>(target);
    log.push_back("send " + name(t) + " " + hex(method) + words(args));
    if (names.count(t) && names[t] != "new") return 0;
    // Eight extra zero words follow the given ones, so a method that reads further into the array
    // finds zeros.
    std::vector<QzWord> padded(args);
    padded.resize(args.size() + 8, 0);
    return Qz_DoMethodA(target, method, padded.data());
  }
  // Posts are only logged; none is run.
  void post(Qz_Object* target, uint32_t method, const std::vector<QzWord>& args) override {
    log.push_back("post " + name(reinterpret_cast<QzWord>(target)) + " " + hex(method) + words(args));
  }
  // A null image is logged as "-"; every call returns 0 without running anything.
  QzWord call(const char* function, Qz_Image* image, const std::vector<QzWord>& args) override {
    log.push_back(std::string("call ") + function + " " + (image ? name(reinterpret_cast<QzWord>(image)) : "-") +
                  words(args));
    return 0;
  }
  // The answers given in turn, `answer` once they run out.
  std::vector<bool> answers;
  // Logs "ask", then takes answers from the front in order; with answers {true, false} the first
  // question gets true, the second false, and any later one `answer`.
  bool confirm(const char*) override {
    log.push_back("ask");
    if (answers.empty()) return answer;
    const bool next = answers.front();
    answers.erase(answers.begin());
    return next;
  }
  void showHelp(const std::string& page) override { log.push_back("help " + page); }
  // Disposal is only logged here; the image stays until the test's DisposeAll.
  void dispose(Qz_Image* image) override { log.push_back("dispose " + name(reinterpret_cast<QzWord>(image))); }
};

QzWord w(const void* p) { return reinterpret_cast<QzWord>(p); }

// Only the bars are built; no main menu is set and no document exists until a test makes one.
class Commands : public MainMenuTest {
 protected:
  void SetUp() override { ASSERT_NE(Qz__CreateMainMenuBar(), nullptr); }
  void TearDown() override {
    qz::app::destroyMainMenuBars();
    MainMenuTest::TearDown();
  }
  // Waits for asynchronous disposals to finish (a document leaves the list first).
  static bool listed(Qz_Image* image) {
    Qz_ImageBase* base = Qz_GetImageBase();
    ObtainSemaphore(&base->semaphore);
    bool found = false;
    for (Qz_Image* i = first_image(base); i && !found; i = next_image(i)) found = i == image;
    ReleaseSemaphore(&base->semaphore);
    return found;
  }
  // Polls every 10 ms for at most 500 rounds, about five seconds; it returns silently on timeout,
  // so the caller checks listed() again.
  static void waitUntilGone(Qz_Image* image) {
    for (int i = 0; i < 500 && listed(image); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

// Bit flags naming the extra images a case sets up before its command runs; they can be combined.
enum With : uint32_t { kNothing = 0, kAlpha = 1, kSecondary = 2 };

// selector is passed to runMenuCommand with the id; effects is the log expected when the build can
// carry the command out, and an empty log is expected otherwise.
struct Case {
  uint16_t id;
  uint32_t selector;
  uint32_t with;
  std::vector<std::string> effects;  // when the build can carry the command out
};

// The opening sends of the commands that build a new paint layer of the 8 x 6 test document: its
// target is named "new" as soon as it is first sent to, so these sends run for real.
const std::string kMade = "send new 0x100078 1 8 6 8";
// Its target and argument are unnamed pointers, so Recorder runs this send for real too.
const std::string kMadeMode = "send ptr 0x10005a ptr";
const std::string kMadeDocument = "send new 0x13000a new";

// Every command of the table, in id order.
const Case kCases[] = {
    {51, 1, kNothing, {"post app 0x13003c 0"}},
    {52, 1, kNothing, {"post doc 0x130046"}},
    {53, 1, kNothing, {"post doc 0x130047"}},
    {54, 1, kNothing, {"post doc 0x130048"}},
    {55, 1, kNothing, {"call Qz__SaveImageForTheWeb doc"}},
    {56, 1, kNothing, {"call Qz_ShowPageSetupReq doc"}},
    {57, 1, kNothing, {"call Qz_PrintImage doc"}},
    {59, 1, kNothing, {"call BatchProcess -"}},
    {60, 1, kNothing, {"call Qz_DoNewImageReq -"}},
    {61, 1, kNothing, {"post doc 0x7fff0010"}},
    {62, 1, kNothing, {"call Qz__SendScannerRequest - 2024 0 0"}},
    {63, 1, kNothing, {"call Qz__SendScannerRequest - 2025 0 0"}},
    {64, 1, kNothing, {"call ScreenGrabQZIO:load -"}},
    {65, 1, kNothing, {"dispose doc"}},
    {66, 1, kNothing, {"dispose doc"}},
    {67, 1, kNothing, {"call QuillantrixPrefs -"}},
    {68, 1, kNothing, {"call Qz__ShowAutoUpdateRequester -"}},
    {69, 1, kNothing, {"post app 0x7000a"}},
    {73, 1, kNothing, {"send doc 0x100078 1 8 6 8"}},
    {74, 1, kNothing, {"send doc 0x100078 2 8 6 24"}},
    {75, 1, kNothing, {"send doc 0x100082 layer"}},
    {76, 1, kNothing, {"send layer 0x10024e 0 0 8 6"}},
    {77, 1, kNothing, {"send layer 0x10024e 0 0 8 6"}},
    {78, 1, kNothing, {"call Qz__ScaleImage doc 16 12 36"}},
    {79, 1, kNothing, {"call Qz__ScaleImage doc 4 3 36"}},
    {80, 1, kNothing, {"call Qz_DoScaleRequestor doc"}},
    {81, 1, kNothing, {"call Qz_DoScaleRequestor layer"}},
    {83, 1, kNothing, {"call Qz_ShowSnapToGridReq -"}},
    {84, 1, kNothing, {}},
    {85, 1, kNothing, {"send doc 0x100302"}},
    {86, 1, kNothing, {"send doc 0x1002ee"}},
    {87, 1, kNothing, {"post doc 0x44003c"}},
    {88, 1, kNothing, {"send layer 0x1002c6"}},
    {89, 1, kNothing, {"call Qz__TransformImage doc 0 260"}},
    {90, 1, kNothing, {"call Qz__TransformImage doc 0 772"}},
    {91, 1, kNothing, {"call Qz__TransformImage doc 0 516"}},
    {92, 1, kNothing, {"call Qz__TransformImage doc 0 1280"}},
    {93, 1, kNothing, {"call Qz__TransformImage doc 0 1792"}},
    {94, 1, kNothing, {"call Qz__TransformImage doc 0 1536"}},
    {95, 1, kNothing, {"call Qz__TransformImage doc -90 4"}},
    {96, 1, kNothing, {"call Qz__TransformImage doc 90 4"}},
    {97, 1, kNothing, {"call Qz__TransformImage doc 180 4"}},
    {98, 1, kNothing, {"call Qz_DoTransformRequestor doc"}},
    {100, 1, kNothing, {"call Qz_DoAddSpaceReq doc"}},
    {101, 1, kNothing, {"send layer 0x1002c6"}},
    {102, 1, kNothing, {"send layer 0x1002bc"}},
    {103, 1, kNothing, {"call Qz__AboutQuillantrix -"}},
    {104, 4, kNothing, {"call Qz__LoadImageA:layer -"}},
    {105, 4, kSecondary, {"post sec 0x130046"}},
    {106, 4, kNothing, {kMade, kMadeMode, kMadeDocument, "send layer 0x100226 new"}},
    {107, 4, kSecondary, {"send layer 0x100226 0"}},
    {108, 3, kNothing, {kMade, kMadeMode, kMadeDocument, "send layer 0x100230 new"}},
    {109, 3, kNothing, {"call Qz__LoadImageA:layer -"}},
    {110, 3, kAlpha, {"post alpha 0x130046"}},
    {111, 3, kAlpha, {"send layer 0x100230 0"}},
    {112, 1, kNothing, {"send doc 0x1000dc"}},
    {113, 2, kNothing, {"send doc 0x1000e6"}},
    {114, 2, kNothing, {"send doc 0x100078 1 8 6 8"}},
    {115, 2, kNothing, {"send doc 0x100262"}},
    {116, 2, kNothing, {"send doc 0x10026c"}},
    {117, 2, kNothing, {"send doc 0x100276"}},
    {118, 2, kNothing, {"send doc 0x100280"}},
    {119, 2, kNothing, {kMade, kMadeMode, kMadeDocument, "send layer 0x100230 new", "send doc 0x1000c8 layer"}},
    {120, 2, kAlpha, {"send layer 0x100230 0"}},
    {123, 1, kNothing, {"help Data/Help/index.html#start"}},
    {124, 1, kNothing, {"help Data/Help/index.html"}},
    {125, 1, kNothing, {"help Data/Help/index.html#index"}},
    {126, 1, kNothing, {"help Data/Help/index.html#search"}},
    {129, 1, kNothing, {"help Data/Help/index.html#tutorials"}},
    {131, 1, kNothing, {"call TipOfTheDay -"}},
    {132, 2, kNothing, {"send doc 0x100078 1 8 6 8"}},
    {133, 1, kNothing, {"call Qz__CopyImage doc 0"}},
    {135, 1, kNothing, {"call Qz_UndoImageAction doc"}},
    {136, 1, kNothing, {"call Qz_RedoImageAction doc"}},
    {137, 1, kNothing, {"call ClipboardQZIO:save doc"}},
    {138, 1, kNothing, {"call ClipboardQZIO:load -"}},
    {139, 1, kNothing, {"post app 0x13003d 0 0"}},
    {142, 1, kNothing, {"post doc 0x100054"}},
    {143, 1, kNothing, {"send doc 0x1000d2 0"}},
    {144, 1, kNothing, {}},
};

// The first loop only checks that every table command has a case; the second runs each case on a
// fresh 8 x 6 document, which is where numbers such as "16 12" (double) and "4 3" (half) in the
// cases come from.
TEST_F(Commands, EachIdSendsItsMethodToItsTarget) {
  std::set<uint16_t> covered;
  for (const Case& c : kCases) covered.insert(c.id);
  for (const qz::app::MenuCommand& command : qz::app::menuCommands())
    EXPECT_TRUE(covered.count(command.id)) << "command " << command.id << " has no case";

  Qz_ImageBase* base = Qz_GetImageBase();
  for (const Case& c : kCases) {
    SCOPED_TRACE("command " + std::to_string(c.id));
    Qz_Image* doc = Document(8, 6);
    ASSERT_NE(doc, nullptr);
    Qz_Image* layer = doc->activeLayer;
    ASSERT_NE(layer, nullptr);
    Recorder r;
    r.names = {{w(doc), "doc"}, {w(layer), "layer"}, {w(base->applicationImage), "app"}};
    // An extra document is attached to the layer with method 0x100230 and must report 1; it is
    // named so the case's log can refer to it as "alpha".
    if (c.with & kAlpha) {
      Qz_Image* alpha = Document(8, 6, false);
      ASSERT_EQ(Qz_DoMethod(&layer->object, 0x100230, alpha), 1u);
      r.names[w(alpha)] = "alpha";
    }
    if (c.with & kSecondary) {
      Qz_Image* secondary = Document(8, 6, false);
      ASSERT_EQ(Qz_DoMethod(&layer->object, 0x100226, secondary), 1u);
      r.names[w(secondary)] = "sec";
    }
    MakeActive(doc);  // a load makes the loaded image active
    // Images the command makes are "new".
    std::set<Qz_Image*> before;
    for (Qz_Image* i = first_image(base); i; i = next_image(i)) before.insert(i);
    const auto nameNew = [&] {
      for (Qz_Image* i = first_image(base); i; i = next_image(i))
        if (!before.count(i) && !r.names.count(w(i))) r.names[w(i)] = "new";
    };
    Qz_Image* made = nullptr;
    // These three commands build an image and then send to it or pass it on; Namer wraps the
    // recorder so the image is named "new" on its first 0x100078 send, before any later line that
    // mentions it is logged.
    if (c.id == 106 || c.id == 108 || c.id == 119) {
      // The new image is made inside the command: name it as soon as it exists.
      struct Namer final : MenuEffects {
        Recorder& r;
        Qz_Image*& made;
        Namer(Recorder& rec, Qz_Image*& m) : r(rec), made(m) {}
        QzWord send(Qz_Object* t, uint32_t m, const std::vector<QzWord>& a) override {
          // Only an unnamed target is taken as new, so the same method sent to doc (as in case 73)
          // keeps the name "doc".
          if (m == 0x100078 && !r.names.count(w(t))) {
            made = reinterpret_cast<Qz_Image*>(t);
            r.names[w(t)] = "new";
          }
          // Forwarded after naming, so Recorder logs the target as "new" and, by its rule, runs
          // the send for real.
          return r.send(t, m, a);
        }
        void post(Qz_Object* t, uint32_t m, const std::vector<QzWord>& a) override { r.post(t, m, a); }
        QzWord call(const char* f, Qz_Image* i, const std::vector<QzWord>& a) override { return r.call(f, i, a); }
        bool confirm(const char* t) override { return r.confirm(t); }
        void showHelp(const std::string& p) override { r.showHelp(p); }
        void dispose(Qz_Image* i) override { r.dispose(i); }
      } namer(r, made);
      qz::app::runMenuCommand(c.id, c.selector, namer);
    } else {
      qz::app::runMenuCommand(c.id, c.selector, r);
    }
    nameNew();
    // A command the build cannot carry out must log nothing at all.
    const std::vector<std::string> expected = qz::app::menuCommandAvailable(c.id) ? c.effects : std::vector<std::string>{};
    EXPECT_EQ(r.log, expected);
    // The image built by the command carries the menu's mark, which Apply Alpha uses to decide
    // whether to dispose it.
    if (made) {
      EXPECT_TRUE(qz::app::madeByMenu(made));
    }
    // Every path let the image's lock go.
    ASSERT_TRUE(Qz_LockImageA(doc, kQzLockExclusive, nullptr));
    Qz_UnlockImageA(doc, kQzLockExclusive, nullptr);
    // Every image goes between cases, so each case starts from one fresh document.
    DisposeAll();
  }
}

// No document exists yet, so only the application image is named.
TEST_F(Commands, NothingHappensWithoutTheirTarget) {
  Recorder r;
  r.names = {{w(Qz_GetImageBase()->applicationImage), "app"}};
  // No image: the commands that need one do nothing; the others still run.
  for (uint16_t id : {52, 57, 61, 65, 73, 75, 88, 89, 92, 112, 119, 120, 133, 135, 136, 137, 143})
    qz::app::runMenuCommand(id, 1, r);
  EXPECT_TRUE(r.log.empty());
  // Open needs no image, so it still posts to the application image.
  qz::app::runMenuCommand(51, 1, r);
  EXPECT_EQ(r.log, (std::vector<std::string>{"post app 0x13003c 0"}));
  // An image with no alpha image: the alpha selector has nothing to save.
  r.log.clear();
  Qz_Image* doc = Document(8, 6);
  ASSERT_NE(doc, nullptr);
  // The document's layer has no alpha image, so these commands find nothing to act on under any of
  // their selectors.
  for (uint32_t selector : {3u, 4u}) qz::app::runMenuCommand(110, selector, r);
  qz::app::runMenuCommand(111, 3, r);
  qz::app::runMenuCommand(120, 2, r);
  EXPECT_TRUE(r.log.empty());
}

// The command handler and the scanner call are found by their plain names,
// as the rest of the exported interface is.
TEST(CommandNames, TheHandlerAndTheScannerCallAreExportedByPlainName) {
  // RTLD_DEFAULT searches the symbols already loaded into the process, so a match means each name
  // is exported unmangled.
  for (const char* name : {"MenuFunc", "Qz__SendScannerRequest"}) EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

// The are-you-sure flag, set while it lives.
struct CloseQuestionOn {
  // Set on construction and cleared in the destructor, so the flag is reset even when a failed
  // assertion ends the test early.
  CloseQuestionOn() { Qz_GetImageBase()->closeQuestion.store(1); }
  ~CloseQuestionOn() { Qz_GetImageBase()->closeQuestion.store(0); }
};

TEST_F(Commands, CloseAsksFirstWhenTheAreYouSureFlagIsSetAndRevertNeedsAName) {
  CloseQuestionOn closeQuestion;
  struct Case {
    const char* name;
    uint16_t id;
    bool answer;
    std::vector<std::string> effects;
  };
  // With the flag set, both Close and Close All ask first; Cancel stops before any disposal.
  const Case cases[] = {{"close, OK", 65, true, {"ask", "dispose doc"}},
                        {"close, Cancel", 65, false, {"ask"}},
                        {"close all, OK", 66, true, {"ask", "dispose doc"}},
                        {"close all, Cancel", 66, false, {"ask"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* doc = Document(8, 6);
    Recorder r;
    r.names = {{w(doc), "doc"}};
    r.answer = c.answer;
    qz::app::runMenuCommand(c.id, 1, r);
    EXPECT_EQ(r.log, c.effects);
    DisposeAll();
  }
  // An image never saved has no file to go back to.
  Qz_Image* doc = Document(8, 6);
  // With no name the image has no file, so Revert does nothing, without even asking.
  std::free(doc->name);
  doc->name = nullptr;
  Recorder r;
  qz::app::runMenuCommand(61, 1, r);
  EXPECT_TRUE(r.log.empty());
}

// Close All goes through the pictures in the order they were opened: each
// with unsaved changes is asked about and closed when let go; Cancel keeps
// that one and those after it, the ones before it are closed.
TEST_F(Commands, CloseAllClosesEachPictureLetGoUntilCancel) {
  struct Case {
    const char* name;
    std::vector<bool> changed;
    std::vector<bool> answers;
    std::vector<std::string> effects;
  };
  // First case: a is changed and let go, b is changed and kept by Cancel, so b and c stay. Second:
  // a is unchanged and goes without a question, then Cancel keeps b. Third: b is unchanged and
  // closes without asking.
  const Case cases[] = {
      {"OK, then Cancel", {true, true, false}, {true, false}, {"ask", "dispose a", "ask"}},
      {"unchanged, then Cancel", {false, true, false}, {false}, {"dispose a", "ask"}},
      {"OK to each", {true, false, true}, {true, true}, {"ask", "dispose a", "dispose b", "ask", "dispose c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    const char* names[] = {"a", "b", "c"};
    for (size_t i = 0; i < c.changed.size(); ++i) {
      Qz_Image* doc = Document(8, 6);
      ASSERT_NE(doc, nullptr);
      // Marking saved first makes "changed" mean exactly whether an edit was noted afterwards.
      Qz_MarkImageSaved(doc);
      if (c.changed[i]) Qz_NoteImageEdit(doc);
      r.names[w(doc)] = names[i];
    }
    r.answers = c.answers;
    qz::app::runMenuCommand(66, 1, r);
    EXPECT_EQ(r.log, c.effects);
    DisposeAll();
  }
}

// Revert throws away what its file lacks: only then is it asked about, and
// Cancel leaves the picture alone (the are-you-sure flag is for closing).
TEST_F(Commands, RevertAsksFirstOnlyAboutUnsavedChanges) {
  // The flag is on to show it plays no part: unchanged, with answer false, still reverts without a
  // question.
  CloseQuestionOn closeQuestion;
  Qz_ImageBase* base = Qz_GetImageBase();
  struct Case {
    const char* name;
    bool changed;
    bool answer;
    bool reverts;
  };
  const Case cases[] = {{"unchanged", false, false, true}, {"changed, OK", true, true, true},
                        {"changed, Cancel", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* doc = Document(8, 6);
    ASSERT_NE(doc, nullptr);
    Qz_MarkImageSaved(doc);
    if (c.changed) Qz_NoteImageEdit(doc);
    Recorder r;
    r.names = {{w(doc), "doc"}, {w(base->applicationImage), "app"}};
    r.answer = c.answer;
    qz::app::runMenuCommand(61, 1, r);
    std::vector<std::string> expected;
    // Only a changed picture is asked about, and it reverts unless the answer is Cancel.
    if (c.changed) expected.push_back("ask");
    if (c.reverts) expected.push_back("post doc 0x7fff0010");
    EXPECT_EQ(r.log, expected);
    DisposeAll();
  }
}

TEST_F(Commands, SnapTwiceReturnsToItsStartAndTheReRenderSwitchToggles) {
  Qz_ImageBase* base = Qz_GetImageBase();
  const int32_t start = base->gridOn.load();
  std::vector<std::pair<int32_t, int32_t>> seen;  // (snap word, check state)
  for (int i = 0; i < 2; ++i) {
    // Runs with the program's own effects, so the snap word and the check mark really change.
    qz::app::runMenuCommand(84, 1, qz::app::programMenuEffects());
    seen.emplace_back(base->gridOn.load(), Qz_GetMenuItemState(qz::app::fullMenuBar(), 84));
  }
  // Starting from 0, the first run gives (1, 3) and the second (0, 1); starting from a set word it
  // gives (0, 1), then the start value with state 3.
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{start ? 0 : 1, start ? 1 : 3}, {start, start ? 3 : 1}}));

  Qz_Image* doc = Document(8, 6);
  Recorder r;
  r.names = {{w(doc), "doc"}};
  // Two switches, from either state, switch on once: one re-render.
  qz::app::runMenuCommand(142, 1, r);
  qz::app::runMenuCommand(142, 1, r);
  EXPECT_EQ(r.log, (std::vector<std::string>{"post doc 0x100054"}));
}

TEST_F(Commands, ApplyAlphaDisposesOnlyAnAlphaImageTheMenuMade) {
  Qz_Image* doc = Document(8, 6);
  ASSERT_NE(doc, nullptr);
  Qz_Image* layer = doc->activeLayer;
  MenuEffects& program = qz::app::programMenuEffects();

  // Made by "Make Alpha from Layer": "Apply Alpha to Layer" disposes it.
  qz::app::runMenuCommand(119, 2, program);
  Qz_Image* made = layer->firstSource;
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(qz::app::madeByMenu(made));
  EXPECT_TRUE(listed(made));
  // Disposal is asynchronous, so the image may still be listed just after the command;
  // waitUntilGone polls until it leaves the list.
  qz::app::runMenuCommand(120, 2, program);
  EXPECT_EQ(layer->firstSource, nullptr);
  waitUntilGone(made);
  EXPECT_FALSE(listed(made));

  // An open document chosen as the alpha image is only detached.
  Qz_Image* other = Document(8, 6, false);
  // Making another document makes it active, so doc is made active again before the layer is used.
  MakeActive(doc);
  Qz_DoMethod(&layer->object, 0x100230, other);
  ASSERT_EQ(layer->firstSource, other);
  EXPECT_FALSE(qz::app::madeByMenu(other));
  // An image not marked as made by the menu is only detached and stays in the list.
  qz::app::runMenuCommand(120, 2, program);
  EXPECT_EQ(layer->firstSource, nullptr);
  EXPECT_TRUE(listed(other));
}

}  // namespace
}  // namespace qztest

namespace qztest {
namespace {

TEST_F(Commands, QuarterTurnsGoTheWayTheirLabelsSay) {
  struct Case {
    uint16_t id;
    int32_t width, height;
    int32_t fromX, fromY;  // the old pixel that lands top left
  };
  // A 3 x 2 picture: clockwise brings the bottom-left corner to the top left,
  // anticlockwise the top-right one, a half turn the bottom-right one.
  const Case cases[] = {{95, 2, 3, 0, 1}, {96, 2, 3, 2, 0}, {97, 3, 2, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A 3 x 2 pattern document, so each corner has a distinct colour to trace.
    Qz_Image* doc = Document(3, 2);
    ASSERT_NE(doc, nullptr);
    qz::app::runMenuCommand(c.id, 1, qz::app::programMenuEffects());
    // The image is settled before its size and planes are read.
    Qz__SettleImage(doc);
    EXPECT_EQ(doc->width, c.width);
    EXPECT_EQ(doc->height, c.height);
    // Red and green of the new top-left pixel must match the pattern at the old pixel given by
    // fromX and fromY.
    EXPECT_EQ(doc->r[0][0], PatternRed(c.fromX, c.fromY));
    EXPECT_EQ(doc->g[0][0], PatternGreen(c.fromX, c.fromY));
    DisposeAll();
  }
}

}  // namespace
}  // namespace qztest
