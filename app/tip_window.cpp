#include "app/tip_window.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "gadgets/qz_group.h"
#include "gadgets/qz_tip_of_the_day.h"
#include "image/qz_image.h"
#include "platform/paths.h"

namespace qz::app {

namespace {
std::atomic<Qz_Object*> gTips{nullptr};  // made on the main window's thread, read by the menu's

constexpr const char* kStateFile = "Data/Prefs/TipOfTheDayPrefs";
constexpr const char* kOlderStateFile = "Data/Prefs/TipOfTheDay.txt";  // the name earlier versions wrote

// A choice stored under the older name moves to the current one, so a user
// who turned the window off does not meet it again.
void takeOverOlderState() {
  const std::string current = qz::normalizePath(kStateFile), older = qz::normalizePath(kOlderStateFile);
  std::error_code error;
  if (!std::filesystem::exists(current, error) && std::filesystem::exists(older, error))
    std::filesystem::rename(older, current, error);
}

}  // namespace

Qz_Object* tipOfTheDay() {
  if (Qz_Object* tips = gTips.load()) return tips;
  takeOverOlderState();
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Object* tips = Qz_CreateObject("TipOfTheDay", kTipOfTheDaySetTipsFile, "Data/Lingua/TipOfTheDay.QzStr",
                                    kTipOfTheDaySetStateFile, kStateFile);
  if (!tips) return nullptr;
  if (base->screen) Qz_DoMethod(base->screen, kGroupAddTail, tips);
  gTips.store(tips);
  return tips;
}

void forgetTipOfTheDay() { gTips.store(nullptr); }

}  // namespace qz::app
