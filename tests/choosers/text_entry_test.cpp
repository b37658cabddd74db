#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gadgets/measurement_units.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_window.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "objects/message_box.h"
#include "platform/windows.h"
#include "chooser_support.h"
#include "support/ui_harness.h"

namespace {

const char* textOf(Qz_Object* field) { return reinterpret_cast<const char*>(Qz_DoMethod(field, kStringEditGetText)); }

class TextFields : public testing::Test {
 protected:
  void SetUp() override {
    QzWindowHooks hooks{};
    hooks.editLostFocus = Qz_StringEditFocusLost;
    Qz_SetWindowHooks(&hooks);
  }
  void TearDown() override { Qz_SetWindowHooks(nullptr); }
  // Two text fields of up to 20 characters, one above the other, in an open window.
  bool openTwoFields() {
    a = Qz_CreateObject("StringEdit", kStringEditSetMaxLength, 20);
    b = Qz_CreateObject("StringEdit", kStringEditSetMaxLength, 20);
    win = ui.window("Fields", 100, 100, 200, 0);
    Qz_DoMethod(win, kGroupAddTail, ui.group(1, {a, b}, 6));
    return ui.open(win);
  }
  qztest::UiHarness ui;
  Qz_Object* a = nullptr;
  Qz_Object* b = nullptr;
  Qz_Object* win = nullptr;
};

TEST_F(TextFields, TextAndNumbersKeepTheirLimits) {
  Qz_Object* f = Qz_CreateObject("StringEdit");
  ASSERT_NE(f, nullptr);
  const std::string long300(300, 'x');
  Qz_DoMethod(f, kStringEditSetText, long300.c_str());
  EXPECT_EQ(std::strlen(textOf(f)), 256u);
  // A cut never splits a character: 255 bytes of "x" then a two-byte one.
  const std::string split = std::string(255, 'x') + "\xC3\xA9";
  Qz_DoMethod(f, kStringEditSetText, split.c_str());
  EXPECT_EQ(std::strlen(textOf(f)), 255u);
  struct Limit {
    QzWord asked, kept;
  };
  for (const Limit& l : {Limit{300, 255}, Limit{0, 0}, Limit{100, 100}, Limit{256, 255}})
    EXPECT_EQ(Qz_DoMethod(f, kStringEditSetMaxLength, l.asked), l.kept) << l.asked;

  struct Number {
    const char* text;
    QzWord value;
  };
  // Decimal as a user types it: "010" is ten, "0x10" sixteen; a text that is no whole number reads 0.
  for (const Number& n : {Number{"0x10", 16}, Number{"010", 10}, Number{"08", 8}, Number{"abc", 0},
                          Number{"-3", uint32_t(-3)}, Number{"2,5", 0}}) {
    Qz_DoMethod(f, kStringEditSetText, n.text);
    EXPECT_EQ(Qz_DoMethod(f, kStringEditGetNumber), n.value) << n.text;
  }
  qztest::Recorder r;
  r.watch(f, kStringEditSetText);
  r.watch(f, kStringEditSetNumber);
  Qz_DoMethod(f, kStringEditSetNumber, 42);
  EXPECT_STREQ(textOf(f), "42");
  EXPECT_EQ(r.values(kStringEditSetText).size(), 1u);  // a text field fires its text
  r.clear();
  Qz_DoMethod(f, kStringEditSetNumeric, 1);
  Qz_DoMethod(f, kStringEditSetText, "3,2");  // no number: nothing fires
  Qz_DoMethod(f, kStringEditSetText, "0x20");
  EXPECT_EQ(r.values(kStringEditSetNumber), std::vector<QzWord>{32});  // a numeric one its number
  Qz_DisposeObject(f);
}

// The platform's line editor takes over on a click and the text comes back
// when it loses the focus: one change for new text, none for the same.
TEST_F(TextFields, EditingFiresOnceForAChange) {
  ASSERT_TRUE(openTwoFields());
  qztest::Recorder r;
  r.watch(a, kStringEditSetText);
  const Qz_LayoutBox ba = qztest::UiHarness::box(a), bb = qztest::UiHarness::box(b);
  ASSERT_GT(ba.width, 40);

  struct Case {
    const char* name;
    std::string typed;
    bool enter;  // Enter ends editing instead of a click on the other field
    const char* text;
    std::size_t changes;
  };
  const Case cases[] = {
      {"typed, then a click elsewhere", "abc", false, "abc", 1},
      {"nothing typed", "", false, "abc", 0},
      {"typed, then Enter", "d", true, "abcd", 1},
      {"typed and taken back", "x", false, "abcd", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.clear();
    ui.click(win, ba.left + ba.width - 2, ba.top + 4);  // the caret goes to the end
    ASSERT_TRUE(ui.settle(win));
    ASSERT_NE(Qz_GetFocusedEditControl(), 0u);
    if (c.typed == "x") {
      qz::headless::typeText("x");
      qz::headless::typeKey(qz::host::kVkBack, 8);
    } else if (!c.typed.empty()) {
      qz::headless::typeText(c.typed);
    }
    if (c.enter) qz::headless::typeKey(qz::host::kVkReturn, '\r');
    else ui.click(win, bb.left + 4, bb.top + 4);
    ASSERT_TRUE(ui.settle(win));
    ASSERT_TRUE(ui.settle(win));
    EXPECT_STREQ(textOf(a), c.text);
    EXPECT_EQ(r.values(kStringEditSetText).size(), c.changes);
  }
}

// Outside a box or requester a number field applies what it reads as the
// typing leaves it; a text it cannot read whole is refused there: a box
// names the field by the label before it and quotes the text, the old
// number comes back, and nothing fires. A number with blanks round it is
// read and fired.
TEST_F(TextFields, ANumberTheFieldCannotReadIsRefusedAndTheOldOneComesBack) {
  Qz_Object* number = nullptr;
  Qz_Object* other = nullptr;
  Qz_Object* column = Qz_CreateObjects(0, kBuildVGroup, kBuildLabel, "X:", kBuildObject, "StringEdit",
                                       kStringEditSetNumeric, 1, kBuildStoreLast, &number, kBuildClose,
                                       kBuildObject, "StringEdit", kBuildStoreLast, &other, kBuildClose,
                                       kBuildClose, kBuildEnd);
  ASSERT_NE(column, nullptr);
  win = ui.window("Fields", 100, 100, 200, 0);
  Qz_DoMethod(win, kGroupAddTail, column);
  ASSERT_TRUE(ui.open(win));
  Qz_DoMethod(number, kStringEditSetNumber, 7);
  qztest::Recorder r;
  r.watch(number, kStringEditSetNumber);
  const Qz_LayoutBox field = qztest::UiHarness::box(number), elsewhere = qztest::UiHarness::box(other);
  struct Case {
    const char* typed;
    const char* box;  // the box's first line; none: the number is taken
    const char* text;
  };
  const Case cases[] = {
      {"2,5", "X: \"2,5\" is not a whole number.", "7"},
      {"12abc", "X: \"12abc\" is not a whole number.", "7"},
      {"", "X: \"\" is not a whole number.", "7"},
      {" 12 ", nullptr, " 12 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    qz::msgbox::resetScript();
    r.clear();
    ui.click(win, field.left + field.width / 2, field.top + 4);
    ASSERT_TRUE(ui.settle(win));
    qz::headless::keyDown(qz::host::kVkControl);
    qz::headless::typeKey('A');
    qz::headless::keyUp(qz::host::kVkControl);
    if (*c.typed) qz::headless::typeText(c.typed);
    else qz::headless::typeKey(qz::host::kVkBack, 8);
    ui.click(win, elsewhere.left + 4, elsewhere.top + 4);
    ASSERT_TRUE(ui.settle(win));
    ASSERT_TRUE(ui.settle(win));
    EXPECT_STREQ(textOf(number), c.text);
    const auto boxes = qz::msgbox::shownBoxes();
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find('\n')), c.box);
      EXPECT_TRUE(r.values(kStringEditSetNumber).empty());
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(r.values(kStringEditSetNumber), std::vector<QzWord>{12});
    }
  }
  qz::msgbox::resetScript();
}

// A value set into a measurement field that is the very number the user
// typed there (as a requester does when it shows all its fields afresh
// after one changed) keeps the number as typed, decimal comma and all;
// any other value is shown in the unit's decimals.
TEST_F(TextFields, TheNumberTypedIsShownBackAsTyped) {
  struct Case {
    int32_t unit;
    const char* typed;
    float value;  // in millimetres
    const char* kept;
  };
  const Case cases[] = {
      {qz::measure::kMillimetres, "12,5", 12.5f, "12,5 mm"},
      {qz::measure::kInches, " 0,75 inches ", float(qz::measure::convert(0.75, 3, 2, 72)), "0,75 inches"},
      {qz::measure::kCentimetres, "2.5cm", 25.0f, "2.5 cm"},
      // Whole numbers read hexadecimal too; the letters are the number's, not the unit's.
      {qz::measure::kPixels, "0x1f", float(qz::measure::convert(31, qz::measure::kPixels, 2, 72)), "0x1f pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Qz_Object* m = Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, qz::measure::kMillimetres,
                                   kMeasurementSetUnit, c.unit);
    ASSERT_NE(m, nullptr);
    Qz_DoMethod(Qz_MeasurementUnitsObject(), kMeasurementUnitChosen, uint32_t(c.unit));
    auto* field = reinterpret_cast<Qz_Object*>(Qz_DoMethod(m, kGroupFirst));
    Qz_DoMethod(field, kStringEditSetText, c.typed);
    Qz_DoMethod(m, kMeasurementSetValue, Qz_FloatToULONG(c.value));
    EXPECT_STREQ(textOf(field), c.kept);
    Qz_DoMethod(m, kMeasurementSetValue, Qz_FloatToULONG(10.0f));
    EXPECT_STREQ(textOf(field), c.unit == qz::measure::kMillimetres ? "10 mm"
                                : c.unit == qz::measure::kInches   ? "0.394 inches"
                                : c.unit == qz::measure::kPixels   ? "28 pixels"
                                                                   : "1.000 cm");
    Qz_DisposeObject(m);
  }
}

// A busy window opens the field for a click or a Tab only after the keys
// typed behind it have arrived: they still reach the field, in order.
TEST_F(TextFields, KeysTypedWhileTheWindowIsBusyReachTheFieldItOpens) {
  ASSERT_TRUE(openTwoFields());
  const Qz_LayoutBox ba = qztest::UiHarness::box(a);

  struct Case {
    const char* name;
    const char* steps;  // c click in the first field, t Tab, | the window catches up, others typed
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      {"click, typing, Tab and typing while busy", "c12t34", "12", "34"},
      {"typing, Tab and typing while busy", "c|12t34", "12", "34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ui.onWindowThread(win, [&] {
      Qz_DoMethod(a, kStringEditSetText, "");
      Qz_DoMethod(b, kStringEditSetText, "old");
    }));
    // The window's thread is held in a call while the steps are typed.
    std::atomic<bool> release{false}, held{false}, done{false};
    const std::function<void()> hold = [&] {
      held = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto busy = [&] {
      held = false;
      release = false;
      done = false;
      ASSERT_TRUE(ui.queueOnWindowThread(win, hold, done));
      while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto catchUp = [&] {
      release = true;
      while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_TRUE(ui.settle(win));
    };
    busy();
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'c') {
        ui.click(win, ba.left + 4, ba.top + 4);
      } else if (*s == 't') {
        qz::headless::typeKey(qz::host::kVkTab, '\t');
      } else if (*s == '|') {
        catchUp();
        busy();
      } else {
        qz::headless::typeText(std::string(1, *s).c_str());
      }
    }
    catchUp();
    qz::headless::typeKey(qz::host::kVkReturn, '\r');  // ends the editing; the field reads its text back
    ASSERT_TRUE(ui.settle(win));
    ASSERT_TRUE(ui.settle(win));
    ASSERT_TRUE(ui.onWindowThread(win, [&] {
      EXPECT_STREQ(textOf(a), c.a);
      EXPECT_STREQ(textOf(b), c.b);
    }));
  }
}

// Printed and read the same whatever LC_NUMERIC says.
class MeasurementFields : public TextFields, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    TextFields::SetUp();
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    if (!qztest::useLocale(GetParam())) GTEST_SKIP() << GetParam() << " cannot be made here";
  }
  void TearDown() override {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    TextFields::TearDown();
  }
  std::string saved_;
};

TEST_P(MeasurementFields, ShareTheUnit) {
  Qz_Object* px = Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, 4, kMeasurementSetUnit, 4);
  Qz_Object* mm = Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, 2, kMeasurementSetUnit, 2);
  Qz_Object* dpi = Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, 5, kMeasurementSetUnit, 5);
  ASSERT_TRUE(px && mm && dpi);
  auto field = [](Qz_Object* m) { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(m, kGroupFirst)); };
  qztest::Recorder r;
  r.watch(px, kMeasurementSetValue);
  Qz_DoMethod(px, kMeasurementSetResolution, Qz_FloatToULONG(72.0f));
  Qz_DoMethod(px, kMeasurementSetValue, Qz_FloatToULONG(144.0f));
  Qz_DoMethod(mm, kMeasurementSetValue, Qz_FloatToULONG(10.0f));
  Qz_DoMethod(dpi, kMeasurementSetValue, Qz_FloatToULONG(300.0f));
  EXPECT_STREQ(textOf(field(px)), "144 pixels");
  EXPECT_STREQ(textOf(field(mm)), "10 mm");
  EXPECT_STREQ(textOf(field(dpi)), "300.000 dpi");
  EXPECT_EQ(r.values(kMeasurementSetValue).size(), 1u) << "its own text is not an edit";

  struct Case {
    uint32_t unit;
    const char* px, *mm;
  };
  const Case cases[] = {{3, "2 inches", "0.394 inches"}, {1, "5.08 cm", "1 cm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    Qz_DoMethod(px, kMeasurementUnitChosen, c.unit);  // any field tells them all
    EXPECT_STREQ(textOf(field(px)), c.px);
    EXPECT_STREQ(textOf(field(mm)), c.mm);
    EXPECT_STREQ(textOf(field(dpi)), "300.000 dpi");
  }
  EXPECT_NEAR(Qz_ULONGToFloat(Qz_DoMethod(px, kMeasurementGetValue)), 144.0f, 1e-3);
  EXPECT_NEAR(Qz_ULONGToFloat(Qz_DoMethod(mm, kMeasurementGetValue)), 10.0f, 1e-5);

  // No resolution set counts as 72 dpi: never "inf" or "nan".
  Qz_DoMethod(mm, kMeasurementSetResolution, Qz_FloatToULONG(0.0f));
  EXPECT_EQ(Qz_ULONGToFloat(Qz_DoMethod(mm, kMeasurementGetResolution)), 72.0f);
  // A pixel field takes whole pixels, and shows them; the value stays whole.
  Qz_DoMethod(mm, kMeasurementUnitChosen, 4);
  EXPECT_STREQ(textOf(field(mm)), "28 pixels");
  EXPECT_NEAR(Qz_ULONGToFloat(Qz_DoMethod(mm, kMeasurementGetValue)), 10.0f, 1e-5);

  // A typed text is an edit: the value in the internal unit is fired. px
  // shows pixels now: "3 inches" is no number of pixels and fires nothing,
  // nor is a fraction of a pixel, and the value stays what it was.
  r.clear();
  Qz_DoMethod(field(px), kStringEditSetText, "3 inches");
  Qz_DoMethod(field(px), kStringEditSetText, "3,5 pixels");
  EXPECT_TRUE(r.values(kMeasurementSetValue).empty());
  EXPECT_NEAR(Qz_ULONGToFloat(Qz_DoMethod(px, kMeasurementGetValue)), 144.0f, 1e-3);
  Qz_DoMethod(field(px), kStringEditSetText, "3 pixels");
  ASSERT_EQ(r.values(kMeasurementSetValue).size(), 1u);
  EXPECT_NEAR(Qz_ULONGToFloat(r.values(kMeasurementSetValue)[0]), 3.0f, 1e-4);

  // A disposed field no longer listens to the unit.
  Qz_DisposeObject(mm);
  Qz_DoMethod(px, kMeasurementUnitChosen, 2);
  EXPECT_STREQ(textOf(field(px)), "1.058 mm");
  Qz_DisposeObject(px);
  Qz_DisposeObject(dpi);
}

INSTANTIATE_TEST_SUITE_P(Locales, MeasurementFields, testing::Values("C", "de_DE.UTF-8"));

// The preference list chooses the unit of every field, and follows a unit
// chosen elsewhere.
TEST_F(TextFields, UnitsPreferenceListDrivesEveryField) {
  Qz_Object* prefs = Qz_CreateObject("MeasurementUnitsPrefs");
  Qz_Object* px = Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, 4, kMeasurementSetUnit, 4,
                                   kMeasurementSetResolution, Qz_FloatToULONG(72.0f));
  ASSERT_TRUE(prefs && px);
  Qz_Object* list = reinterpret_cast<Qz_Object*>(Qz_DoMethod(prefs, kGroupFirst));
  Qz_DoMethod(px, kMeasurementSetValue, Qz_FloatToULONG(72.0f));
  Qz_DoMethod(list, kPopUpListSetIndex, 2);  // the user picks the third unit
  EXPECT_STREQ(textOf(reinterpret_cast<Qz_Object*>(Qz_DoMethod(px, kGroupFirst))), "1 inches");
  Qz_DoMethod(px, kMeasurementUnitChosen, 1);
  EXPECT_EQ(Qz_DoMethod(list, kPopUpListGetIndex), 0u);
  Qz_DisposeObject(px);
  Qz_DisposeObject(prefs);
}

// The new-image requester's sizes through every unit and back: short
// enough to fit the field, and the same size again at the end.
TEST_F(TextFields, ASizeCarriedThroughTheUnitsComesBackWhole) {
  Qz_Object* px = Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, 4, kMeasurementSetUnit, 4,
                                   kMeasurementSetResolution, Qz_FloatToULONG(72.0f));
  ASSERT_NE(px, nullptr);
  auto* field = reinterpret_cast<Qz_Object*>(Qz_DoMethod(px, kGroupFirst));
  Qz_DoMethod(px, kMeasurementSetValue, Qz_FloatToULONG(640.0f));
  const std::pair<uint32_t, const char*> steps[] = {
      {2, "225.778 mm"}, {1, "22.578 cm"}, {3, "8.889 inches"}, {2, "225.778 mm"}, {4, "640 pixels"}};
  for (const auto& [unit, shown] : steps) {
    Qz_DoMethod(px, kMeasurementUnitChosen, unit);
    EXPECT_STREQ(textOf(field), shown);
  }
  EXPECT_EQ(Qz_ULONGToFloat(Qz_DoMethod(px, kMeasurementGetValue)), 640.0f);
  Qz_DisposeObject(px);
}

}  // namespace
