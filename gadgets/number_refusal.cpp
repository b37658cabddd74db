#include "gadgets/number_refusal.h"

#include <cstring>

#include "gadgets/field_focus.h"
#include "gadgets/group_layout.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_text_entry.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"

namespace qz::gadgets {
namespace {

// Deep enough for a field in a row of a framed column of a page.
constexpr int kLabelLevels = 8;
constexpr int kMostFieldDepth = 32;
constexpr uint32_t kWarningWithOk = 1;

Qz_Object* next(Qz_Object* group, Qz_Object* member) {
  return reinterpret_cast<Qz_Object*>(Qz_DoMethod(group, member ? kGroupNext : kGroupFirst, member));
}

std::string textOf(Qz_Object* o, uint32_t getter) {
  const auto* text = reinterpret_cast<const char*>(Qz_DoMethod(o, getter));
  return text ? text : "";
}

bool isClass(Qz_Object* o, uint32_t classId) { return Qz_GetObjectClassID(o) == classId; }

// The words of a label as a message names them: "Width: " is "Width".
std::string trimmed(std::string label) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (!label.empty() && (blank(label.back()) || label.back() == ':')) label.pop_back();
  std::size_t start = 0;
  while (start < label.size() && blank(label[start])) ++start;
  return label.substr(start);
}

// The label a member before the field shows: a text's, or the text on the
// page shown of a stack of labels (as rows whose labels line up have).
std::string labelShownBy(Qz_Object* member) {
  if (isClass(member, kTextClassId)) return trimmed(textOf(member, kRootGetLabel));
  if (isClass(member, kGroupClassId) && (Qz_DoMethod(member, kGroupGetMode) & qz::gui::kGroupModePages) != 0) {
    auto* page = reinterpret_cast<Qz_Object*>(Qz_DoMethod(member, kGroupGetPageObject));
    for (Qz_Object* m = page ? next(page, nullptr) : nullptr; m; m = next(page, m))
      if (isClass(m, kTextClassId)) return trimmed(textOf(m, kRootGetLabel));
  }
  return {};
}

// Whether a field holds a number it cannot read.
bool refuses(Qz_Object* field) {
  return Qz_DoMethod(field, kStringEditGetNumberForm) != kStringEditAnyText &&
         Qz_DoMethod(field, kStringEditTextReads) == 0;
}

// The first number field under o that cannot read its text, on a page not
// shown too: what was typed there counts as much.
Qz_Object* firstRefusing(Qz_Object* o, int depth) {
  if (!o || depth > kMostFieldDepth) return nullptr;
  if (isClass(o, kStringEditClassId)) return refuses(o) ? o : nullptr;
  for (Qz_Object* m = next(o, nullptr); m; m = next(o, m))
    if (Qz_Object* found = firstRefusing(m, depth + 1)) return found;
  return nullptr;
}

}  // namespace

std::string fieldLabel(Qz_Object* field) {
  Qz_Object* node = field;
  for (int level = 0; node && level < kLabelLevels; ++level) {
    Qz_Object* parent = Qz_GetTopMostObject(Qz_GetParentObject(node));
    if (!parent || isClass(parent, kWindowClassId)) break;
    for (auto* before = reinterpret_cast<Qz_Object*>(Qz_DoMethod(parent, kGroupPrevious, node)); before;
         before = reinterpret_cast<Qz_Object*>(Qz_DoMethod(parent, kGroupPrevious, before)))
      if (std::string label = labelShownBy(before); !label.empty()) return label;
    if (std::string caption = trimmed(textOf(parent, kRootGetLabel)); !caption.empty()) return caption;
    node = parent;
  }
  if (std::string tip = trimmed(textOf(field, kRootGetToolTip)); !tip.empty()) return tip;
  Qz_Object* window = shownWindowOf(field);
  return window ? trimmed(textOf(window, kWindowGetTitle)) : std::string();
}

void tellNumberRefused(Qz_Object* field, const char* text) {
  const bool whole = Qz_DoMethod(field, kStringEditGetNumberForm) == kStringEditWholeNumber;
  const std::string label = fieldLabel(field);
  std::string message = (label.empty() ? std::string() : label + ": ") + "\"" + (text ? text : "") + "\" is not " +
                        (whole ? "a whole number" : "a number") + ".\n" +
                        (whole ? "Type only digits, with a minus sign before them for a number below 0."
                               : "Type digits with at most one decimal point or comma, and a minus sign before "
                                 "them for a number below 0.");
  Qz_MessageBoxA("Quillantrix", message.c_str(), kWarningWithOk, nullptr);
}

bool numbersReadOrTell(Qz_Object* root) {
  Qz_Object* field = firstRefusing(root, 0);
  if (!field) return true;
  tellNumberRefused(field, textOf(field, kStringEditGetText).c_str());
  return false;
}

}  // namespace qz::gadgets
