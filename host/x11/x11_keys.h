// X key symbols to the window layer's virtual-key codes and characters: the
// one table every X11 key goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/qz_export.h"

namespace qz::x11 {

// The virtual-key code a key types characters by that has no code of its
// own (a letter of another alphabet, an input method's text).
inline constexpr uint16_t kVkPacket = 0xE7;

// The virtual-key code of an X key symbol (the unshifted one), 0 when none.
QZ_EXPORT uint16_t virtualKeyForKeysym(unsigned long keysym);
// The virtual-key code of a key from its symbols without and with Shift: a
// layout whose key types a letter or a sign unshifted and a digit shifted
// (the French é/2) gives the digit's code, as that layout's keys do
// elsewhere. 0 when neither has one.
QZ_EXPORT uint16_t virtualKeyForKey(unsigned long unshifted, unsigned long shifted);
// The character a key symbol types (Return 13, Tab 9, BackSpace 8, Escape 27),
// 0 for keys that type nothing.
QZ_EXPORT char32_t characterForKeysym(unsigned long keysym);
// The characters a key typed: a key of the table types its own (Return 13,
// Delete none) whatever text X gave; any other key the text X translated it
// to (UTF-8: the layout's letters, a dead key's or a compose sequence's
// result, an input method's), control characters left out. Without text,
// the character of the key symbol itself.
QZ_EXPORT std::u32string typedCharacters(unsigned long keysym, std::string_view text);

}  // namespace qz::x11
