// Fills in what the image-file library, below the image model, reads of it
// (qzio/qzio_program.h); the image base does so when it opens.
#pragma once

namespace qz::image {

void installLibraryHooks();

}  // namespace qz::image
