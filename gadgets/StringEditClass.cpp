// StringEdit: the one-line text field. Idle it draws its text itself; a
// click lays the platform's line editor over its box, and the text is read
// back when the editor loses the focus (Enter, Escape, Tab, a click
// elsewhere, the window going inactive); Enter and Escape then go on to the
// window, for its default and cancel buttons. A change fires
// kStringEditSetText with the text, or kStringEditSetNumber with the number
// for a numeric field; reading back the same text fires nothing, and
// neither does a number field whose text cannot be read (see
// kStringEditSetNumberForm).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "gadgets/field_focus.h"
#include "gadgets/measurement_units.h"
#include "gadgets/number_refusal.h"
#include "gadgets/qz_input_event.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "objects/async_methods.h"
#include "objects/draw/qz_draw.h"
#include "objects/object_services.h"
#include "objects/qz_class_kit.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "platform/graphics.h"
#include "platform/windows.h"

namespace {

constexpr int16_t kTextBeam = 4;
constexpr int32_t kReadBackBytes = 260;
// The most a field that shows its text whole keeps in sight: "215.900 inches".
constexpr int64_t kShownWholeDigits = 14;

struct Qz_StringEditObject {
  Qz_Object header;
  char text[kStringEditTextBytes + 4] = {};
  uint32_t maxLength = kStringEditDefaultMaxLength;
  uint32_t numeric = 0;
  int32_t cursor = 0, firstVisible = 0;
  bool cursorShown = false;
  int16_t pointerShape = 0;
  bool editing = false;
  bool live = false;
  uint32_t showsWhole = 0;
  uint32_t numberForm = kStringEditAnyText;
  std::string unit;  // may follow the number
  QzEditControl control = 0;
  Window* window = nullptr;  // the platform window holding the field
};

Qz_StringEditObject* Qz__Self(Qz_Object* o) { return qz::kit::self<Qz_StringEditObject>(o); }

// Keeps at most the buffer's characters, never cutting a character in two.
void Qz__Store(Qz_StringEditObject* f, const char* text) {
  std::size_t n = std::min<std::size_t>(std::strlen(text ? text : ""), kStringEditTextBytes);
  while (n > 0 && n < std::strlen(text) && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  std::memset(f->text, 0, sizeof f->text);
  if (n) std::memcpy(f->text, text, n);
  f->cursor = std::min<int32_t>(f->cursor, int32_t(n));
  f->firstVisible = std::min(f->firstVisible, f->cursor);
}

uint32_t Qz__Form(const Qz_StringEditObject* f) { return (f->numeric & 1) ? kStringEditWholeNumber : f->numberForm; }

// The number the text reads as; nothing for a text of no number, or one
// the field cannot read whole.
std::optional<double> Qz__Number(const Qz_StringEditObject* f, const char* text) {
  const uint32_t form = Qz__Form(f);
  if (form == kStringEditAnyText) return std::nullopt;
  return qz::measure::readTypedNumber(text, form == kStringEditWholeNumber ? qz::measure::NumberForm::Whole
                                                                           : qz::measure::NumberForm::Fraction,
                                      f->unit);
}

bool Qz__Reads(const Qz_StringEditObject* f, const char* text) {
  return Qz__Form(f) == kStringEditAnyText || Qz__Number(f, text).has_value();
}

void Qz__FireChange(Qz_StringEditObject* f) {
  if (!Qz__Reads(f, f->text)) return;
  if (f->numeric & 1) Qz_DoNotify(&f->header, kStringEditSetNumber, uint32_t(int32_t(*Qz__Number(f, f->text))));
  else Qz_DoNotify(&f->header, kStringEditSetText, f->text);
}

// In a box or requester the answer button checks the numbers, so the text
// typed stays for the user to mend; so it does in a field read as it is
// typed, which a half-typed number must not interrupt.
bool Qz__AnswerChecksNumbers(Qz_StringEditObject* f) {
  if (f->live) return true;
  Qz_Object* window = qz::gadgets::shownWindowOf(&f->header);
  return window && (Qz_DoMethod(window, kWindowGetKind) & kWindowKindFreeStanding) != 0;
}

QzWord Qz__Draw(Qz_StringEditObject* f) {
  if (f->control) return 0;  // the editor draws itself over the box
  Qz_Object* self = &f->header;
  const Qz_LayoutBox* b = &Qz_RootInstance(self)->box;
  if (b->width <= 0 || b->height <= 0) return 0;
  Qz_DrawInfo* info = Qz_LockDrawInfo(self);
  if (!info) return 0;
  RastPort* rp = info->rastPort;
  const int32_t length = int32_t(std::strlen(f->text));
  const int32_t room = b->width - TextLength(rp, " ", 1);
  // Scrolled so the cursor stays in view.
  while (f->firstVisible < f->cursor &&
         TextFit(rp, f->text + f->firstVisible, f->cursor - f->firstVisible, room) < f->cursor - f->firstVisible)
    ++f->firstVisible;
  Qz_EraseObjectBackground(self, info);
  SetABPenDrMd(rp, 1, 2, 1);
  Move(rp, b->left + 1, b->top + 2);
  const int32_t shown = TextFit(rp, f->text + f->firstVisible, length - f->firstVisible, b->width - 1);
  if (shown > 0) Text(rp, f->text + f->firstVisible, shown);
  if (f->cursorShown) {
    const int32_t x = b->left + 1 + TextLength(rp, f->text + f->firstVisible, f->cursor - f->firstVisible);
    SetABPenDrMd(rp, 2, 3, 1);
    Move(rp, x, b->top + 2);
    Text(rp, f->cursor < length ? f->text + f->cursor : " ", 1);
  }
  Qz_UnlockDrawInfo(self);
  return 0;
}

QzWord Qz__SetText(Qz_StringEditObject* f, const char* text) {
  Qz__Store(f, text);
  f->cursorShown = false;
  if (f->control) Qz_SetEditControlText(f->control, f->text);
  Qz__Draw(f);
  Qz__FireChange(f);
  return 0;
}

QzWord Qz__SetNumber(Qz_StringEditObject* f, int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(number));
  return Qz__SetText(f, text);
}

// The editor's text becomes the field's; a change fires once. A number
// the field cannot read, where the field applies what it reads at once,
// is refused: the old text comes back, and the user is told when `tell`.
QzWord Qz__ReadBack(Qz_StringEditObject* f, bool tell) {
  if (!f->control) return 0;
  char typed[kReadBackBytes + 1] = {};
  Qz_GetEditControlText(f->control, typed, sizeof typed);
  if (std::strcmp(typed, f->text) != 0 && !Qz__Reads(f, typed) && !Qz__AnswerChecksNumbers(f)) {
    Qz_SetEditControlText(f->control, f->text);
    if (tell) qz::gadgets::tellNumberRefused(&f->header, typed);
    return 1;
  }
  char before[sizeof f->text];
  std::memcpy(before, f->text, sizeof before);
  Qz__Store(f, typed);
  if (std::strcmp(before, f->text) != 0) Qz__FireChange(f);
  return 1;
}

void Qz__EndEditing(Qz_StringEditObject* f) {
  if (!f->control) return;
  Qz__ReadBack(f, true);
  Qz_DestroyEditControl(f->control);
  f->control = 0;
  f->editing = false;
  Qz__Draw(f);
}

// Lays the line editor over the field (once); false when it cannot be.
bool Qz__OpenEditor(Qz_StringEditObject* f, Window* w) {
  Qz_Object* self = &f->header;
  const Qz_LayoutBox* b = &Qz_RootInstance(self)->box;
  if (!w || b->width <= 0 || b->height <= 0 || (b->flags & kQzBoxHidden)) return false;
  if (!f->control) {
    f->control = Qz_CreateEditControl(w, b->left, b->top, b->width, b->height);
    if (!f->control) return false;
    f->window = w;
    Qz_SetEditControlText(f->control, f->text);
    Qz_SetEditControlUserData(f->control, self);
    Qz_SetEditControlLive(f->control, f->live ? 1 : 0);
    // The read-back after a focus loss comes through the window's thread.
    if (Qz_DrawInfo* info = Qz_LockDrawInfoForInspection(self)) {
      if (info->windowObject)
        Qz_DoMethod(self, kRootSetAsyncPort, Qz_RootInstance(info->windowObject)->asyncPort);
      Qz_UnlockDrawInfoForInspection(self);
    }
  }
  f->editing = true;
  return true;
}

QzWord Qz__BeginEditing(Qz_StringEditObject* f, const Qz_InputEvent* e) {
  if (!Qz__OpenEditor(f, e->window ? e->window : f->window)) return 2;
  Qz_EditControlClick(f->control, int16_t(e->mouseX - Qz_RootInstance(&f->header)->box.left), 4);
  return 2;
}

// Typing moves on to this field: its whole text is selected, so typing replaces it.
QzWord Qz__TakeFocus(Qz_StringEditObject* f) {
  if (Qz_DoMethod(&f->header, kRootDisableCount)) return 0;
  Window* w = f->window;
  if (Qz_DrawInfo* info = Qz_LockDrawInfoForInspection(&f->header)) {
    if (info->window) w = info->window;
    Qz_UnlockDrawInfoForInspection(&f->header);
  }
  if (!Qz__OpenEditor(f, w)) return 0;
  Qz_EditControlFocusWhole(f->control);
  return 1;
}

QzWord Qz__Input(Qz_StringEditObject* f, const Qz_InputEvent* e) {
  if (!e) return 2;
  Qz_Object* self = &f->header;
  const bool over = Qz_IsCoordOverObject(self, e->mouseX, e->mouseY) != 0;
  if (e->cls == IDCMP_MOUSEBUTTONS && e->code == SELECTDOWN) {
    if (over && !Qz_DoMethod(self, kRootDisableCount)) return Qz__BeginEditing(f, e);
    Qz__EndEditing(f);
  } else if (e->cls == IDCMP_INACTIVEWINDOW) {
    Qz__EndEditing(f);
  } else if (e->cls == IDCMP_MOUSEMOVE) {
    Qz_DrawInfo* info = Qz_LockDrawInfoForInspection(self);
    Qz_Object* windowObject = info ? info->windowObject : nullptr;
    if (info) Qz_UnlockDrawInfoForInspection(self);
    if (over && f->pointerShape != kTextBeam) {
      f->pointerShape = kTextBeam;
      Qz_DoMethod(windowObject, kWindowSetCursor, kTextBeam);
    } else if (!over && f->pointerShape == kTextBeam) {
      f->pointerShape = 0;
      Qz_DoMethod(windowObject, kWindowSetCursor, 0);
    }
  }
  return 2;
}

QzWord Qz__Measure(Qz_StringEditObject* f) {
  Qz_Object* self = &f->header;
  Qz_DrawInfo* info = Qz_LockDrawInfoForInspection(self);
  if (!info) return 0;
  int32_t charWidth = 8, textWidth = 0, height = info->fontHeight, caretRoom = 8, digitWidth = 8;
  if (RastPort* rp = info->rastPort) {
    charWidth = (f->numeric & 1) ? TextLength(rp, "023456789", 9) / 9 : Qz_GetWidestCharWidth(info);
    textWidth = TextLength(rp, f->text, int32_t(std::strlen(f->text)));
    caretRoom = TextLength(rp, " ", 1);
    digitWidth = TextLength(rp, "0", 1);
    if (rp->TxHeight) height = rp->TxHeight;
  }
  Qz_UnlockDrawInfoForInspection(self);
  const auto clamp16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, 0, 0x7FFF)); };
  Qz_LayoutBox* b = &Qz_RootInstance(self)->box;
  b->minWidth = clamp16(f->maxLength >= 64 ? charWidth : int64_t(f->maxLength) * charWidth);
  // Drawn one pixel in, with a caret's room after it. A long text typed in
  // scrolls as in any field: only a value's length is kept in sight.
  if (f->showsWhole) {
    const int64_t shown = std::min<int64_t>(textWidth, int64_t(digitWidth) * kShownWholeDigits);
    b->minWidth = std::max(b->minWidth, clamp16(shown + caretRoom + 1));
  }
  b->maxWidth = std::max(b->minWidth, clamp16(int64_t(f->maxLength) * charWidth));
  // A frame round the field alone is drawn as its edge: the field fills it.
  b->flags |= kQzBoxFillsFrame;
  b->width = std::clamp(clamp16(textWidth), b->minWidth, b->maxWidth);
  // Room above and below the text for the line editor's margin.
  b->height = b->minHeight = b->maxHeight = clamp16(height + 4);
  return 0;
}

// Placed as Root places; a width beyond the maximum is the frame the field
// stands in alone, which it fills (no layout gives more otherwise).
QzWord Qz__Place(Qz_StringEditObject* f, const QzWord* args) {
  const QzWord placed = qz::kit::inherited(&f->header, kRootPlace, args);
  Qz_LayoutBox* b = &Qz_RootInstance(&f->header)->box;
  const int32_t given = int32_t(args[2]);
  if (given > b->width && given <= 0x7FFF) b->width = int16_t(given);
  return placed;
}

// Entering a window, or leaving it (NULL): the editor belongs to one window.
QzWord Qz__SetDrawInfo(Qz_StringEditObject* f, const QzWord* args) {
  auto* info = reinterpret_cast<Qz_DrawInfo*>(args[0]);
  if (!info) {
    if (f->control) {
      Qz__ReadBack(f, false);  // the field is leaving its window: no box now
      Qz_DestroyEditControl(f->control);
      f->control = 0;
      f->editing = false;
    }
    f->window = nullptr;
  } else {
    f->window = info->window;
  }
  return qz::kit::inherited(&f->header, kRootSetDrawInfo, args);
}

QzWord Qz__StringEditDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  Qz_StringEditObject* f = Qz__Self(object);
  switch (id) {
    case kStringEditSetText: return Qz__SetText(f, reinterpret_cast<const char*>(args[0]));
    case kStringEditGetText: return reinterpret_cast<QzWord>(f->text);
    case kStringEditSetMaxLength:
      f->maxLength = uint32_t(args[0]) < 256 ? uint32_t(args[0]) : kStringEditDefaultMaxLength;
      return f->maxLength;
    case kStringEditSetNumber: return Qz__SetNumber(f, int32_t(args[0]));
    case kStringEditSetLive: f->live = args[0] != 0; return 0;
    case kStringEditGetNumber:
      return uint32_t(int32_t(qz::measure::readTypedNumber(f->text, qz::measure::NumberForm::Whole).value_or(0)));
    case kStringEditReadBack: return Qz__ReadBack(f, true);
    case kStringEditGetCursor: return uint32_t(f->cursor);
    case kStringEditGetEditing: return f->control ? 1 : 0;
    case kStringEditGetNumberForm: return Qz__Form(f);
    case kStringEditSetUnit: f->unit = args[0] ? reinterpret_cast<const char*>(args[0]) : ""; return 0;
    case kStringEditTextReads: return Qz__Reads(f, f->text) ? 1 : 0;
    case kStringEditBeginEditing: return Qz__TakeFocus(f);
    case kStringEditEndEditing: Qz__EndEditing(f); return 0;
    case kRootMeasure: return Qz__Measure(f);
    case kRootPlace: return Qz__Place(f, args);
    case kRootDraw: return Qz__Draw(f);
    case kRootSetDrawInfo: return Qz__SetDrawInfo(f, args);
    case kRootHandleIDCMP: return Qz__Input(f, reinterpret_cast<const Qz_InputEvent*>(args[0]));
    default: return qz::kit::inherited(object, id, args);
  }
}

void Qz__TearDown(Qz_Object* object) {
  Qz_StringEditObject* f = Qz__Self(object);
  if (f->control) Qz_DestroyEditControl(f->control);
  f->control = 0;
}

const qz::kit::Attribute kStringEditAttributes[] = {
    {.setter = kStringEditSetNumeric, .field = qz::kit::field(&Qz_StringEditObject::numeric)},
    {.setter = kStringEditSetShowsWhole, .field = qz::kit::field(&Qz_StringEditObject::showsWhole)},
    {.setter = kStringEditSetNumberForm, .field = qz::kit::field(&Qz_StringEditObject::numberForm)},
};

const qz::kit::ClassDecl kStringEdit = {
    .name = "StringEdit", .superName = "Root", .classId = kStringEditClassId,
    .instance = qz::kit::instanceOf<Qz_StringEditObject>(), .handler = Qz__StringEditDispatch,
    .attributes = kStringEditAttributes, .tearDown = Qz__TearDown, .notice = "One-line text field"};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitStringEditClass(Qz_GlobalData*) { return qz::kit::addClass(kStringEdit); }
QZ_EXPORT void Qz_CleanupStringEditClass(void) { qz::kit::removeClass(kStringEdit); }
QZ_EXPORT void Qz_StringEditFocusLost(void*, void* field) {
  if (field) Qz_DoAsyncMethod(static_cast<Qz_Object*>(field), kStringEditReadBack);
}
QZ_EXTERN_C_END
