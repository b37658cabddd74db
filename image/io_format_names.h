// The names of the file formats last chosen in the formats panel, one for
// loading, one for saving and one for the third use: the program keeps
// them beside the format objects of its image base, and the batch window
// starts on the saving one. Empty until one is chosen; safe from any thread.
#pragma once

#include <string>

#include "host/qz_export.h"

namespace qz::image {

enum class FormatUse { Loading = 0, Saving = 1, Third = 2 };

QZ_EXPORT void setChosenFormatName(FormatUse use, const std::string& name);
QZ_EXPORT std::string chosenFormatName(FormatUse use);

}  // namespace qz::image
