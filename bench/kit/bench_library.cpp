/*
 * Starts the image base, its image class, the action and mode classes, and the image-file library
 * with its format classes, once per process, through a static that is initialised on the first
 * call.
 */
#include "bench_library.h"

#include "app/class_registration.h"
#include "image/qz_image.h"
#include "qzio/qzio.h"
#include "qzio/qzio_format_classes.h"
#include "qzio/root_qzio.h"

namespace qzbench {

void StartImageLibrary() {
  // C++ initialises a function-local static once, even under concurrent calls, so later calls do
  // nothing.
  static const bool started = [] {
    Qz_InitImageBase();
    Qz_InitImageClass(Qz_GetGlobalData());
    qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Actions), Qz_GetGlobalData());
    qz::app::initClasses(qz::app::classGroup(qz::app::ClassGroup::Modes), Qz_GetGlobalData());
    Qz_InitRootQZIOClass(nullptr);
    Qz_InitJPEGQZIOClass(nullptr);
    Qz_InitPNGQZIOClass(nullptr);
    Qz_InitTIFFQZIOClass(nullptr);
    Qz_InitGIFQZIOClass(nullptr);
    Qz_GetImageBase()->ioGlobalData = QZIO_Init(nullptr);
    return true;
  }();
  (void)started;
}

}  // namespace qzbench
