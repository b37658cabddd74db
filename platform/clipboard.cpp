/*
 * Passes clipboard text and typed byte offers to the host backend and copies what it reads back
 * into this layer's heap (AllocVec with MEMF_CLEAR), so callers free results with FreeVec. Text
 * travels as kQzClipboardTextType. SetData is a one-offer SetOffers.
 */
#include "platform/clipboard.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/host_backend.h"
#include "platform/exec.h"

QZ_EXTERN_C_BEGIN

int32_t Qz_ClipboardSetText(const char* utf8) {
  if (!utf8) return 0;
  // The terminator is not offered, so an empty string offers zero bytes.
  std::vector<uint8_t> bytes(utf8, utf8 + std::strlen(utf8));
  return qz::host::backend().setClipboard(kQzClipboardTextType, bytes) ? 1 : 0;
}

char* Qz_ClipboardGetText(void) {
  std::vector<uint8_t> bytes;
  if (!qz::host::backend().clipboard(kQzClipboardTextType, &bytes)) return nullptr;
  // One extra zeroed byte supplies the terminator, so empty clipboard text gives "" rather than
  // NULL.
  auto* text = static_cast<char*>(AllocVec(bytes.size() + 1, MEMF_CLEAR));
  if (!text) return nullptr;
  if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
  return text;
}

int32_t Qz_ClipboardSetData(const char* mimeType, const void* bytes, size_t length) {
  const Qz_ClipboardOffer offer = {mimeType, bytes, length};
  return Qz_ClipboardSetOffers(&offer, 1);
}

int32_t Qz_ClipboardSetOffers(const Qz_ClipboardOffer* offers, size_t count) {
  if (!offers || count == 0) return 0;
  qz::host::Backend::ClipboardOffers all;
  for (size_t i = 0; i < count; ++i) {
    const Qz_ClipboardOffer& o = offers[i];
    // One bad offer refuses the whole set before the host sees any of it. A zero length with NULL
    // bytes is accepted as an empty offer.
    if (!o.mimeType || (o.length && !o.bytes)) return 0;
    const auto* p = static_cast<const uint8_t*>(o.bytes);
    // A repeated type keeps the last offer's bytes.
    all[o.mimeType] = std::vector<uint8_t>(p, p + o.length);
  }
  return qz::host::backend().offerClipboard(std::move(all)) ? 1 : 0;
}

void* Qz_ClipboardGetData(const char* mimeType, size_t* length) {
  if (length) *length = 0;
  std::vector<uint8_t> bytes;
  if (!mimeType || !qz::host::backend().clipboard(mimeType, &bytes)) return nullptr;
  // At least one byte, so an empty offer still gives a non-NULL block with *length 0.
  void* copy = AllocVec(bytes.size() ? bytes.size() : 1, MEMF_CLEAR);
  if (!copy) return nullptr;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  if (length) *length = bytes.size();
  return copy;
}

int32_t Qz_ClipboardHoldsImage(void) {
  for (const std::string& type : qz::host::backend().clipboardTypes())
    if (type == "image/bmp" || type == "image/png" || type == "image/jpeg") return 1;
  return 0;
}

QZ_EXTERN_C_END
