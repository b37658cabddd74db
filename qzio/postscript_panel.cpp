// The options group of the PostScript classes: the paper, its borders and
// the picture's size on paper, each field in millimetres inside and shown in
// its unit, and "Fit to page". The gadgets start on the process's page.
#include <initializer_list>

#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_text_entry.h"
#include "objects/qz_notify.h"
#include "objects/qz_object.h"
#include "qzio/format_options.h"
#include "qzio/postscript_options.h"

namespace qzio {
namespace {

using namespace qz::codec;

// The resolution the fields convert pixels with; no field here shows pixels.
constexpr float kFieldResolution = 75.0f;

Qz_Object* Qz__Field(int32_t shownUnit, int32_t keptUnit, float value) {
  return Qz_CreateObject("MeasurementEdit", kMeasurementSetInternalUnit, keptUnit, kMeasurementSetUnit, shownUnit,
                         kMeasurementSetResolution, Qz_FloatToULONG(kFieldResolution), kMeasurementSetValue,
                         Qz_FloatToULONG(value));
}

// A group of the members; null, with every member disposed, when a member
// or the group could not be made.
Qz_Object* Qz__Group(Qz_Object* group, std::initializer_list<Qz_Object*> members) {
  bool whole = group != nullptr;
  for (Qz_Object* member : members) whole = whole && member;
  for (Qz_Object* member : members) {
    if (whole) Qz_DoMethod(group, kGroupAddTail, member);
    else Qz_DisposeObject(member);
  }
  if (whole) return group;
  Qz_DisposeObject(group);
  return nullptr;
}

// A label beside its field. Rows and frames keep their own height: the
// panel's list and the requester's folders take the room left.
Qz_Object* Qz__Row(const char* label, Qz_Object* field) {
  return Qz__Group(Qz_CreateObject("Group", kGroupSetMode, 2, kRootSetWeight, 0),
                   {Qz_CreateObject("Text", kRootSetLabel, label), field});
}

// Two labelled fields on one row, so the group stays short enough for the
// save requester's folder lists to keep their room.
Qz_Object* Qz__PairRow(const char* firstLabel, Qz_Object* first, const char* secondLabel, Qz_Object* second) {
  return Qz__Group(Qz_CreateObject("Group", kGroupSetMode, 2, kRootSetWeight, 0, kGroupSetSpacing, 4),
                   {Qz_CreateObject("Text", kRootSetLabel, firstLabel), first,
                    Qz_CreateObject("Text", kRootSetLabel, secondLabel), second});
}

Qz_Object* Qz__Frame(const char* title, std::initializer_list<Qz_Object*> members) {
  return Qz__Group(Qz_CreateObject("Group", kGroupSetMode, 1, kGroupSetFrame, 2, kRootSetLabel, title,
                                   kRootSetWeight, 0, kGroupSetSpacing, 2),
                   members);
}

Qz_Object* Qz__PaperPopUp(uint32_t entry) {
  Qz_Object* list = Qz_CreateObject("PopUpList", kRootSetWeight, 0);
  if (!list) return nullptr;
  for (uint32_t i = 0; i < kPaperCount; ++i)
    Qz_DoMethod(list, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, paperRow(i).label));
  Qz_DoMethod(list, kPopUpListSetIndex, entry);
  return list;
}

// Each gadget sends the user's changes to the object as its page method.
void Qz__Connect(Qz_Object* self, const PostScriptObject& o) {
  auto relay = [self](Qz_Object* from, uint32_t change, uint32_t method) {
    Qz_AddNotify(from, change, kNotifyAnyValue, self, 2, method, kNotifySameWord);
  };
  relay(o.paperPopUp, kPopUpListSetIndex, kPsPaperChosen);
  relay(o.fitBox, kCheckBoxSetState, kPsSetFit);
  relay(o.pageWidthEdit, kMeasurementSetValue, kPsPageWidthTyped);
  relay(o.pageHeightEdit, kMeasurementSetValue, kPsPageHeightTyped);
  relay(o.resolutionEdit, kMeasurementSetValue, kPsResolutionTyped);
  relay(o.imageWidthEdit, kMeasurementSetValue, kPsImageWidthTyped);
  relay(o.imageHeightEdit, kMeasurementSetValue, kPsImageHeightTyped);
  // A border says which it is, so its value is kept as well as fitted to.
  for (uint32_t b = 0; b < kBorderCount; ++b)
    Qz_AddNotify(o.borderEdits[b], kMeasurementSetValue, kNotifyAnyValue, self, 3, kPsFitAgain, kNotifySameWord, b + 1);
}

}  // namespace

Qz_Object* buildPostScriptOptions(const FormatCall& call) {
  auto* o = static_cast<PostScriptObject*>(call.state);
  if (!o || !call.self) return nullptr;
  const PostScriptPage& page = postScriptPage();
  const uint32_t paper = page.paper;
  const int32_t paperUnit = paperRow(paper).unit;
  PostScriptObject made;
  made.paperPopUp = Qz__PaperPopUp(paper);
  made.pageWidthEdit = Qz__Field(paperUnit, kUnitMillimetres, page.pageWidth);
  made.pageHeightEdit = Qz__Field(paperUnit, kUnitMillimetres, page.pageHeight);
  for (uint32_t b = 0; b < kBorderCount; ++b)
    made.borderEdits[b] = Qz__Field(o->lengthUnit, kUnitMillimetres, page.borders[b]);
  made.imageWidthEdit = Qz__Field(o->lengthUnit, kUnitMillimetres, page.imageWidth);
  made.imageHeightEdit = Qz__Field(o->lengthUnit, kUnitMillimetres, page.imageHeight);
  made.resolutionEdit = Qz__Field(kUnitDotsPerInch, kUnitDotsPerInch, page.resolution);
  made.fitBox = Qz_CreateObject("CheckBox", kRootSetLabel, "Fit to page", kCheckBoxSetState, page.fit ? 1 : 0,
                                kRootSetWeight, 0);

  Qz_Object* paperFrame = Qz__Frame("Page Size", {Qz__Group(Qz_CreateObject("Group", kGroupSetMode, 2, kRootSetWeight, 0),
                                                            {made.paperPopUp, Qz_CreateObject("Space", kRootSetWeight, 100)}),
                                                  Qz__Row("Width: ", made.pageWidthEdit),
                                                  Qz__Row("Height: ", made.pageHeightEdit)});
  Qz_Object* borderFrame =
      Qz__Frame("Page Borders", {Qz__PairRow("Left: ", made.borderEdits[kBorderLeft], "Right: ",
                                             made.borderEdits[kBorderRight]),
                                 Qz__PairRow("Top: ", made.borderEdits[kBorderTop], "Bottom: ",
                                             made.borderEdits[kBorderBottom])});
  Qz_Object* imageFrame =
      Qz__Frame("Image Size", {Qz__PairRow("Width: ", made.imageWidthEdit, "Height: ", made.imageHeightEdit),
                               Qz__Row("Resolution: ", made.resolutionEdit)});
  Qz_Object* group = OptionsColumn().add(paperFrame).add(borderFrame).add(imageFrame).add(made.fitBox).take();
  if (!group) return nullptr;
  o->paperPopUp = made.paperPopUp;
  o->pageWidthEdit = made.pageWidthEdit;
  o->pageHeightEdit = made.pageHeightEdit;
  for (uint32_t b = 0; b < kBorderCount; ++b) o->borderEdits[b] = made.borderEdits[b];
  o->imageWidthEdit = made.imageWidthEdit;
  o->imageHeightEdit = made.imageHeightEdit;
  o->resolutionEdit = made.resolutionEdit;
  o->fitBox = made.fitBox;
  Qz__Connect(call.self, *o);
  followPage(*o, call.self);
  return group;
}

}  // namespace qzio
