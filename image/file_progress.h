// Where the progress of a load or a save shows. A picture this thread saves
// (or loads into) that stands in a window shows it in that window's status
// line; any other load or save opens the small progress window over the
// screen, whose button stops it. Either way a break sent to the working
// thread stops it too.
#pragma once

#include "host/qz_export.h"
#include "qzio/qzio_ui.h"

struct Qz_Image;

namespace qz::image {

// Marks the picture whose file this thread reads or writes while it lives.
class PictureAtWork {
 public:
  explicit PictureAtWork(Qz_Image* picture);
  ~PictureAtWork();
  PictureAtWork(const PictureAtWork&) = delete;
  PictureAtWork& operator=(const PictureAtWork&) = delete;

 private:
  Qz_Image* before_;
};

// Fills the library's progress hooks with the displays above.
QZ_EXPORT void useFileProgress(qzio::UiHooks& hooks);

}  // namespace qz::image
