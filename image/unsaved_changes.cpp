// The edit count of documents against the count when they were last loaded
// or saved, and the questions that keep a picture with unsaved changes from
// being closed or dropped unasked.
#include "image/unsaved_changes.h"

#include <cstring>

#include "image/image_internal.h"
#include "image/saves_under_way.h"
#include "objects/qz_object.h"

namespace qz {
namespace {

constexpr uint32_t kOkCancel = 2;

std::string question(const std::string& name, const char* doing) {
  return "\"" + name + "\" has changes that are not saved.\n" + doing + " and lose them?";
}

// Whether the document is still in the open list; its name goes to
// `unsavedName` when it has unsaved changes (else it is emptied).
bool stillOpen(Qz_ImageBase* base, Qz_Image* document, std::string* unsavedName) {
  if (unsavedName) unsavedName->clear();
  ObtainSemaphore(&base->semaphore);
  const bool open = isListedDocument(base, document);
  if (open && unsavedName && Qz_ImageHasUnsavedChanges(document)) *unsavedName = documentDisplayName(document);
  ReleaseSemaphore(&base->semaphore);
  return open;
}

}  // namespace

bool choiceShows(Qz_Image* layer) {
  if (!layer || layer->type != kQzPaintLayer || !layer->spanGreatest) return true;
  // Waiting for the fix, which bakes the paint as it shows now.
  if (!choicesRenderAtOnce(layer)) return false;
  for (int32_t y = 0; y < layer->height; ++y)
    if (layer->spanGreatest[y] != kQzSpanUnchanged) return true;
  return false;
}

bool askInMessageBox(const char* text) { return Qz_MessageBoxA("Quillantrix", text, kOkCancel, nullptr) == 1; }

std::string documentDisplayName(const Qz_Image* document) {
  const char* name = document ? document->name : nullptr;
  if (!name || !*name) return "Untitled";
  const char* slash = std::strrchr(name, '/');
  return slash && slash[1] ? slash + 1 : name;
}

bool askBeforeLosingChanges(Qz_Image* document, const char* doing, const AskUser& ask) {
  return !document || !Qz_ImageHasUnsavedChanges(document) ||
         ask(question(documentDisplayName(document), doing).c_str());
}

bool askBeforeClosing(Qz_Image* document, bool askAnyway, const char* preferenceQuestion, const AskUser& ask) {
  // Its save under way may leave it with nothing to ask about.
  if (document) waitForSaves(document);
  // Closed another way while it waited (its close box, Close All): nothing is left to close.
  if (document && !imageIsLive(document)) return false;
  if (document && Qz_ImageHasUnsavedChanges(document)) return askBeforeLosingChanges(document, "Close it", ask);
  return !askAnyway || ask(preferenceQuestion ? preferenceQuestion : "");
}

std::vector<std::string> unsavedDocumentNames(Qz_ImageBase* base) {
  std::vector<std::string> out;
  if (!base) return out;
  ObtainSemaphore(&base->semaphore);
  for (Node* n = base->documents.lh_Head; n && n->ln_Succ; n = n->ln_Succ) {
    Qz_Image* image = reinterpret_cast<Qz_ImageNode*>(n)->image;
    if (image && image != base->applicationImage && Qz_ImageHasUnsavedChanges(image))
      out.push_back(documentDisplayName(image));
  }
  ReleaseSemaphore(&base->semaphore);
  return out;
}

bool askBeforeDroppingUnsaved(Qz_ImageBase* base, const char* doing, bool* none, const AskUser& ask) {
  waitForSaves();
  // Names, not documents: one may go while a question waits.
  const std::vector<std::string> unsaved = unsavedDocumentNames(base);
  if (none) *none = unsaved.empty();
  if (unsaved.empty()) return false;
  for (const std::string& name : unsaved)
    if (!ask(question(name, doing).c_str())) return false;
  return true;
}

bool closeEachAsking(Qz_ImageBase* base, const std::function<void(Qz_Image*)>& close, const AskUser& ask) {
  if (!base) return true;
  std::vector<Qz_Image*> documents;
  ObtainSemaphore(&base->semaphore);
  for (Node* n = base->documents.lh_Head; n && n->ln_Succ; n = n->ln_Succ) {
    Qz_Image* image = reinterpret_cast<Qz_ImageNode*>(n)->image;
    if (image && image != base->applicationImage) documents.push_back(image);
  }
  ReleaseSemaphore(&base->semaphore);
  for (Qz_Image* document : documents) {
    // Its save under way may leave it with nothing to ask about.
    waitForSaves(document);
    // One may go while a question waits: each is looked at only while still open.
    std::string unsavedName;
    if (!stillOpen(base, document, &unsavedName)) continue;
    if (!unsavedName.empty() && !ask(question(unsavedName, "Close it").c_str())) return false;
    if (stillOpen(base, document, nullptr)) close(document);
  }
  return true;
}

}  // namespace qz

QZ_EXTERN_C_BEGIN

QZ_EXPORT void Qz_NoteImageEdit(Qz_Image* image) {
  if (Qz_Image* document = qz::topDocument(image)) document->editSteps.fetch_add(1, std::memory_order_acq_rel);
}

QZ_EXPORT void Qz_MarkImageSaved(Qz_Image* document) {
  if (document) document->savedEditSteps.store(document->editSteps.load(std::memory_order_acquire), std::memory_order_release);
}

QZ_EXPORT int32_t Qz_ImageHasUnsavedChanges(Qz_Image* document) {
  if (!document) return 0;
  return document->editSteps.load(std::memory_order_acquire) != document->savedEditSteps.load(std::memory_order_acquire);
}

QZ_EXTERN_C_END
