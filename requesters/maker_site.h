// The maker's web server: the update check asks it for the newest release
// and the about box names it.
#pragma once

#include <string>

#include "host/qz_export.h"

namespace qz::update {

// The host holding the description: $QZ_UPDATE_HOST, else the build's setting.
QZ_EXPORT std::string descriptionHost();

}  // namespace qz::update
