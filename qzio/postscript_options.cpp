// The page methods of the PostScript classes. The values live in the
// process's page; an object's gadgets show them and are written under the
// busy count, so the notices that writing sends back are let go.
#include "qzio/postscript_options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <new>
#include <vector>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_window.h"
#include "objects/qz_object.h"
#include "qzio/qzio.h"

namespace qzio {
namespace {

using namespace qz::codec;

// The fields' own conversion: a millimetre is 0.03937 inches.
constexpr double kInchesPerMillimetre = 0.03937;

class Busy {
 public:
  explicit Busy(PostScriptObject& object) : object_(object) { object_.busy.fetch_add(1); }
  ~Busy() { object_.busy.fetch_sub(1); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  PostScriptObject& object_;
};

bool Qz__IsBusy(const PostScriptObject& o) { return o.busy.load() != 0; }

// The page takes no length or resolution that would divide by zero or
// wrap the writer's numbers.
bool Qz__Positive(float value) { return std::isfinite(value) && value > 0; }

void Qz__Show(Qz_Object* edit, float value) {
  if (edit) Qz_DoMethod(edit, kMeasurementSetValue, Qz_FloatToULONG(value));
}

// Whether the paper, with one of its lengths or borders changed, still has
// room inside the borders for a picture.
bool Qz__LeavesRoom(const PostScriptSettings& page) {
  return page.pageWidth - page.left - page.right > 0 && page.pageHeight - page.top - page.bottom > 0;
}

QZIO_ImageBuffer* Qz__SaveBuffer(const FormatCall& call) {
  auto* buffer = call.self ? reinterpret_cast<QZIO_ImageBuffer*>(Qz_DoMethod(call.self, kQzioGetSaveBuffer)) : nullptr;
  return buffer && buffer->width && buffer->height ? buffer : nullptr;
}

void Qz__ShowPlacement(PostScriptObject& o) {
  const PostScriptPage& page = postScriptPage();
  Busy busy(o);
  Qz__Show(o.resolutionEdit, page.resolution);
  Qz__Show(o.imageWidthEdit, page.imageWidth);
  Qz__Show(o.imageHeightEdit, page.imageHeight);
}

// The save buffer placed as the page's settings say (fitted, or at the
// page's resolution); false when there is no buffer or no room on the paper.
bool Qz__Place(const FormatCall& call, PostScriptObject& o) {
  QZIO_ImageBuffer* buffer = Qz__SaveBuffer(call);
  PostScriptPage& page = postScriptPage();
  PostScriptPlacement placed;
  if (!buffer || postScriptPlacement(buffer->width, buffer->height, page.settings(false), placed) != kOk) return false;
  page.imageWidth = float(placed.width);
  page.imageHeight = float(placed.height);
  page.resolution = float(placed.resolution);
  Qz__ShowPlacement(o);
  return true;
}

QzWord Qz__FitAgain(const FormatCall& call, PostScriptObject& o) {
  if (Qz__IsBusy(o) || !postScriptPage().fit) return 0;
  Busy busy(o);
  Qz__Place(call, o);  // borders that leave no room keep the last placement
  return 0;
}

// A border field's value (number 1 to 4) is kept whether fitting is on or
// not: the next save places the picture inside it. One that leaves no room
// on the paper is refused.
void Qz__BorderTyped(PostScriptObject& o, uint32_t number, float millimetres) {
  if (number == 0 || number > kBorderCount || Qz__IsBusy(o)) return;
  std::atomic<float>& border = postScriptPage().borders[number - 1];
  PostScriptSettings changed = postScriptPage().settings(false);
  double* const sides[kBorderCount] = {&changed.left, &changed.right, &changed.top, &changed.bottom};
  *sides[number - 1] = millimetres;
  if (std::isfinite(millimetres) && millimetres >= 0 && Qz__LeavesRoom(changed)) border = millimetres;
  // The field shows what holds, in its unit.
  Busy busy(o);
  Qz__Show(o.borderEdits[number - 1], border);
}

QzWord Qz__SetFit(const FormatCall& call, PostScriptObject& o, bool on) {
  postScriptPage().fit = on;
  // The box follows a change made by method; its notice comes back here.
  if (o.fitBox && (Qz_DoMethod(o.fitBox, kCheckBoxGetState) != 0) != on) Qz_DoMethod(o.fitBox, kCheckBoxSetState, on);
  if (on) Qz__FitAgain(call, o);
  return on ? 1 : 0;
}

QzWord Qz__PaperChosen(const FormatCall& call, PostScriptObject& o, uint32_t entry) {
  if (entry >= kPaperCount) return 0;
  // The pop-up follows a choice made by method; its notice comes back here.
  if (o.paperPopUp && uint32_t(Qz_DoMethod(o.paperPopUp, kPopUpListGetIndex)) != entry) {
    Qz_DoMethod(o.paperPopUp, kPopUpListSetIndex, entry);
    return 0;
  }
  PostScriptPage& page = postScriptPage();
  page.paper = entry;
  const PaperRow& row = paperRow(entry);
  {
    Busy busy(o);
    for (Qz_Object* edit : {o.pageWidthEdit, o.pageHeightEdit})
      if (edit) Qz_DoMethod(edit, kMeasurementSetUnit, row.unit);
    if (row.width > 0) {
      page.pageWidth = row.width;
      page.pageHeight = row.height;
      Qz__Show(o.pageWidthEdit, row.width);
      Qz__Show(o.pageHeightEdit, row.height);
    }
  }
  return Qz__FitAgain(call, o);
}

// A typed paper size makes the paper custom, in inches when the field shows
// inches and in centimetres otherwise.
QzWord Qz__PageLengthTyped(const FormatCall& call, PostScriptObject& o, bool across, float millimetres) {
  if (Qz__IsBusy(o)) return 0;
  PostScriptPage& page = postScriptPage();
  Qz_Object* edit = across ? o.pageWidthEdit : o.pageHeightEdit;
  std::atomic<float>& stored = across ? page.pageWidth : page.pageHeight;
  PostScriptSettings changed = page.settings(false);
  (across ? changed.pageWidth : changed.pageHeight) = millimetres;
  if (!Qz__Positive(millimetres) || !Qz__LeavesRoom(changed)) {
    Busy busy(o);
    Qz__Show(edit, stored);
    return 0;
  }
  stored = millimetres;
  {
    Busy busy(o);
    Qz__Show(edit, millimetres);  // sent by method, the field follows too
  }
  const int32_t unit = edit ? int32_t(Qz_DoMethod(edit, kMeasurementGetUnit)) : paperRow(page.paper).unit;
  Qz__PaperChosen(call, o, unit == kUnitInches ? kPaperCustomInches : kPaperCustomCentimetres);
  return Qz__FitAgain(call, o);
}

// A typed resolution keeps the picture's pixels and turns fitting off: its
// size on paper follows, scaled by the old resolution over the new (a
// stored resolution of 0 counts as 1).
QzWord Qz__ResolutionTyped(const FormatCall& call, PostScriptObject& o, float dotsPerInch) {
  if (Qz__IsBusy(o)) return 0;
  Busy busy(o);
  PostScriptPage& page = postScriptPage();
  if (!Qz__Positive(dotsPerInch)) {
    Qz__Show(o.resolutionEdit, page.resolution);
    return 0;
  }
  Qz__SetFit(call, o, false);
  const float old = page.resolution != 0 ? page.resolution.load() : 1.0f;
  page.resolution = dotsPerInch;
  page.imageWidth = page.imageWidth / dotsPerInch * old;
  page.imageHeight = page.imageHeight / dotsPerInch * old;
  Qz__ShowPlacement(o);
  return 0;
}

// A typed size on paper sets the resolution that gives it; the other side
// follows. Without a picture there is nothing to size, and the field shows
// the size that holds again.
QzWord Qz__ImageLengthTyped(const FormatCall& call, PostScriptObject& o, bool across, float millimetres) {
  if (Qz__IsBusy(o)) return 0;
  PostScriptPage& page = postScriptPage();
  std::atomic<float>& stored = across ? page.imageWidth : page.imageHeight;
  QZIO_ImageBuffer* buffer = Qz__SaveBuffer(call);
  if (!buffer || !Qz__Positive(millimetres)) {
    Busy busy(o);
    Qz__Show(across ? o.imageWidthEdit : o.imageHeightEdit, stored);
    return buffer ? Qz_FloatToULONG(stored) : 0;
  }
  Qz__SetFit(call, o, false);
  const double pixels = across ? buffer->width : buffer->height;
  Qz__ResolutionTyped(call, o, float(pixels / (millimetres * kInchesPerMillimetre)));
  return Qz_FloatToULONG(stored);
}

// Every gadget shows the page as it stands. The notices that writing them
// sends back change nothing: each holds the value the page has.
void Qz__ShowPage(PostScriptObject& o) {
  if (!o.fitBox) return;
  const PostScriptPage& page = postScriptPage();
  Busy busy(o);
  if (uint32_t(Qz_DoMethod(o.paperPopUp, kPopUpListGetIndex)) != page.paper)
    Qz_DoMethod(o.paperPopUp, kPopUpListSetIndex, page.paper.load());
  for (Qz_Object* edit : {o.pageWidthEdit, o.pageHeightEdit})
    Qz_DoMethod(edit, kMeasurementSetUnit, paperRow(page.paper).unit);
  Qz__Show(o.pageWidthEdit, page.pageWidth);
  Qz__Show(o.pageHeightEdit, page.pageHeight);
  for (uint32_t b = 0; b < kBorderCount; ++b) Qz__Show(o.borderEdits[b], page.borders[b]);
  if ((Qz_DoMethod(o.fitBox, kCheckBoxGetState) != 0) != page.fit) Qz_DoMethod(o.fitBox, kCheckBoxSetState, page.fit ? 1 : 0);
  Qz__ShowPlacement(o);
}

// What the gadgets show of the page, to tell whether a method changed it.
using PageValues = std::array<float, 11>;
PageValues Qz__PageValues() {
  const PostScriptPage& page = postScriptPage();
  return {float(page.paper.load()), page.pageWidth, page.pageHeight, page.borders[0], page.borders[1],
          page.borders[2], page.borders[3], page.imageWidth, page.imageHeight, page.resolution,
          page.fit ? 1.0f : 0.0f};
}

// The objects whose gadgets are built, each showing the page.
struct PageFollowers {
  std::mutex lock;
  std::vector<PostScriptObject*> objects;
};
PageFollowers& Qz__Followers() {
  static auto* followers = new PageFollowers;
  return *followers;
}

// The page changed through one object: every other object's gadgets show it
// again, on the thread of the window they are shown in (a panel's, a
// requester's), where gadgets change. Gadgets in no open window show it
// when they are next asked for.
void Qz__TellOthers(const PostScriptObject& changer) {
  PageFollowers& followers = Qz__Followers();
  std::lock_guard<std::mutex> hold(followers.lock);
  for (PostScriptObject* other : followers.objects) {
    if (other == &changer) continue;
    const QzWord words[] = {kPsShowPage, 0, 0, 0, 0};
    if (MsgPort* port = Qz__WindowThreadPortOf(other->fitBox)) Qz__QueueAsyncMethod(other->self, port, words);
  }
}

// A new picture is placed at once: fitted, or at the resolution that holds.
QzWord Qz__SetSaveBuffer(const FormatCall& call, PostScriptObject& o, QzWord buffer) {
  const QzWord answer = call.self ? Qz_DoMethod(call.self->super, kQzioSetSaveBuffer, buffer) : 0;
  if (postScriptPage().fit) {
    Qz__FitAgain(call, o);
  } else if (!Qz__IsBusy(o)) {
    Busy busy(o);
    Qz__Place(call, o);
  }
  return answer;
}

bool Qz__AnswerPageMethod(const FormatCall& call, PostScriptObject& object, uint32_t id, const QzWord* args, QzWord* answer) {
  PostScriptObject* o = &object;
  const QzWord word = args ? args[0] : 0;
  const float value = Qz_ULONGToFloat(word);
  const PostScriptPage& page = postScriptPage();
  switch (id) {
    case kPsPaperChosen: *answer = Qz__PaperChosen(call, *o, uint32_t(word)); return true;
    case kPsPageWidthTyped: *answer = Qz__PageLengthTyped(call, *o, true, value); return true;
    case kPsPageHeightTyped: *answer = Qz__PageLengthTyped(call, *o, false, value); return true;
    case kPsResolutionTyped: *answer = Qz__ResolutionTyped(call, *o, value); return true;
    case kPsFitAgain:
      Qz__BorderTyped(*o, uint32_t(args ? args[1] : 0), value);
      *answer = Qz__FitAgain(call, *o);
      return true;
    case kPsSetFit: *answer = Qz__SetFit(call, *o, uint32_t(word) != 0); return true;
    case kPsGetFit: *answer = page.fit ? 1 : 0; return true;
    case kPsImageWidthTyped: *answer = Qz__ImageLengthTyped(call, *o, true, value); return true;
    case kPsGetImageWidth: *answer = Qz_FloatToULONG(page.imageWidth); return true;
    case kPsImageHeightTyped: *answer = Qz__ImageLengthTyped(call, *o, false, value); return true;
    case kPsGetImageHeight: *answer = Qz_FloatToULONG(page.imageHeight); return true;
    case kPsSetEncapsulated:
      o->encapsulated = uint32_t(word) != 0;
      *answer = 0;
      return true;
    case kQzioSetSaveBuffer: *answer = Qz__SetSaveBuffer(call, *o, word); return true;
    case kPsShowPage: Qz__ShowPage(*o); *answer = 0; return true;
    // Gadgets about to be shown show the page as it stands.
    case kQzioGetSaveOptions: Qz__ShowPage(*o); return false;
    default: return false;
  }
}

}  // namespace

void initPostScriptObject(void* memory) { new (memory) PostScriptObject; }

void initEncapsulatedObject(void* memory) { (new (memory) PostScriptObject)->encapsulated = true; }

void freePostScriptObject(void* memory) {
  auto* o = static_cast<PostScriptObject*>(memory);
  stopFollowingPage(*o);
  o->~PostScriptObject();
}

void followPage(PostScriptObject& object, Qz_Object* self) {
  PageFollowers& followers = Qz__Followers();
  std::lock_guard<std::mutex> hold(followers.lock);
  object.self = self;
  followers.objects.push_back(&object);
}

void stopFollowingPage(PostScriptObject& object) {
  PageFollowers& followers = Qz__Followers();
  std::lock_guard<std::mutex> hold(followers.lock);
  std::erase(followers.objects, &object);
}

bool answerPostScriptOption(const FormatCall& call, uint32_t id, const QzWord* args, QzWord* answer) {
  auto* o = static_cast<PostScriptObject*>(call.state);
  if (!o) return false;
  const PageValues before = Qz__PageValues();
  const bool answered = Qz__AnswerPageMethod(call, *o, id, args, answer);
  if (answered && !Qz__IsBusy(*o) && Qz__PageValues() != before) Qz__TellOthers(*o);
  return answered;
}

}  // namespace qzio
