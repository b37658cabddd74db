/*
 * Holds the documents that are asked for before the main window's tool bar and column have both
 * opened. Each window's open notification marks it opened; when every window that exists has done
 * so, the queue is handed off and each document is posted to the application image as an
 * asynchronous open. One mutex guards the shared Desk state, and posting always happens outside
 * it.
 */
#include "app/waiting_documents.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "gadgets/qz_window.h"
#include "image/qz_image.h"
#include "objects/async_methods.h"
#include "objects/qz_notify.h"
#include "platform/exec.h"

namespace qz::app {

namespace {

enum DeskWindow : QzWord { kToolBar = 0, kColumn = 1 };

struct Desk {
  Qz_Object* windows[2] = {nullptr, nullptr};
  bool opened[2] = {false, false};  // each has handled its opening, shown or not
  std::vector<std::string> documents;

  // A null window counts as open, so with both null every request posts at once.
  bool up() const {
    for (int i = 0; i < 2; ++i)
      if (windows[i] && !opened[i]) return false;
    return true;
  }
};

std::mutex gDeskMutex;
Desk gDesk;

bool postOpen(const std::string& absolutePath) {
  Qz_Image* image = Qz_GetImageBase()->applicationImage;
  if (!image || absolutePath.empty()) return false;
  // The heap copy goes with the asynchronous method. This function frees it only when queuing
  // fails, so a string's lifetime does not matter to the receiver.
  auto* copy = static_cast<char*>(AllocVec(absolutePath.size() + 1, 0));
  if (!copy) return false;
  std::memcpy(copy, absolutePath.c_str(), absolutePath.size() + 1);
  if (Qz_DoAsyncMethod(&image->object, kQzAppOpenFile, copy)) return true;
  FreeVec(copy);
  return false;
}

// On the tool bar's or the column's thread, once it has opened (or could not).
void deskWindowOpened(QzWord which, Qz_Object*, uint32_t, const QzWord*) {
  std::vector<std::string> due;
  {
    std::lock_guard<std::mutex> lock(gDeskMutex);
    gDesk.opened[which] = true;
    // The swap empties the queue under the lock, and the posts run after the lock is released, so
    // a post that re-enters openDocumentLater cannot deadlock.
    if (gDesk.up()) due.swap(gDesk.documents);
  }
  for (const std::string& path : due) postOpen(path);
}

}  // namespace

void waitForDeskWindows(Qz_Object* toolBar, Qz_Object* column) {
  {
    std::lock_guard<std::mutex> lock(gDeskMutex);
    // The reset also drops documents that were queued for an earlier pair of windows.
    gDesk = Desk{};
    gDesk.windows[kToolBar] = toolBar;
    gDesk.windows[kColumn] = column;
  }
  // Before either can open: they open once the application runs.
  if (toolBar) Qz_AddCallBackNotify(toolBar, kWindowOpened, kNotifyAnyValue, deskWindowOpened, kToolBar);
  if (column) Qz_AddCallBackNotify(column, kWindowOpened, kNotifyAnyValue, deskWindowOpened, kColumn);
}

void forgetDeskWindows() {
  std::lock_guard<std::mutex> lock(gDeskMutex);
  gDesk = Desk{};
}

bool openDocumentLater(const std::string& absolutePath) {
  if (absolutePath.empty()) return false;
  {
    std::lock_guard<std::mutex> lock(gDeskMutex);
    // The check and the push happen under one lock, so no document can be queued after
    // deskWindowOpened has taken the queue.
    if (!gDesk.up()) {
      gDesk.documents.push_back(absolutePath);
      return true;
    }
  }
  return postOpen(absolutePath);
}

}  // namespace qz::app
