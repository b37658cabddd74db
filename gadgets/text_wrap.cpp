/*
 * Wraps text to a pixel width. wrapText splits the text at line feeds and passes each line to
 * wrapLine. wrapLine asks fittingBytes how much fits, moves the cut back to a blank or to just
 * after a '/', and appends the pieces with line feeds between them. The caller supplies the width
 * measure, and wrapTextInInterfaceFont supplies one taken from the default font.
 */
#include "gadgets/text_wrap.h"

#include "host/fonts/font.h"
#include "host/raster/rasteriser.h"

namespace qz::gadgets {
namespace {

// True for a UTF-8 continuation byte (10xxxxxx), so a cut only ever falls where a character
// starts.
bool continuesCharacter(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Bytes of the longest start of `line` (whole characters) that fits; at
// least one character, so the text always moves on.
size_t fittingBytes(std::string_view line, int32_t maxWidth, const std::function<int32_t(std::string_view)>& width) {
  size_t fits = 0;
  for (size_t end = 1; end <= line.size(); ++end) {
    if (end < line.size() && continuesCharacter(line[end])) continue;
    if (width(line.substr(0, end)) > maxWidth) break;
    fits = end;
  }
  // Not even one character fits, so the first whole character is taken anyway; a glyph wider than
  // maxWidth gets a line of its own.
  if (fits == 0) {
    fits = 1;
    while (fits < line.size() && continuesCharacter(line[fits])) ++fits;
  }
  return fits;
}

void wrapLine(std::string_view line, int32_t maxWidth, const std::function<int32_t(std::string_view)>& width,
              std::string& out) {
  while (width(line) > maxWidth) {
    const size_t fits = fittingBytes(line, maxWidth, width);
    if (fits >= line.size()) break;
    size_t cut = fits;
    // A blank is dropped at the break; a '/' stays at the end of its line.
    const size_t blank = line.substr(0, fits + 1).find_last_of(' ');
    const size_t slash = line.substr(0, fits).find_last_of('/');
    if (blank != std::string_view::npos && blank > 0) cut = blank;
    else if (slash != std::string_view::npos && slash + 1 < fits) cut = slash + 1;
    out.append(line.substr(0, cut));
    out.push_back('\n');
    line.remove_prefix(cut);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  out.append(line);
}

}  // namespace

std::string wrapText(std::string_view text, int32_t maxWidth, const std::function<int32_t(std::string_view)>& width) {
  std::string out;
  for (;;) {
    const size_t lf = text.find('\n');
    wrapLine(text.substr(0, lf), maxWidth, width, out);
    if (lf == std::string_view::npos) return out;
    out.push_back('\n');
    text.remove_prefix(lf + 1);
  }
}

std::string wrapTextInInterfaceFont(std::string_view text, int32_t maxWidth) {
  fonts::Font& font = fonts::defaultFont();
  return wrapText(text, maxWidth, [&font](std::string_view piece) {
    return raster::textWidth(font, piece.data(), static_cast<int>(piece.size()));
  });
}

}  // namespace qz::gadgets
