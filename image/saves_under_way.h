// The documents whose save is writing now. A question about a document's
// unsaved changes waits for its save: a picture whose save is under way
// counts as saved once the save is done, and as unsaved still when it failed.
#pragma once

#include "image/qz_image.h"

namespace qz {

// The document (a layer counts for its document) is being saved while this lives.
class SaveUnderWay {
 public:
  explicit SaveUnderWay(Qz_Image* image);
  ~SaveUnderWay();
  SaveUnderWay(const SaveUnderWay&) = delete;
  SaveUnderWay& operator=(const SaveUnderWay&) = delete;

 private:
  Qz_Image* document_;
};

// Returns once no save of the document (of any document when null) is
// under way, a save on the calling thread aside.
void waitForSaves(Qz_Image* document = nullptr);

}  // namespace qz
