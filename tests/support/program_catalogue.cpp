// Loads the catalogue and hands its strings to the image base, as start-up does.
#include "support/program_catalogue.h"

#include <cstdint>

#include "image/qz_image.h"
#include "objects/catalogue.h"

namespace qztest {

ProgramCatalogue::ProgramCatalogue() {
  loaded_ = Qz__LoadCatalog("Data\\Lingua\\Quillantrix.etf", "") == 1;
  if (!loaded_) return;
  uint32_t count = 0;
  before_ = Qz_GetImageBase()->catalogue;
  Qz_GetImageBase()->catalogue = Qz__CatalogStrings(&count);
}

ProgramCatalogue::~ProgramCatalogue() {
  if (!loaded_) return;
  Qz_GetImageBase()->catalogue = before_;
  Qz__FreeCatalog();
}

}  // namespace qztest
