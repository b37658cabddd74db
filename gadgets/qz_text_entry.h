// Text fields and measurement fields: their method ids and the
// Init/Cleanup functions the built-in class table calls.
#pragma once

#include <cstdint>

#include "objects/qz_object.h"

// ---- StringEdit ----
inline constexpr uint32_t kStringEditClassId = 0x1E0000;
inline constexpr uint32_t kStringEditSetText = 0x1E000A;    // also the change notification
inline constexpr uint32_t kStringEditGetText = 0x1E0014;
inline constexpr uint32_t kStringEditSetNumeric = 0x1E001E;
inline constexpr uint32_t kStringEditSetMaxLength = 0x1E0028;
inline constexpr uint32_t kStringEditSetNumber = 0x1E0032;  // also the numeric change notification
inline constexpr uint32_t kStringEditGetNumber = 0x1E003C;
inline constexpr uint32_t kStringEditReadBack = 0x1E005A;   // the editor lost the focus
inline constexpr uint32_t kStringEditGetCursor = 0x1E0064;
// 1: the field takes the text at every change typed, firing its change each
// time, not only when the editor loses the focus.
inline constexpr uint32_t kStringEditSetLive = 0x1E006E;
// 1 while the line editor lies over the field.
inline constexpr uint32_t kStringEditGetEditing = 0x1E0078;
// Lays the line editor over the field with its whole text selected (1), as
// Tab from the field before does; 0 when the field is not shown.
inline constexpr uint32_t kStringEditBeginEditing = 0x1E0082;
// Takes the editor's text and removes the editor.
inline constexpr uint32_t kStringEditEndEditing = 0x1E008C;
// 1: the field is never laid out narrower than its text, so a short value
// (a length with its unit) always shows whole.
inline constexpr uint32_t kStringEditSetShowsWhole = 0x1E0096;
// What the field's text must read as: kStringEditAnyText, or a number
// (whole, or with a decimal point or comma). A numeric field reads whole
// numbers whatever this says. A number that cannot be read is never fired:
// in a box or requester the answer button refuses it, elsewhere the field
// refuses it as the typing leaves it, saying so, and shows its old text.
inline constexpr uint32_t kStringEditSetNumberForm = 0x1E0104;
inline constexpr uint32_t kStringEditGetNumberForm = 0x1E010E;
inline constexpr uint32_t kStringEditAnyText = 0, kStringEditWholeNumber = 1, kStringEditFraction = 2;
// The unit's name that may follow the number (copied), e.g. "cm".
inline constexpr uint32_t kStringEditSetUnit = 0x1E0118;
// 1 when the text reads as the field's number (always, for any text).
inline constexpr uint32_t kStringEditTextReads = 0x1E0122;
inline constexpr uint32_t kStringEditTextBytes = 256;
inline constexpr uint32_t kStringEditDefaultMaxLength = 255;

// ---- MeasurementEdit ----
inline constexpr uint32_t kMeasurementEditClassId = 0x580000;
inline constexpr uint32_t kMeasurementSetUnit = 0x58000A;
inline constexpr uint32_t kMeasurementGetUnit = 0x580014;
inline constexpr uint32_t kMeasurementSetInternalUnit = 0x58001E;
inline constexpr uint32_t kMeasurementGetInternalUnit = 0x580028;
inline constexpr uint32_t kMeasurementSetValue = 0x580032;  // float pattern; also the notification
inline constexpr uint32_t kMeasurementGetValue = 0x58003C;
inline constexpr uint32_t kMeasurementSetResolution = 0x580046;
inline constexpr uint32_t kMeasurementGetResolution = 0x580050;
inline constexpr uint32_t kMeasurementSetWord = 0x58005A;
inline constexpr uint32_t kMeasurementGetWord = 0x580064;
inline constexpr uint32_t kMeasurementUnitChosen = 0x580082;  // every field takes the unit
inline constexpr uint32_t kMeasurementEdited = 0x580096;

// ---- MeasurementUnitsPrefs ----
inline constexpr uint32_t kMeasurementUnitsPrefsClassId = 0x590000;

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitStringEditClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupStringEditClass(void);
QZ_EXPORT QzWord Qz_InitMeasurementEditClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupMeasurementEditClass(void);
QZ_EXPORT QzWord Qz_InitMeasurementUnitsPrefsClass(Qz_GlobalData* globalData);
QZ_EXPORT void Qz_CleanupMeasurementUnitsPrefsClass(void);
// The object every measurement field listens to for the user's unit (made
// on first use, disposed when the class is removed).
QZ_EXPORT Qz_Object* Qz_MeasurementUnitsObject(void);
QZ_EXTERN_C_END

QZ_EXTERN_C_BEGIN
// The platform's editor-lost-focus hook for text fields: queues the field's
// read-back on its window's thread (the field is the editor's user data).
QZ_EXPORT void Qz_StringEditFocusLost(void* ownerWindowObject, void* field);
QZ_EXTERN_C_END
