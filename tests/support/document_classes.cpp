/*
 * Brings up the image base, then the Image class, then the action and mode class groups; teardown
 * runs in the reverse order.
 */
#include "support/document_classes.h"

#include "app/class_registration.h"
#include "image/qz_image.h"

namespace qztest {

bool beginDocumentClasses() {
  if (!Qz_InitImageBase()) return false;
  Qz_GlobalData* global = Qz_GetGlobalData();
  // Once the base is open, all three registrations are attempted even if one fails; the result
  // only says whether every one of them succeeded.
  const bool image = Qz_InitImageClass(global) == 1;
  const bool actions = qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Actions), global) > 0;
  const bool modes = qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Modes), global) > 0;
  return image && actions && modes;
}

void endDocumentClasses() {
  qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Modes));
  qz::app::cleanupClasses(qz::app::classGroup(qz::app::ClassGroup::Actions));
  Qz_CleanupImageClass();
  Qz_CleanupImageBase();
}

}  // namespace qztest
