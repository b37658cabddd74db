/*
 * Picks the update host from a non-empty QZ_UPDATE_HOST environment variable, else from the
 * build-time default.
 */
#include "requesters/maker_site.h"

#include <cstdlib>

#ifndef QZ_UPDATE_HOST
#define QZ_UPDATE_HOST "quillantrix.org"
#endif

namespace qz::update {

std::string descriptionHost() {
  const char* configured = std::getenv("QZ_UPDATE_HOST");
  return configured != nullptr && configured[0] != '\0' ? configured : QZ_UPDATE_HOST;
}

}  // namespace qz::update
