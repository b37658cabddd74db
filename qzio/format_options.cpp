/*
 * Builds one column of option gadgets through chained calls, where each adder makes a gadget,
 * wires its change notice and passes it to add. Every control comes in two forms: one sends the
 * new value to a target object through a setter, the other takes its starting value from an atomic
 * word and pokes each change back into it. add hands every gadget to the group or disposes of it,
 * and any gadget that could not be made marks the column incomplete, so take returns either the
 * whole group or nothing.
 */
#include "qzio/format_options.h"

#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_sliders.h"
#include "objects/qz_notify.h"
#include "qzio/qzio_internal.h"

namespace qzio {
namespace {

// Root's poke stores through an atomic reference, as the save reads the word.
// The value stands second in the poke, so it is named as the trigger's value:
// "the same word" would take the trigger's second word, which a pop-up list's
// choice does not have.
void Qz__PokeOnChange(Qz_Object* gadget, uint32_t change, std::atomic<int32_t>& word) {
  if (gadget) Qz_AddNotify(gadget, change, kNotifyAnyValue, gadget, 3, kRootPoke32, &word, kNotifyTriggerValue);
}

// Entries are added in the order given, so index counts from the first entry.
Qz_Object* Qz__PopUpList(std::initializer_list<const char*> entries, uint32_t index) {
  Qz_Object* list = Qz_CreateObject("PopUpList", kRootSetWeight, 0);
  if (!list) return nullptr;
  for (const char* entry : entries) Qz_DoMethod(list, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, entry));
  Qz_DoMethod(list, kPopUpListSetIndex, index);
  return list;
}

// A pop-up on a row of its own with room after it: left to the column, the
// pop-up would stretch across it and show its entry far from its arrow.
Qz_Object* Qz__AtRowStart(Qz_Object* gadget) {
  if (!gadget) return nullptr;
  Qz_Object* row = Qz_CreateObject("Group", kGroupSetMode, 2, kRootSetWeight, 0);
  Qz_Object* room = Qz_CreateObject("Space", kRootSetWeight, 100);
  // If the row or the space cannot be made, the gadget is disposed of too, so the caller owns
  // nothing afterwards; add then receives null and marks the column incomplete.
  if (!row || !room) {
    Qz_DisposeObject(row);
    Qz_DisposeObject(room);
    Qz_DisposeObject(gadget);
    return nullptr;
  }
  Qz_DoMethod(row, kGroupAddTail, gadget);
  Qz_DoMethod(row, kGroupAddTail, room);
  return row;
}

}  // namespace

// A column whose group could not be made is incomplete from the start, so take will return null.
OptionsColumn::OptionsColumn()
    : group_(Qz_CreateObject("Group", kGroupSetMode, 1, kGroupSetSpacing, 4)), complete_(group_ != nullptr) {}

OptionsColumn& OptionsColumn::add(Qz_Object* gadget) {
  // Every gadget passed in is consumed: the group keeps it, or it is disposed of when there is no
  // group, as happens after take.
  if (!gadget) complete_ = false;
  if (gadget && group_) Qz_DoMethod(group_, kGroupAddTail, gadget);
  else Qz_DisposeObject(gadget);
  return *this;
}

OptionsColumn& OptionsColumn::label(uint32_t catalogNumber, const char* fallback) {
  return text(CatalogText(catalogNumber, fallback));
}

OptionsColumn& OptionsColumn::text(const char* literal) {
  return add(Qz_CreateObject("Text", kRootSetLabel, literal));
}

OptionsColumn& OptionsColumn::slider(int32_t minimum, int32_t maximum, int32_t value, const char* format,
                                     Qz_Object* target, uint32_t setter) {
  Qz_Object* slider = Qz_CreateObject("CompactSlider", kValueSetMinimum, minimum, kValueSetMaximum, maximum,
                                      kValueSet, value, kValueSetFormat, format);
  // The slider's new value goes to target as the setter's argument.
  if (slider) Qz_AddNotify(slider, kValueSet, kNotifyAnyValue, target, 2, setter, kNotifySameWord);
  return add(slider);
}

OptionsColumn& OptionsColumn::slider(int32_t minimum, int32_t maximum, const char* format,
                                     std::atomic<int32_t>& word) {
  Qz_Object* slider = Qz_CreateObject("CompactSlider", kValueSetMinimum, minimum, kValueSetMaximum, maximum,
                                      kValueSet, word.load(), kValueSetFormat, format);
  Qz__PokeOnChange(slider, kValueSet, word);
  return add(slider);
}

OptionsColumn& OptionsColumn::checkBox(const char* text, bool on, Qz_Object* target, uint32_t setter) {
  Qz_Object* box = Qz_CreateObject("CheckBox", kRootSetLabel, text, kCheckBoxSetState, on ? 1 : 0);
  if (box) Qz_AddNotify(box, kCheckBoxSetState, kNotifyAnyValue, target, 2, setter, kNotifySameWord);
  return add(box);
}

OptionsColumn& OptionsColumn::checkBox(const char* text, std::atomic<int32_t>& word) {
  // Any nonzero word starts the box checked, and each change of state is poked back into the word.
  Qz_Object* box = Qz_CreateObject("CheckBox", kRootSetLabel, text, kCheckBoxSetState, word.load() ? 1 : 0);
  Qz__PokeOnChange(box, kCheckBoxSetState, word);
  return add(box);
}

OptionsColumn& OptionsColumn::popUp(std::initializer_list<const char*> entries, uint32_t index, Qz_Object* target,
                                    uint32_t setter) {
  Qz_Object* list = Qz__PopUpList(entries, index);
  if (list) Qz_AddNotify(list, kPopUpListSetIndex, kNotifyAnyValue, target, 2, setter, kNotifySameWord);
  return add(Qz__AtRowStart(list));
}

OptionsColumn& OptionsColumn::popUp(std::initializer_list<const char*> entries, std::atomic<int32_t>& word) {
  // The word doubles as the pop-up's index, so its current value picks the entry shown first.
  Qz_Object* list = Qz__PopUpList(entries, uint32_t(word.load()));
  Qz__PokeOnChange(list, kPopUpListSetIndex, word);
  return add(Qz__AtRowStart(list));
}

OptionsColumn& OptionsColumn::mutualExclude(std::initializer_list<const char*> entries, std::atomic<int32_t>& word,
                                            Qz_Object** made) {
  Qz_Object* column = Qz_CreateObject("MutualExclude", kRootSetWeight, 0);
  if (column) {
    for (const char* entry : entries) Qz_DoMethod(column, kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, entry));
    Qz_DoMethod(column, kMutualExcludeMark, uint32_t(word.load()));
  }
  Qz__PokeOnChange(column, kMutualExcludeMark, word);
  // made receives the gadget, or null when it could not be made, so the caller can reach it once
  // add has passed it to the group.
  if (made) *made = column;
  return add(column);
}

// Hands the group to the caller and forgets it, so a second take returns null and later adds
// dispose of their gadgets. An incomplete column is disposed of along with everything it holds.
Qz_Object* OptionsColumn::take() {
  Qz_Object* group = group_;
  group_ = nullptr;
  if (complete_) return group;
  Qz_DisposeObject(group);
  return nullptr;
}

}  // namespace qzio
