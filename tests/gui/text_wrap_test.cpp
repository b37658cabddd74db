// Message texts broken to a width: at blanks, after a folder's '/', else
// between characters, never inside a UTF-8 sequence.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gadgets/text_wrap.h"

namespace {

// A pixel a character, whatever its bytes.
int32_t charactersWide(std::string_view text) {
  // Counts the bytes that are not UTF-8 continuation bytes (top bits 10), so each character counts
  // 1 however many bytes it has.
  int32_t n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// At width 9, "one two" is 7 and adding " three" would make 13, so the line breaks at the blank,
// which is dropped. A folder path breaks after its '/', keeping it. Each é is two bytes, so width
// 2 holds two of them, four bytes. Width 0 still takes one character a line, so the wrapping ends.
TEST(TextWrap, LinesBreakAtBlanksFoldersOrCharacters) {
  struct Case {
    const char* name;
    const char* text;
    int32_t width;
    const char* wrapped;
  } const cases[] = {
      {"short lines stay", "Cannot load.\nIt is damaged.", 20, "Cannot load.\nIt is damaged."},
      {"at a blank", "one two three four", 9, "one two\nthree\nfour"},
      {"after a folder", "/home/user/pictures/photo.png", 12, "/home/user/\npictures/\nphoto.png"},
      {"between characters", "abcdefghij", 4, "abcd\nefgh\nij"},
      {"never inside a character", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9"},
      {"a width too small still moves on", "abc", 0, "a\nb\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qz::gadgets::wrapText(c.text, c.width, charactersWide), c.wrapped);
  }
}

TEST(TextWrap, AThreeHundredCharacterNameFitsTheWidth) {
  const std::string name = "/tmp/" + std::string(300, 'n') + ".png";
  const std::string wrapped = qz::gadgets::wrapText("Cannot load \"" + name + "\".\nIt is damaged.", 60, charactersWide);
  size_t start = 0;
  // Using <= also checks the last line, after the final newline. find's npos is clamped to the
  // size.
  while (start <= wrapped.size()) {
    const size_t end = std::min(wrapped.find('\n', start), wrapped.size());
    EXPECT_LE(charactersWide(std::string_view(wrapped).substr(start, end - start)), 60);
    start = end + 1;
  }
  std::string joined;
  // Dropping the newlines must give back the whole name, so a break inside it may only insert a
  // newline.
  for (char c : wrapped) if (c != '\n') joined += c;
  EXPECT_NE(joined.find(name), std::string::npos) << "nothing of the name is lost";
}

}  // namespace
