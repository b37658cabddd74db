#include "gadgets/requester.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gadgets/answer_hold.h"
#include "gadgets/box_keys.h"
#include "gadgets/number_refusal.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "objects/message_box.h"
#include "objects/object_services.h"
#include "objects/qz_notify.h"
#include "platform/exec.h"
#include "platform/lists.h"
#include "platform/windows.h"

namespace {

constexpr QzWord kRowWeight = 100;
// Where a requester goes relative to the main window's top-left corner.
constexpr int32_t kRequesterOffsetX = 70;
constexpr int32_t kRequesterOffsetY = 14;
// The main window is the whole desktop below the menu strip: no bar above it.
constexpr int32_t kScreenBarHeight = 0;

bool stillRunning(const uint32_t& running) {
  return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(running)).load(std::memory_order_acquire) != 0;
}

// The requesters open now, by title: a command that asks for one already
// open brings that one to the front instead of opening a second.
std::mutex gOpenMutex;
std::vector<std::pair<std::string, Qz_Object*>> gOpen;

bool raiseOpenRequester(const std::string& title) {
  std::lock_guard<std::mutex> lock(gOpenMutex);
  for (const auto& [openTitle, window] : gOpen) {
    if (openTitle != title) continue;
    if (Window* shown = Qz__PlatformWindowOf(window)) ActivateWindow(shown);  // which brings it to the top
    return true;
  }
  return false;
}

void noteOpen(const std::string& title, Qz_Object* window, bool open) {
  std::lock_guard<std::mutex> lock(gOpenMutex);
  if (open) {
    gOpen.emplace_back(title, window);
    return;
  }
  std::erase_if(gOpen, [window](const auto& entry) { return entry.second == window; });
}

// What Ok's press reaches: the content it answers for, and the flag the
// waiting loop watches.
struct OkAnswer {
  Qz_Object* content;
  Qz_Object* ok;
  uint32_t* running;
};

// Ok is taken once every number typed in the content can be read; else the
// user is told which cannot, and the requester stays as it is.
void okPressed(QzWord user, Qz_Object*, uint32_t, const QzWord*) {
  auto* answer = reinterpret_cast<OkAnswer*>(user);
  if (!qz::gadgets::numbersReadOrTell(answer->content)) return;
  Qz_DoMethod(answer->ok, kRootSetUserData, 1);
  std::atomic_ref<uint32_t>(*answer->running).store(0, std::memory_order_release);
}

}  // namespace

extern "C" {

QZ_EXPORT bool Qz__RaiseOpenRequester(const char* title) {
  return title != nullptr && *title != '\0' && raiseOpenRequester(title);
}

QZ_EXPORT void Qz__NoteRequesterOpen(const char* title, Qz_Object* window, bool open) {
  noteOpen(title != nullptr ? title : "", window, open);
}

QZ_EXPORT bool Qz__ModalWaitEnds(uint32_t breakSignals) {
  return (SetSignal(0, 0) & breakSignals) != 0 || qz::msgbox::dismissingBoxes();
}

QZ_EXPORT void Qz_AlignRequestorPosition(Qz_Object* window) {
  Qz_GlobalData* global = Qz_GetGlobalData();
  Qz_Object* main = global->hooks.mainWindowObject ? global->hooks.mainWindowObject() : nullptr;
  if (window == nullptr || main == nullptr || main == window) return;
  // The main window's box is read under its window semaphore, which its
  // thread holds while it opens.
  if (Qz_DoMethod(main, kRootLockTree) == 0) return;
  const bool open = Qz__PlatformWindowOf(main) != nullptr;
  const int32_t left = static_cast<int32_t>(Qz_DoMethod(main, kWindowGetX));
  const int32_t top = static_cast<int32_t>(Qz_DoMethod(main, kWindowGetY));
  Qz_DoMethod(main, kRootUnlockTree);
  if (!open) return;
  Qz_DoMethod(window, kWindowSetX, static_cast<uint32_t>(left + kRequesterOffsetX));
  Qz_DoMethod(window, kWindowSetY, static_cast<uint32_t>(top + kRequesterOffsetY + kScreenBarHeight));
}

QZ_EXPORT QzWord Qz_ShowRequesterA(const char* title, Qz_Object* content, QzWord text, Qz_Object* parent,
                                   uint32_t flags, const TagItem* tags) {
  (void)text;
  const std::string name = title != nullptr ? title : "";
  if (content != nullptr && !name.empty() && raiseOpenRequester(name)) {
    if (flags & (kRequesterDisposeContent | kRequesterDisposeContentUnlessOk)) Qz_DisposeObject(content);
    return 0;
  }
  // Written by the requester window's thread through the notifications
  // below; this frame outlives them because the window is gone before we return.
  uint32_t running = 1;
  Qz_Object* window = nullptr;
  Qz_Object* ok = nullptr;
  Qz_Object* group = nullptr;
  const QzWord spacing = QzWord(Qz_GetGlobalData()->requesterSpacing);
  if (content != nullptr) {
    window = Qz_CreateObject("Window", kWindowSetX, kWindowCentred, kWindowSetY, kWindowCentred,
                             kWindowSetDefaultWidth, GetTagData(kRequesterTagDefaultWidth, 230, tags),
                             kWindowSetDefaultHeight, GetTagData(kRequesterTagDefaultHeight, 230, tags),
                             kWindowSetPositionKey, GetTagData(kRequesterTagPositionKey, 0, tags),
                             kWindowSetTitle, title != nullptr ? title : "", kGroupSetFrame, 0,
                             kGroupSetInnerSpacing, spacing, kWindowSetKind, kWindowKindFreeStanding);
  }
  Qz_Object* cancel = nullptr;
  if (window != nullptr) {
    group = Qz_CreateObjects(0, kBuildVGroup, kGroupSetFrame, 6,
                             kBuildSpaceVWeighted, spacing,
                             kBuildObject, "Space", kFixHeight, 4, kSpaceSetEtched, 1, kBuildClose,
                             kBuildSpaceVWeighted, spacing,
                             // Equal weights share the row's spare room out exactly; the
                             // default ones (200, 400, 200) hand out more than there is and
                             // push Cancel out of the window.
                             kBuildHGroup,
                               kBuildObject, "Button", kBuildStoreLast, &ok,
                                 kBuildObject, "Text", kRootSetLabel, "Ok", kBuildClose,
                                 kRootSetUserData, 0, kRootSetWeight, kRowWeight,
                               kBuildClose,
                               kBuildObject, "Space", kFixHeight, 1, kRootSetWeight, kRowWeight, kBuildClose,
                               kBuildObject, "Button", kBuildStoreLast, &cancel,
                                 kBuildObject, "Text", kRootSetLabel, "Cancel", kBuildClose,
                                 kRootSetWeight, kRowWeight,
                               kBuildClose,
                             kBuildClose,
                             kBuildClose, kBuildEnd);
    if (group == nullptr || ok == nullptr || cancel == nullptr) {
      Qz_DisposeObject(group);
      Qz_DisposeObject(window);
      window = nullptr;
    }
  }
  if (window == nullptr) {
    if (flags & kRequesterDisposeContentUnlessOk) Qz_DisposeObject(content);
    return 0;
  }
  qz::gadgets::setAnswerButtons(window, ok, cancel);
  Qz_DoMethod(group, kGroupAddHead, content);
  Qz_DoMethod(window, kGroupAddTail, group);
  if (parent != nullptr) Qz_DoMethod(parent, kGroupAddTail, window);
  if (GetTagData(kRequesterTagPositionKey, 0, tags) != 0) Qz_AlignRequestorPosition(window);

  Qz_AddNotify(window, kWindowToFront, kNotifyAnyValue, ok, 2, kRootSetUserData, 1);
  Qz_AddNotify(window, kWindowToFront, kNotifyAnyValue, ok, 3, kRootPoke32, &running, 0);
  OkAnswer answer{content, ok, &running};
  Qz_AddCallBackNotify(ok, kButtonPressed, kNotifyAnyValue, okPressed, reinterpret_cast<QzWord>(&answer));
  Qz_AddNotify(cancel, kButtonPressed, kNotifyAnyValue, cancel, 3, kRootPoke32, &running, 0);
  Qz_AddNotify(window, kWindowClose, kNotifyAnyValue, ok, 3, kRootPoke32, &running, 0);

  noteOpen(name, window, true);
  {
    // Until the answer is in; the windows behind take input again before
    // this one goes, so none is lost once it is seen to go.
    const qz::gadgets::AnswerHold hold(window);
    Qz_DoMethod(window, kRootOpen);
    while (stillRunning(running)) {
      if (Qz__ModalWaitEnds(SIGBREAKF_CTRL_C)) break;
      Delay(5);
    }
  }
  const QzWord result = Qz_DoMethod(ok, kRootGetUserData) == 1 ? 1 : 0;

  // The window's thread draws the content until its window is shut; the
  // hide returns once that thread has closed it, so the content is taken
  // out of a tree nobody draws any more.
  Qz_DoMethod(window, kRootHide);
  noteOpen(name, window, false);
  if (parent != nullptr) Qz_DoMethod(parent, kGroupRemove, window);
  Qz_DoMethod(group, kGroupRemove, content);  // the caller's tree outlives the window
  Qz_DisposeObject(window);
  if (flags & kRequesterDisposeContent) {
    Qz_DisposeObject(content);
  } else if (result != 1 && (flags & kRequesterDisposeContentUnlessOk)) {
    Qz_DisposeObject(content);
  }
  return result;
}

}  // extern "C"
