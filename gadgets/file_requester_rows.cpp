// The file list's rows: one per listed file, its picture beside its name,
// pixel size and file size. Built and changed on the window's thread only.
#include "gadgets/file_requester_object.h"
#include "gadgets/qz_file_requester.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_list_tree.h"
#include "gadgets/qz_scroller.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "gadgets/thumbnail_icon.h"
#include "objects/object_services.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"

namespace qz::filereq {

namespace {

// The window's pointer while the list is rebuilt; setting 0 afterwards restores the usual one.
constexpr uint32_t kBusyPointer = 2;
// Added to the thumbnail box height to give the list's row step, for example 48 + 5 = 53.
constexpr int32_t kRowGap = 5;
constexpr const char* kUnreadableText = "This folder cannot be read.";

// Choosing a selected row again is OK.
void Qz__Activated(QzWord user, Qz_Object*, uint32_t, const QzWord*) {
  // user is the requester's header. The choice is confirmed only while an Ok button exists, that
  // is, while the window runs.
  FileRequesterObject* r = asRequester(reinterpret_cast<Qz_Object*>(user));
  if (r->ok) Qz_DoMethod(&r->header, kConfirmChoice);
}

Qz_Object* Qz__Line(const char* text) { return Qz_CreateObject("Text", kRootSetLabel, text, kRootSetWeight, 0); }

// The row's user data is its FileItem, and its labels point into that item's strings. All six
// objects are made, or each one made is disposed and null is returned. The pixel-size line starts
// empty; showThumbnails fills it through the pixelSizeLabel recorded here.
Qz_Object* Qz__MakeRow(FileRequesterObject* r, thumbs::FileItem& f, const thumbs::ThumbnailPassSettings& box) {
  Qz_Object* row = Qz_CreateObject("ListTreeItem", kRootSetUserData, &f, kGroupSetSpacing, 6);
  Qz_Object* icon = makeThumbnailIcon(box.boxWidth, box.boxHeight);
  Qz_Object* lines = Qz_CreateObject("Group", kGroupSetMode, 1, kGroupSetSpacing, 0, kRootSetWeight, 100);
  Qz_Object* name = Qz__Line(f.record.name.c_str());
  Qz_Object* pixels = Qz__Line("");
  Qz_Object* size = Qz__Line(f.sizeText.c_str());
  if (!row || !icon || !lines || !name || !pixels || !size) {
    for (Qz_Object* o : {row, icon, lines, name, pixels, size}) Qz_DisposeObject(o);
    return nullptr;
  }
  for (Qz_Object* o : {name, pixels, size}) Qz_DoMethod(lines, kGroupAddTail, o);
  Qz_DoMethod(row, kGroupAddTail, icon);
  Qz_DoMethod(row, kGroupAddTail, lines);
  f.listItem = row;
  f.icon = icon;
  f.pixelSizeLabel = pixels;
  Qz_Object* self = &r->header;
  // Selecting the row sends the requester its file name; activating an already selected row
  // confirms, through Qz__Activated.
  Qz_AddNotify(row, kRootSelect, kNotifyAnyValue, self, 2, kFileRequesterItemChosen, f.record.name.c_str());
  Qz_AddCallBackNotify(row, kListTreeActivated, kNotifyAnyValue, Qz__Activated, reinterpret_cast<QzWord>(self));
  return row;
}

// Ownership moves from posted to the caller. A listing no longer posted (cleared by clearListing
// or the takedown) gives null, so a late kShowListing message does nothing.
std::unique_ptr<FileListing> Qz__TakePosted(FileRequesterObject* r, FileListing* listing) {
  std::lock_guard<std::mutex> hold(r->postedLock);
  for (auto it = r->posted.begin(); it != r->posted.end(); ++it) {
    if (it->get() != listing) continue;
    std::unique_ptr<FileListing> taken = std::move(*it);
    r->posted.erase(it);
    return taken;
  }
  return nullptr;
}

// The rows are cleared before the listing is freed, because their labels point into its strings.
void Qz__EmptyList(FileRequesterObject* r) {
  Qz_DoMethod(r->fileList, kListTreeSetCurrentItem, 0);
  Qz_DoMethod(r->fileList, kListTreeClear);
  r->listing.reset();
}

}  // namespace

// The settings' default box stays unless the service gives a size whose width and height are both
// positive.
thumbs::ThumbnailPassSettings thumbnailBox(thumbs::ThumbnailImageService* images) {
  thumbs::ThumbnailPassSettings s;
  int32_t width = 0, height = 0;
  if (images && images->thumbnailBox(width, height) && width > 0 && height > 0) {
    s.boxWidth = width;
    s.boxHeight = height;
  }
  return s;
}

void showListing(FileRequesterObject* r, FileListing* listing) {
  std::unique_ptr<FileListing> taken = Qz__TakePosted(r, listing);
  if (!taken) return;
  if (r->window) Qz_DoMethod(r->window, kWindowSetCursor, kBusyPointer);
  // Layout is held off while every row is added, so the list is laid out once, at the end.
  Qz_DoMethod(r->fileList, kGroupDisableLayout);
  Qz__EmptyList(r);
  r->listing = std::move(taken);
  const thumbs::ThumbnailPassSettings box = thumbnailBox(r->listing->images);
  Qz_DoMethod(r->fileList, kVirtualGroupSetStepRow, uint32_t(box.boxHeight + kRowGap));
  for (thumbs::FileItem& f : r->listing->files) {
    if (Qz_Object* row = Qz__MakeRow(r, f, box)) Qz_DoMethod(r->fileList, kGroupAddTail, row);
  }
  // A folder the user may not read would otherwise look empty.
  if (r->listing->unreadable)
    if (Qz_Object* line = Qz__Line(kUnreadableText)) Qz_DoMethod(r->fileList, kGroupAddTail, line);
  // A new folder starts scrolled to its top-left.
  Qz_DoMethod(r->fileList, kGroupSetScrollX, 0);
  Qz_DoMethod(r->fileList, kGroupSetScrollY, 0);
  Qz_DoMethod(r->fileList, kGroupEnableLayout, 0);
  Qz_RelayoutAndRedrawObject(r->fileList);
  if (r->window) Qz_DoMethod(r->window, kWindowSetCursor, 0);
}

void showThumbnails(FileRequesterObject* r, FileListing* listing) {
  // A message of a listing since replaced finds its address unused or
  // reused; either way only the shown listing's own results are taken.
  if (!r->listing || r->listing.get() != listing) return;
  // takeSettled empties the queue under its lock, so each result is shown once.
  for (SettledThumbnail& s : listing->takeSettled()) {
    // A result whose index is past the files still has its picture released rather than kept.
    if (s.index >= listing->files.size()) {
      if (s.picture) listing->images->release(s.picture);
      continue;
    }
    thumbs::FileItem& f = listing->files[s.index];
    // The picture being replaced goes back to the service that made it.
    if (f.thumbnail) listing->images->release(f.thumbnail);
    f.thumbnail = s.picture;
    f.pixelSizeText = std::move(s.pixelSizeText);
    // An item whose row could not be made keeps its data but has nothing to draw.
    if (!f.listItem) continue;
    Qz_DoMethod(f.pixelSizeLabel, kRootSetLabel, f.pixelSizeText.c_str());
    showThumbnailPicture(f, *listing->images);
    Qz_RelayoutAndRedrawObject(f.listItem);
  }
}

// Also drops listings posted but not yet shown, so their pending messages find nothing to take.
void clearListing(FileRequesterObject* r) {
  Qz_DoMethod(r->fileList, kListTreeDeselectAll);
  Qz__EmptyList(r);
  std::lock_guard<std::mutex> hold(r->postedLock);
  r->posted.clear();
}

}  // namespace qz::filereq
