// Breaks a message's lines so that none is wider than a box may be: at a
// blank or after a '/' where the line has one (long file names break
// between their folders), else between two characters, never inside one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/qz_export.h"

namespace qz::gadgets {

// `width` measures a piece of text in pixels.
QZ_EXPORT std::string wrapText(std::string_view text, int32_t maxWidth,
                               const std::function<int32_t(std::string_view)>& width);

// The same, measured in the interface font.
QZ_EXPORT std::string wrapTextInInterfaceFont(std::string_view text, int32_t maxWidth);

}  // namespace qz::gadgets
