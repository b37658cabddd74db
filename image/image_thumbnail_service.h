// The image service of the file requesters' thumbnails, over the program's
// image loading, scaling and saving; the image base installs it.
#pragma once

#include "gadgets/thumbnail_pass.h"
#include "host/qz_export.h"

namespace qz::thumbs {

QZ_EXPORT ThumbnailImageService& imageThumbnailService();

}  // namespace qz::thumbs
