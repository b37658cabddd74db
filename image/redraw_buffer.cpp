// The one screen redraw buffer every view draws through, with the semaphore
// that gives it to one redraw at a time. It is made on first use and kept;
// a change of screen lets it go, to be made again for the new screen.
#include <new>

#include "image/qz_image.h"
#include "platform/exec.h"

namespace {

// Columns and rows of the buffer: a band of redraw rows plus one, 3 bytes a pixel.
constexpr int32_t kBufferColumns = 2048;
constexpr int32_t kBandRows = 256;

SignalSemaphore& Qz__Semaphore() {
  static SignalSemaphore* semaphore = [] {
    auto* s = new SignalSemaphore;
    InitSemaphore(s);
    return s;
  }();
  return *semaphore;
}

void Qz__DropBuffer(Qz_ImageBase* base) {
  delete[] static_cast<uint8_t*>(base->redrawBuffer);
  base->redrawBuffer = nullptr;
  base->redrawBufferWidth = base->redrawBufferHeight = 0;
}

}  // namespace

QZ_EXTERN_C_BEGIN

QZ_EXPORT int32_t Qz__InitRedraw(Qz_Object* drawingWindow) {
  SignalSemaphore& semaphore = Qz__Semaphore();
  ObtainSemaphore(&semaphore);
  Qz__DropBuffer(Qz_GetImageBase());
  ReleaseSemaphore(&semaphore);
  return drawingWindow ? 1 : 0;
}

QZ_EXPORT void* Qz__LockRedrawBuffer(Qz_DrawInfo* /*info*/) {
  ObtainSemaphore(&Qz__Semaphore());
  Qz_ImageBase* base = Qz_GetImageBase();
  if (base->redrawBuffer) return nullptr;
  base->redrawBuffer = new (std::nothrow) uint8_t[size_t(kBufferColumns) * 3 * (kBandRows + 1)];
  if (!base->redrawBuffer) return nullptr;
  base->redrawBufferWidth = kBufferColumns;
  base->redrawBufferHeight = kBandRows + 1;
  return base->redrawBuffer;
}

QZ_EXPORT void Qz__UnlockRedrawBuffer(Qz_DrawInfo* /*info*/) { ReleaseSemaphore(&Qz__Semaphore()); }

QZ_EXTERN_C_END
