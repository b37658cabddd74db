#include "app/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "image/app_commands.h"
#include "image/unsaved_changes.h"
#include "objects/message_box.h"
#include "objects/qz_object.h"
#include "platform/handover.h"

namespace qz::app {
namespace {

constexpr const char* kAskerName = "quit question";

std::thread gWatch;
std::thread gAsker;  // puts a Ctrl-C's questions
std::atomic<bool> gAsking{false};         // a Ctrl-C's questions are up
std::atomic<bool> gQuitting{false};       // they were answered OK: the application is closing
std::atomic<bool> gStopping{false};       // the program ends by itself
std::atomic<bool> gStopRequested{false};  // a signal came
std::atomic<Qz_Object*> gTarget{nullptr};

sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR1);  // wakes the watch when the program ends by itself
  return set;
}

// With pictures whose changes are not saved, the application is asked to
// quit as the user would, asking about each; false when there are none.
// The questions come at once on a thread of their own: the application's
// thread may be busy with a requester for as long as the user leaves it
// open, and the watch must stay free for a second Ctrl-C.
bool askToQuit() {
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Image* app = base ? base->applicationImage : nullptr;
  if (!app || qz::unsavedDocumentNames(base).empty()) return false;
  // Questions answered Cancel before: their thread has ended or is ending.
  if (gAsker.joinable()) gAsker.join();
  gAsking = true;
  gAsker = std::thread([app] {
    // Named, so the process table shows while the questions are up.
    pthread_setname_np(pthread_self(), kAskerName);
    gQuitting = Qz_DoMethod(&app->object, kQzAppQuit, kQzQuitAskUnsavedOnly) != 0;
    gAsking = false;
  });
  return true;
}

// A question still waiting when the program ends another way is dismissed,
// so its thread can be joined.
void endAsker() {
  if (!gAsker.joinable()) return;
  const bool dismissing = qz::msgbox::dismissingBoxes();
  if (gAsking && !dismissing) qz::msgbox::dismissBoxes(true);
  gAsker.join();
  if (!dismissing) qz::msgbox::dismissBoxes(false);
}

}  // namespace

void blockStopSignals() {
  const sigset_t set = watchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void unblockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void startStopSignalWatch() {
  if (gWatch.joinable()) return;
  gStopping = false;
  gStopRequested = false;
  gQuitting = false;
  gTarget = nullptr;
  gWatch = std::thread([] {
    const sigset_t set = watchedSignals();
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      if (gStopping) return;
      // A Ctrl-C asks about pictures with unsaved changes, as quitting does,
      // also after the last questions were answered Cancel; one while they
      // are up, or a kill, stops without asking.
      if (sig == SIGINT && !gAsking && !gQuitting && gTarget.load() && askToQuit()) continue;
      if (sig == SIGINT || sig == SIGTERM) {
        // A box waiting for an answer would hold the stop up: it is
        // answered as dismissed, so the normal shut-down runs.
        qz::msgbox::dismissBoxes(true);
        gStopRequested = true;
        Qz_Object* app = gTarget.load();
        if (!app) return;  // still starting: the application will not run
        Qz_HandoverStopTaking();
        Qz_DoMethod(app, kRootClose);
        return;
      }
    }
  });
}

bool setStopTarget(Qz_Object* app) {
  // Stored before the flag is read, and the watch sets the flag before it
  // reads the target: one of the two always sees the other.
  gTarget = app;
  return gStopRequested.load();
}

void stopStopSignalWatch() {
  if (gWatch.joinable()) {
    gStopping = true;
    pthread_kill(gWatch.native_handle(), SIGUSR1);
    gWatch.join();
  }
  endAsker();
}

}  // namespace qz::app
