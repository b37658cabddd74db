#include "image/file_progress.h"

#include <new>
#include <string>

#include "image/image_internal.h"
#include "image/image_shell.h"
#include "image/progress_display.h"
#include "image/qz_image.h"

namespace qz::image {
namespace {

thread_local Qz_Image* tPictureAtWork = nullptr;

// One load's or save's display: the picture's status line, or the window.
struct FileProgress {
  Qz_Image* picture = nullptr;            // told through its progress notices
  Qz_ProgressDisplay* window = nullptr;   // none while the status line shows it
  // The window's gadgets keep these texts, which the library lends only
  // for the call, and draw them on the window's own thread meanwhile.
  std::string title, text;
};

bool shownInWindow(Qz_Image* picture) {
  Qz_Object* view = picture ? Qz_CurrentViewOf(picture) : nullptr;
  return view && Qz_DoMethod(view, kQzViewWindowShown) != 0;
}

void* begin(const char* title, const char* text) {
  auto* progress = new (std::nothrow) FileProgress;
  if (!progress) return nullptr;
  if (shownInWindow(tPictureAtWork)) {
    progress->picture = tPictureAtWork;
    Qz_DoNotify(imageObject(progress->picture), kQzProgressStart, 0);
  } else {
    // Nothing of the picture is on the screen yet (a file being opened).
    progress->title = title ? title : "";
    progress->text = text ? text : "";
    progress->window =
        Qz_BeginProgressDisplay(Qz_GetImageBase()->screen, progress->title.c_str(), progress->text.c_str());
  }
  return progress;
}

int32_t set(void* display, uint32_t done, uint32_t total) {
  auto* progress = static_cast<FileProgress*>(display);
  if (progress->picture) Qz_DoNotify(imageObject(progress->picture), kQzProgressStep, done, total, 0);
  // Without a window this only asks whether the thread was told to stop.
  return int32_t(Qz_SetProgressDisplay(progress->window, done, total, nullptr));
}

void end(void* display) {
  auto* progress = static_cast<FileProgress*>(display);
  if (progress->picture) Qz_DoNotify(imageObject(progress->picture), kQzProgressDone, 0);
  Qz_EndProgressDisplay(progress->window);
  delete progress;
}

}  // namespace

PictureAtWork::PictureAtWork(Qz_Image* picture) : before_(tPictureAtWork) { tPictureAtWork = picture; }
PictureAtWork::~PictureAtWork() { tPictureAtWork = before_; }

void useFileProgress(qzio::UiHooks& hooks) {
  hooks.beginProgress = begin;
  hooks.setProgress = set;
  hooks.endProgress = end;
}

}  // namespace qz::image
