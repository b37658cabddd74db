// Documents on screen: the image thread, the document-level Image methods
// (re-render, document list, active image, views), loading and saving, and
// the ImageView class with its redraw thread.
#pragma once

#include <cstdint>
#include <string>

#include "image/qz_image.h"
#include "qzio/qzio.h"
#include "image/qz_compositor.h"

// Load and save flags (the library's own bits pass through).
enum : uint32_t {
  kQzLoadPlain = 0x10,      // no thread, no document set-up
  kQzSaveKeepName = 0x20,   // name and save format unchanged, no notice
  kQzSaveNoBackup = 0x40,
  kQzLoadNoView = 0x200,
};

// ImageView methods.
inline constexpr uint32_t kQzViewSetImage = 0x44000a;
inline constexpr uint32_t kQzViewZoom = 0x44001e;
inline constexpr uint32_t kQzViewGetZoom = 0x440028;
inline constexpr uint32_t kQzViewScale = 0x440032;
inline constexpr uint32_t kQzViewFit = 0x44003c;
inline constexpr uint32_t kQzViewFitQuery = 0x440046;
inline constexpr uint32_t kQzViewZoomIn = 0x440050;
inline constexpr uint32_t kQzViewZoomOut = 0x44005a;
// Makes the view a thumbnail (before its image is set): see Qz_ImageView::thumbnail.
inline constexpr uint32_t kQzViewSetThumbnail = 0x440064;
inline constexpr uint32_t kQzViewWindowShown = 0x44006e;  // 1 while the view's window is open
// Shows a line (copied) in the status line under the picture, as a save's "Saved to" does.
inline constexpr uint32_t kQzViewShowStatus = 0x440078;
inline constexpr uint32_t kQzProgressStart = 0x130096;
inline constexpr uint32_t kQzProgressStep = 0x1300a0;
inline constexpr uint32_t kQzProgressDone = 0x1300aa;
// The requester a save without a name asks for the format in, before the
// file requester, while the file-requester preference is 0.
inline constexpr const char* kQzSaveFormatTitle = "Select File Format for Saving";

struct RastPort;

QZ_EXTERN_C_BEGIN

// Registers ImageView and installs the image thread and the view's redraw
// into the image model's hooks. Called by Qz_InitImageClass.
QZ_EXPORT QzWord Qz_InitImageViewClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupImageViewClass(void);

// Loading: a new Image (a document unless kQzLoadPlain), or none.
QZ_EXPORT Qz_Image* Qz__LoadImageA(const char* fileName, const char* secondName, Qz_Object* format,
                                   uint32_t flags, const TagItem* tags);
// Fills an existing Image object; 1 on success, 0 on failure.
QZ_EXPORT int32_t Qz___LoadImageA(Qz_Image* image, const char* fileName, const char* secondName,
                                  Qz_Object* format, uint32_t flags, const TagItem* tags);
// Saves the document. Answers 1 only when the format object is an output-only
// target (the clipboard), which is handed the picture; after a save to a file
// 0, written or not (a failed save leaves the old file and its backup as
// they were). A written file is told by the change notice 0x100294 with
// kQzChangeTitle (unless kQzSaveKeepName) and by the library's result
// through kQzioTagResult.
QZ_EXPORT int32_t Qz__SaveImageA(Qz_Image* image, const char* fileName, const char* formatName,
                                 Qz_Object* format, uint32_t flags, const TagItem* tags);
// target = source with the format's extension on its file-name part; target
// holds at least targetSize bytes. 1 when it ends in the extension now.
QZ_EXPORT int32_t Qz_AutoChangeFileExtension(const char* source, char* target,
                                             const char* formatName, uint32_t targetSize);

// The view's rast port (what it draws into); a window or a test attaches the target.
QZ_EXPORT RastPort* Qz__ImageViewRastPort(Qz_Object* view);
// Sets the zoomed size (1 .. 8 x the image); 0.
QZ_EXPORT int32_t Qz__SetImageViewWidthHeight(Qz_Object* view, int32_t width, int32_t height);
// Returns once the document's thread has run everything posted before the call.
QZ_EXPORT void Qz__SettleImage(Qz_Image* image);
// Blocks until the view's redraw thread has drawn everything marked so far.
QZ_EXPORT void Qz__SettleImageView(Qz_Object* view);
// What stands above the view and marks the picture (the tools' handles of
// the action being edited) installs how it is drawn over the document's view
// after each redraw of its pixels, into rp inside the view's box; none draws nothing.
typedef void (*Qz_ViewOverlayDrawer)(Qz_Image* document, RastPort* rp, int32_t left, int32_t top,
                                     int32_t width, int32_t height);
QZ_EXPORT void Qz__SetViewOverlayDrawer(Qz_ViewOverlayDrawer draw);
// Stops the image's thread once what it runs now is done; what is still
// queued to it is dropped, and later posts to the image fail.
QZ_EXPORT void Qz__StopImageThread(Qz_Image* image);

QZ_EXTERN_C_END

namespace qz {
// Strip height of a re-render pass for a layer of that height.
inline int32_t rerenderStep(int32_t height) {
  const int32_t step = height / 10;
  return step <= 10 ? 10 : step;
}
// Rows of the preview before a posted re-render.
QZ_EXPORT uint32_t previewRows(uint32_t width, uint32_t height, uint32_t thumbWidth,
                               uint32_t thumbHeight);
// The document-level Image methods; handled is cleared for ids not answered here.
QzWord imageShellDispatch(Qz_Image* image, uint32_t id, const QzWord* args, bool& handled);
// The image's thread (installed as the startImageThread hook).
int startImageThread(Qz_Image* image);
// True when a message waits at the image's port; a call of the given
// method, for imagePortHasCall.
bool imagePortHasMessage(Qz_Image* image);
bool imagePortHasCall(Qz_Image* image, uint32_t methodId);
void disposeImageViews(Qz_Image* image);
// True when view is the one view in the image's view list.
bool isOnlyImageView(Qz_Image* image, Qz_Object* view);
// True when a view of the image besides `view` shows in a window.
bool otherViewShown(Qz_Image* image, Qz_Object* view);
// A view whose window the user closes leaves its image's view list (the
// caller holds the image's exclusive lock); the last one, once disposed,
// disposes the image too.
void detachClosingView(Qz_Object* view);
// Opacity, blend words and layer moves; handled is cleared for other ids.
QzWord layerMessageDispatch(Qz_Image* layer, uint32_t id, const QzWord* args, bool& handled);
// "<format>QZIO" exists and writes files.
QZ_EXPORT bool formatCanSave(const char* formatName);
// Qz__LoadImageA of a named file (or a format object), handing what the
// user is to be told of the file (one read only in part, as far as it could
// be) to notice instead of showing it; notice stays empty for a whole read.
QZ_EXPORT Qz_Image* loadImageFile(const char* fileName, Qz_Object* format, uint32_t flags, const TagItem* tags,
                                  std::string& notice);
// Saves through Qz__SaveImageA to the named file; true when the file was
// written. The library's result code goes to *result when given (left 0
// when the save never reached the library).
QZ_EXPORT bool saveToFile(Qz_Image* image, const char* fileName, const char* formatName, Qz_Object* format,
                          uint32_t flags, uint32_t* result = nullptr);
}  // namespace qz

// Loading and saving with their tags as arguments, ending at a 0 tag.
template <typename... Tags>
inline Qz_Image* Qz__LoadImage(const char* fileName, const char* secondName, Qz_Object* format, uint32_t flags,
                               Tags... tags) {
  const auto words = qz::packWords(tags...);
  return Qz__LoadImageA(fileName, secondName, format, flags, reinterpret_cast<const TagItem*>(words.data()));
}
template <typename... Tags>
inline int32_t Qz__SaveImage(Qz_Image* image, const char* fileName, const char* formatName, Qz_Object* format,
                             uint32_t flags, Tags... tags) {
  const auto words = qz::packWords(tags...);
  return Qz__SaveImageA(image, fileName, formatName, format, flags, reinterpret_cast<const TagItem*>(words.data()));
}

