// Line breaking, measuring and the caret's place for text boxes.
#include "actions/text_layout.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace qz::text {
namespace {

// Only ASCII characters can be break opportunities.
bool isBreakAfter(char32_t c) { return c < 0x80 && std::u32string_view(U" +,-.:;=?").find(c) != std::u32string_view::npos; }

// How far past `end` a line that stops there continues: one line end, "\r\n" as one.
size_t passLineEnd(const std::u32string& text, size_t end) {
  // A NUL or a lone "\r" or "\n" is passed as one character; "\r\n" is passed as two.
  if (end >= text.size() || !isLineEnd(text[end])) return end;
  if (text[end] == 0) return end + 1;
  if (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') return end + 2;
  return end + 1;
}

// Rows from the line's top to the bottom of its lowest ink.
int lineInkBottom(GlyphMetrics& metrics, const std::u32string& text, const TextLine& line) {
  int bottom = 0;
  for (size_t i = line.start; i < line.start + line.length && i < text.size(); ++i)
    bottom = std::max(bottom, metrics.inkBottom(text[i]));
  return bottom;
}

}  // namespace

// Kerning is added between each adjacent pair, never before the first character.
int penAdvance(GlyphMetrics& metrics, const std::u32string& text, size_t start, size_t count) {
  int width = 0;
  for (size_t i = start; i < start + count && i < text.size(); ++i) {
    width += metrics.advance(text[i]);
    if (i > start) width += metrics.kerning(text[i - 1], text[i]);
  }
  return width;
}

int measureRun(GlyphMetrics& metrics, const std::u32string& text, size_t start, size_t count) {
  // Example: advances 10 and 10 with kerning -1 give 19. A first-glyph bearing of -2 adds 2, a
  // right spacing of 1 adds 1, and the final pixel gives 23.
  if (count == 0) return 0;
  const size_t last = start + count - 1;
  int width = penAdvance(metrics, text, start, count);
  const int bearing = metrics.leftBearing(text[start]);
  if (bearing < 0) width -= bearing;
  return width + std::abs(metrics.rightSpacing(text[last])) + 1;
}

TextLine nextLine(GlyphMetrics& metrics, const std::u32string& text, size_t start, int availableWidth) {
  TextLine line{start, 0, start, 0};
  size_t lastBreak = 0;  // characters up to and including the last opportunity that fits
  size_t n = 0;
  for (; start + n < text.size(); ++n) {
    const char32_t c = text[start + n];
    if (isLineEnd(c)) {
      line.length = n;
      line.next = passLineEnd(text, start + n);
      return line;
    }
    // The whole run is measured again for each new character, because the last glyph's right
    // spacing and its kerning change the width.
    if (measureRun(metrics, text, start, n + 1) > availableWidth) break;
    if (isBreakAfter(c)) lastBreak = n + 1;
  }
  if (start + n >= text.size()) {  // the rest fits
    line.length = n;
    line.next = text.size();
    return line;
  }
  // Example: when "ab cd" fits only "ab", the overflowing blank at n = 2 ends the line with length
  // 3, and the next line starts at "c".
  if (text[start + n] == U' ' && n > 0)
    line.length = n + 1;  // the overflowing blank ends the line
  else
    line.length = lastBreak > 0 ? lastBreak : n;
  // A line holding nothing, because its first character is too wide, still advances by one
  // character, so layout never stalls.
  line.next = passLineEnd(text, start + std::max<size_t>(line.length, 1));
  return line;
}

std::vector<TextLine> layoutLines(GlyphMetrics& metrics, const std::u32string& text, int availableWidth,
                                  int boxHeight, int lineHeight) {
  std::vector<TextLine> lines;
  int top = 0;
  // A line whose top equals the box height is still laid out, so callers can find text reaching
  // below the box.
  for (size_t at = 0; at < text.size() && top <= boxHeight;) {
    TextLine line = nextLine(metrics, text, at, availableWidth);
    line.top = top;
    lines.push_back(line);
    at = line.next;
    top += lineHeight;
  }
  return lines;
}

bool textLeftOut(GlyphMetrics& metrics, const std::u32string& text, const std::vector<TextLine>& lines,
                 int boxHeight, int lineHeight) {
  // With no lines, any text is unseen, as when the box height is negative.
  if (lines.empty()) return !text.empty();
  if (lines.back().next < text.size()) return true;
  for (const TextLine& line : lines) {
    // A line counts as reaching past the box when its line height or its lowest ink does,
    // whichever is deeper.
    if (line.length > 0 && line.top + std::max(lineHeight, lineInkBottom(metrics, text, line)) > boxHeight)
      return true;
    // An empty line that passed over a character means that character was too wide to draw.
    if (line.length == 0 && line.next > line.start && !isLineEnd(text[line.start])) return true;
  }
  return false;
}

FittedSize fittedBoxSize(GlyphMetrics& metrics, const std::u32string& text, int minWidth, int maxWidth,
                         int lineHeight, int lineDepth) {
  constexpr int kCaretWidth = 2;
  maxWidth = std::max(maxWidth, minWidth);
  // The height bound leaves room for one more lineHeight, so top can never overflow INT32_MAX.
  const std::vector<TextLine> lines = layoutLines(metrics, text, maxWidth, INT32_MAX - lineHeight, lineHeight);
  int widest = 0, inkBottom = 0;
  for (const TextLine& line : lines) {
    widest = std::max(widest, measureRun(metrics, text, line.start, line.length));
    inkBottom = std::max(inkBottom, line.top + lineInkBottom(metrics, text, line));
  }
  int rows = int(lines.size());
  // A trailing line end opens a line below that has no TextLine of its own, where the caret goes.
  if (!text.empty() && isLineEnd(text.back())) ++rows;
  // Example: 3 rows with a lineHeight of 20 give a lastTop of 40. The height is then at least 60,
  // 40 + lineDepth, and the ink's bottom.
  const int lastTop = (std::max(1, rows) - 1) * lineHeight;
  // Any width from the widest line up to maxWidth breaks the lines as maxWidth does.
  return {std::clamp(widest + kCaretWidth, minWidth, maxWidth),
          std::max({lastTop + lineHeight, lastTop + lineDepth, inkBottom})};
}

CaretPlace caretPlace(GlyphMetrics& metrics, const std::u32string& text, const std::vector<TextLine>& lines,
                      int lineHeight, size_t cursor) {
  CaretPlace place;
  for (const TextLine& line : lines) {
    // Lines the caret lies past are skipped, except the last line of the text.
    if (cursor >= line.next && line.next < text.size()) continue;
    // The caret stands after the text's closing line end.
    if (cursor >= line.next && line.next > line.start && isLineEnd(text[line.next - 1])) {
      place.top = line.top + lineHeight;  // after a closing line end: the start of the line below
      place.shown = true;
      return place;
    }
    // A caret past the drawn characters, such as after a trailing blank, is clamped to the line's
    // drawn end.
    const size_t into = std::min(cursor, line.start + line.length) - line.start;
    place.x = penAdvance(metrics, text, line.start, into);
    place.top = line.top;
    place.shown = true;
    return place;
  }
  // Empty text shows the caret at 0, 0. A caret past every laid-out line stays hidden.
  place.shown = lines.empty();
  return place;
}

size_t characterAt(GlyphMetrics& metrics, const std::u32string& text, const std::vector<TextLine>& lines,
                   int lineHeight, int x, int y) {
  for (const TextLine& line : lines) {
    if (y >= line.top + lineHeight) continue;
    // Example: with advances of 10 and a halfBlank of 3, x = 8 passes the first character (10 - 3
    // = 7 ≤ 8) but not the second (17 > 8), so the index is start + 1.
    const int halfBlank = metrics.advance(U' ') / 2;
    size_t i = 0;
    while (i < line.length && penAdvance(metrics, text, line.start, i + 1) - halfBlank <= x) ++i;
    return line.start + i;
  }
  // A point below every line gives the text's end.
  return text.size();
}

}  // namespace qz::text
