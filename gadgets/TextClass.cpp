// Text: a label of one or more lines, optionally a number shown through the
// label, turned, filled when selected, or wrapped to its box.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gadgets/qz_widgets.h"
#include "objects/qz_class_kit.h"
#include "objects/draw/qz_draw.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"
#include "platform/graphics.h"

namespace {

// Per-object data after the Root header; the label itself stays in the Root instance.
struct TextObject {
  Qz_Object header;
  int32_t number;
  // Measure rewrites this for unwrapped texts. Wrapped mode reads whatever it last held (1 at
  // first) to size its height.
  uint16_t lineCount = 1;
  int16_t measuredWidth = -1;  // one-line labels; -1: measure again
  int16_t fixedWidth = 0;      // 0: as wide as the text
  uint8_t selected;
  // Set once kTextSetNumber is called; no method here clears it.
  uint8_t formatted;
  uint8_t mode = kTextModeOpaque;
  // Always 0 to 3, because kTextSetRotation masks it with & 3.
  uint8_t quarterTurns;
  // Roomier than a number needs, so a label around it is rarely cut.
  char formattedText[64];
};

// The label setter and getter are paired with each other, plus the mode action; the all-zero entry
// ends the table.
const Qz_Method kTextMethods[] = {
    {kRootSetLabel, "Qz_SetLabel", kQzMethodSetter, kRootGetLabel, "%s", 0, nullptr, 0, 0},
    {kRootGetLabel, "Qz_GetLabel", kQzMethodStoredGetter, kRootSetLabel, nullptr, 0, "%s", 0, 0},
    {kTextSetMode, "Qz_SetTextMode", kQzMethodAction, 0, "%ld", 0, nullptr, 0, 0},
    {0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0},
};

TextObject* asText(Qz_Object* o) { return reinterpret_cast<TextObject*>(o); }

// A missing label reads as an empty string, so strlen and formatting never see null.
const char* labelOf(Qz_Object* o) {
  const char* label = Qz_RootInstance(o)->label;
  return label != nullptr ? label : "";
}

// What is shown: the number through the label for formatted texts.
const char* shownText(TextObject* t) {
  return t->formatted ? t->formattedText : labelOf(&t->header);
}

// The cached width is dropped so that the next one-line draw measures the new text.
void reformat(TextObject* t) {
  qz::widgets::formatNumber(labelOf(&t->header), t->number, t->formattedText, sizeof t->formattedText);
  t->measuredWidth = -1;
}

// Lines split at line feeds; a carriage return before a line feed is not
// part of its line.
std::vector<std::string_view> splitLines(std::string_view text) {
  // Each line feed starts a line, so "a\r\nb" gives "a" and "b", and "a\n" gives "a" plus an empty
  // line. Empty text still gives one empty line, which is why draw may read lines[0].
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    // A carriage return is stripped only when a line feed follows; one at the very end stays in
    // the last line.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  // A line break followed by a carriage return that ends the text opens no line.
  if (lines.size() > 1 && text.size() >= 2 && text.substr(text.size() - 2) == "\n\r") lines.pop_back();
  return lines;
}

int32_t textHeight(Qz_DrawInfo* info) {
  if (info->rastPort != nullptr && info->rastPort->TxHeight != 0) return info->rastPort->TxHeight;
  return info->fontHeight;
}

// Clamps to 0 through 32767, the range of the int16_t box fields.
int16_t clamp16(int32_t v) { return int16_t(v < 0 ? 0 : (v > 0x7FFF ? 0x7FFF : v)); }

// Without draw info the call returns at once, and without a rast port the box is left untouched.
// Unwrapped text is sized as the widest line by the line count: two lines, the widest 50 pixels,
// with height 8, give 50 by 16.
QzWord measure(TextObject* t) {
  Qz_Object* self = &t->header;
  Qz_DrawInfo* info = Qz_LockDrawInfoForInspection(self);
  if (info == nullptr) return 0;
  Qz_LayoutBox* box = &Qz_RootInstance(self)->box;
  if (info->rastPort != nullptr) {
    RastPort* rp = info->rastPort;
    const int32_t h = textHeight(info);
    if (t->mode == kTextModeWrapped) {
      box->width = box->minWidth = 8;
      box->height = box->minHeight = clamp16(h * t->lineCount);
      box->maxWidth = box->maxHeight = kGadgetMaxSize;
    } else {
      // The text is reformatted first so that the width follows the current label and number.
      if (t->formatted) reformat(t);
      const std::vector<std::string_view> lines = splitLines(shownText(t));
      t->lineCount = uint16_t(lines.size());
      int32_t widest = 0;
      for (std::string_view line : lines) {
        const int32_t w = TextLength(rp, line.data(), int32_t(line.size()));
        if (w > widest) widest = w;
      }
      int16_t w = clamp16(widest), ht = clamp16(h * t->lineCount);
      // A turn of 90 or 270 degrees swaps the axes and fixes both; 180 keeps the unturned layout.
      if (t->quarterTurns == 1 || t->quarterTurns == 3) {
        box->width = box->minWidth = box->maxWidth = ht;
        box->height = box->minHeight = box->maxHeight = w;
      } else {
        box->width = box->minWidth = w;
        box->height = box->minHeight = box->maxHeight = ht;
        box->maxWidth = kGadgetMaxSize;
        if (t->fixedWidth > 0) box->width = box->minWidth = box->maxWidth = t->fixedWidth;
      }
    }
  }
  Qz_UnlockDrawInfoForInspection(self);
  return 0;
}

// Each row takes as many bytes as TextFit allows in the box width, from firstRow down, one
// rowHeight apart.
void drawWrapped(RastPort* rp, const Qz_LayoutBox* box, const char* text, int32_t firstRow, int32_t rowHeight) {
  const int32_t length = int32_t(std::strlen(text));
  int32_t pos = 0;
  for (int32_t row = 0; pos < length; ++row) {
    int32_t fit = TextFit(rp, text + pos, length - pos, box->width);
    if (fit <= 0) {
      // Not even one character fits: show it anyway so the text always moves on.
      fit = 1;
      while (pos + fit < length && (uint8_t(text[pos + fit]) & 0xC0) == 0x80) ++fit;
    }
    int32_t shown = fit;
    // A word is broken only when the cut lands inside it. For "ab cd" with four characters
    // fitting, cut stops after the space, so "ab" is drawn and pos moves to 3.
    if (pos + fit < length && text[pos + fit] != ' ') {
      int32_t cut = fit;
      while (cut > 0 && text[pos + cut - 1] != ' ') --cut;
      if (cut > 0) shown = cut - 1;  // the space itself is not drawn
      fit = cut > 0 ? cut : fit;
    }
    Move(rp, box->left, firstRow + row * rowHeight);
    Text(rp, text + pos, shown);
    pos += fit;
    // When the cut fell exactly on a space, that space is skipped so the next row does not start
    // with it.
    if (pos < length && text[pos] == ' ' && fit == shown) ++pos;
  }
}

QzWord draw(TextObject* t) {
  Qz_Object* self = &t->header;
  Qz_RootObject* root = Qz_RootInstance(self);
  const Qz_LayoutBox* box = &root->box;
  // A box with no room is one not placed yet.
  if (box->width <= 0 || box->height <= 0) return 0;
  Qz_DrawInfo* info = Qz_LockDrawInfo(self);
  if (info == nullptr) return 0;
  RastPort* rp = info->rastPort;
  const char* text = shownText(t);

  // A selected text with a set dark colour on a direct-colour screen is filled with that colour in
  // any mode. Otherwise a selected opaque text fills with pen 3, and an unselected opaque one
  // erases to the background.
  if (t->selected && root->darkColour != 0 && root->darkColour != kQzColourUnset && info->directColours) {
    FillPixelArray(rp, box->left, box->top, box->width, box->height, root->darkColour);
  } else if (t->selected && t->mode == kTextModeOpaque) {
    SetABPenDrMd(rp, 3, 3, 1);
    RectFill(rp, box->left, box->top, box->left + box->width - 1, box->top + box->height - 1);
  } else if (!t->selected && t->mode == kTextModeOpaque) {
    Qz_EraseObjectBackground(self, info);
  }

  // A disabled object is drawn with the draw info's disabled pen instead of pen 1.
  const uint32_t pen = Qz_DoMethod(self, kRootDisableCount) != 0 ? info->disabledPen : 1;
  SetABPenDrMd(rp, pen, 0, 0);
  const int32_t rowHeight = rp->TxHeight != 0 ? rp->TxHeight : info->fontHeight;
  const int32_t top = box->top + 1;

  // Turned text draws only the first line, from the box's top-left corner, at quarterTurns × 90
  // degrees.
  if (t->quarterTurns != 0) {
    const std::vector<std::string_view> lines = splitLines(text);
    Move(rp, box->left, box->top);
    Qz_DrawRotatedText(rp, lines[0].data(), int32_t(lines[0].size()), t->quarterTurns * 90);
  } else if (t->mode == kTextModeWrapped) {
    drawWrapped(rp, box, text, top, rowHeight);
  } else if (t->lineCount == 1) {
    // Only the text up to the first CR or LF is drawn, and its width is cached until the label or
    // number changes.
    int32_t length = int32_t(std::strcspn(text, "\r\n"));
    if (t->measuredWidth == -1) t->measuredWidth = clamp16(TextLength(rp, text, length));
    int32_t shownWidth = t->measuredWidth;
    if (shownWidth > box->width) {
      // Too long for its box (a fixed width): what fits, never over the neighbours.
      length = std::max<int32_t>(TextFit(rp, text, length, box->width), 0);
      shownWidth = TextLength(rp, text, length);
    }
    // The line is centred both ways. A box 100 wide showing 60 pixels puts x at left + 20; a
    // height of 12 with rows of 8 puts y at top + 1 + 1.
    Move(rp, box->left + (box->width - shownWidth) / 2, top + (box->height - rowHeight - 2) / 2);
    Text(rp, text, length);
  } else if (t->lineCount > 1) {
    const std::vector<std::string_view> lines = splitLines(text);
    // The block is centred by the spare width beyond minWidth, and each line is left-aligned
    // inside it.
    const int32_t x = box->left + (box->width - box->minWidth) / 2;
    const int32_t block = (box->height - int32_t(t->lineCount) * rowHeight - 2) / 2;
    // Both bounds are checked because the text may have changed since measure set lineCount. Empty
    // lines still keep their row.
    for (std::size_t i = 0; i < lines.size() && i < t->lineCount; ++i) {
      if (lines[i].empty()) continue;
      Move(rp, x, top + int32_t(i) * rowHeight + block);
      Text(rp, lines[i].data(), int32_t(lines[i].size()));
    }
  }
  Qz_UnlockDrawInfo(self);
  return 0;
}

// The new state is redrawn within the object's clip, and the top-most object is returned as the
// result.
QzWord setSelected(TextObject* t, bool on) {
  t->selected = on ? 1 : 0;
  // A line of a row scrolled out of a list's sight draws nothing outside it.
  Qz_DrawObjectInItsClip(&t->header);
  return reinterpret_cast<QzWord>(Qz_GetTopMostObject(&t->header));
}

QzWord textDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  TextObject* t = asText(object);
  switch (id) {
    case kRootSetLabel: {
      // The superclass stores the label first; only then are the cached width and formatted text
      // refreshed from it.
      const QzWord r = Qz_DoMethodA(object->super, id, args);
      t->measuredWidth = -1;
      if (t->formatted) reformat(t);
      return r;
    }
    // This switches to formatted display and redraws at once, without remeasuring, so the box
    // keeps its old size.
    case kTextSetNumber:
      t->number = int32_t(args[0]);
      t->formatted = 1;
      reformat(t);
      draw(t);
      return 0;
    case kTextGetNumber: return QzWord(uint32_t(t->number));
    case kTextSetMode: t->mode = uint8_t(args[0]); return 0;
    case kTextGetMode: return t->mode;
    // Used by the next measure, clamped to 0 through 32767; 0 restores the text's own width.
    case kFixWidth: t->fixedWidth = clamp16(int32_t(args[0])); return 0;
    case kTextSetRotation: {
      // Quarter turns; the tree builder hands over degrees (270), taken alike.
      QzWord turns = args[0];
      // Degrees are told apart because they are at least 4 and a multiple of 90: 270 gives 3 and
      // 90 gives 1. A value such as 2 is already a turn count, and 360 gives 4 & 3, which is 0.
      if (turns >= 4 && turns % 90 == 0) turns /= 90;
      t->quarterTurns = uint8_t(turns & 3);
      return 0;
    }
    case kTextGetRotation: return QzWord(t->quarterTurns) * 90;
    case kRootSelect: return setSelected(t, true);
    case kRootDeselect: return setSelected(t, false);
    // A point over the text selects it for the first id and deselects it for the second; a miss
    // returns 0.
    case kRootObjectAtPoint:
    case kRootObjectAtPoint2:
      if (Qz_IsCoordOverObject(object, int32_t(args[0]), int32_t(args[1]))) {
        return setSelected(t, id == kRootObjectAtPoint);
      }
      return 0;
    case kRootMeasure: return measure(t);
    case kRootDraw: return draw(t);
    default: return qz::kit::inherited(object, id, args);
  }
}

// Conversions a label may hold: one integer one, the rest literal.
bool isSafeNumberFormat(const char* label) {
  // The label is accepted only with flags, a width of at most 32, an optional l and one of d, i,
  // u, x or X. "Count: %5ld" and "100%%" pass; "%d of %d", "%s", "%.2d" and a trailing "%" fail.
  int conversions = 0;
  for (const char* p = label; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    if (width > 32) return false;
    if (*p == 'l') ++p;
    if (*p == '\0' || std::strchr("diuxX", *p) == nullptr) return false;
    if (++conversions > 1) return false;
  }
  return true;
}

// The tags handed to Root: a weight of 400 for Space, 100 here, ended by TAG_DONE.
const TagItem kTextSuperTags[] = {{kRootSetWeight, 100}, {TAG_DONE, 0}};

const qz::kit::ClassDecl kTextClass = {
    .name = "Text", .superName = "Root", .classId = kTextClassId,
    .instance = qz::kit::instanceOf<TextObject>(), .handler = textDispatch, .methods = kTextMethods,
    .superTags = kTextSuperTags, .notice = "Label of one or more lines", .classValue = 100};

}  // namespace

namespace qz::widgets {

// A label that fails the check is copied literally through "%s". Otherwise each conversion is
// rebuilt to take a long, so "%5d" becomes "%5ld", and snprintf cuts the output at size - 1.
void formatNumber(const char* label, int32_t number, char* out, std::size_t size) {
  if (size == 0) return;
  if (label == nullptr) label = "";
  if (!isSafeNumberFormat(label)) {
    std::snprintf(out, size, "%s", label);
  } else {
    // Every integer conversion gets a long, whatever length it names; the
    // unsigned ones read the 32-bit word, so -1 shows as ffffffff.
    std::string format;
    bool isUnsigned = false;
    for (const char* p = label; *p != '\0'; ++p) {
      format += *p;
      if (*p != '%') continue;
      ++p;
      if (*p == '%') { format += '%'; continue; }
      // Flags and width are copied as they stand; any l is dropped and added back once below.
      while (*p != '\0' && std::strchr("diuxX", *p) == nullptr) {
        if (*p != 'l') format += *p;
        ++p;
      }
      format += 'l';
      format += *p;
      // One flag is enough because the check allows at most one conversion.
      if (*p == 'u' || *p == 'x' || *p == 'X') isUnsigned = true;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (isUnsigned) {
      std::snprintf(out, size, format.c_str(), static_cast<unsigned long>(static_cast<uint32_t>(number)));
    } else {
      std::snprintf(out, size, format.c_str(), long(number));
    }
#pragma GCC diagnostic pop
  }
  // Never end inside a character.
  const std::size_t n = std::strlen(out);
  // A full buffer may have been truncated mid-character, so the code backs up to the lead byte. If
  // the sequence is shorter than the lead requires, it is cut there: E2 82 at the end (three bytes
  // needed, two present) is removed. A complete final sequence stays.
  if (n + 1 == size) {
    std::size_t start = n;
    while (start > 0 && (uint8_t(out[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0 && (uint8_t(out[start - 1]) & 0xC0) == 0xC0) {
      const uint8_t lead = uint8_t(out[start - 1]);
      const std::size_t need = lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : 2);
      if (n - (start - 1) < need) out[start - 1] = '\0';
    }
  }
}

}  // namespace qz::widgets

// These are C-linkage entry points that register and remove the Text class declaration.
QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitTextClass(Qz_GlobalData*) { return qz::kit::addClass(kTextClass); }
QZ_EXPORT void Qz_CleanupTextClass(void) { qz::kit::removeClass(kTextClass); }
QZ_EXTERN_C_END
