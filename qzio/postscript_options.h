// What a PSQZIO or EPSQZIO object keeps beside the process's page: its
// option gadgets, the busy count that tells its own gadget updates from the
// user's, and whether it writes encapsulated PostScript. Answers the page
// methods both classes share; the gadgets send them the user's changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/qz_word.h"
#include "qzio/postscript_page.h"
#include "qzio/root_qzio.h"

struct Qz_Object;

namespace qzio {

// The page methods (values are 32-bit; a length or resolution travels as
// the bits of a float).
inline constexpr uint32_t kPsPaperChosen = 7013;      // pop-up entry index
inline constexpr uint32_t kPsPageWidthTyped = 7033;   // millimetres
inline constexpr uint32_t kPsPageHeightTyped = 7053;  // millimetres
inline constexpr uint32_t kPsResolutionTyped = 7073;  // dots per inch
inline constexpr uint32_t kPsFitAgain = 7103;         // from a border field: its value and number (1-4)
inline constexpr uint32_t kPsSetFit = 7113;
inline constexpr uint32_t kPsGetFit = 7123;
inline constexpr uint32_t kPsImageWidthTyped = 7133;   // millimetres
inline constexpr uint32_t kPsGetImageWidth = 7143;
inline constexpr uint32_t kPsImageHeightTyped = 7153;  // millimetres
inline constexpr uint32_t kPsGetImageHeight = 7163;
inline constexpr uint32_t kPsSetEncapsulated = 7173;
// Shows the process's page in the object's gadgets again: sent to every
// object whose gadgets are built when another one changed the page, on the
// thread of the window showing them.
inline constexpr uint32_t kPsShowPage = 7183;

struct PostScriptObject {
  // The gadgets, owned by the options group; null until it is built.
  Qz_Object* paperPopUp = nullptr;
  Qz_Object* pageWidthEdit = nullptr;
  Qz_Object* pageHeightEdit = nullptr;
  Qz_Object* imageWidthEdit = nullptr;
  Qz_Object* imageHeightEdit = nullptr;
  Qz_Object* resolutionEdit = nullptr;
  Qz_Object* borderEdits[qz::codec::kBorderCount] = {};
  Qz_Object* fitBox = nullptr;
  Qz_Object* self = nullptr;  // the format object, once its gadgets are built
  // Non-zero while the object writes its own gadgets: the notices that
  // causes are not the user's and are let go.
  std::atomic<int32_t> busy{0};
  int32_t lengthUnit = qz::codec::kUnitMillimetres;  // the image-size and border fields show lengths in it
  std::atomic<bool> encapsulated{false};  // read by saves on other threads
};

// The state hooks of the two classes.
void initPostScriptObject(void* memory);
void initEncapsulatedObject(void* memory);
void freePostScriptObject(void* memory);

// The page methods and 7221 (the buffer to save, then a fit); false for any other id.
bool answerPostScriptOption(const FormatCall& call, uint32_t id, const QzWord* args, QzWord* answer);

// The options group: "Page Size", "Page Borders", "Image Size" and "Fit to
// page", each gadget showing the process's page and sending its changes
// back as the methods above. Null when a gadget cannot be made. The
// object's gadgets then follow changes other objects make to the page.
Qz_Object* buildPostScriptOptions(const FormatCall& call);

// The objects whose gadgets show the page (kept by the options methods).
void followPage(PostScriptObject& object, Qz_Object* self);
void stopFollowingPage(PostScriptObject& object);

}  // namespace qzio
