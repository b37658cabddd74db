// What a picture would show if it were made afresh from what it holds now:
// a new document of its size (no window, no thread) with its background,
// and a new layer for each of its layers holding the same pixels, place,
// levels and colour, with the same alpha and secondary images, its mode
// made anew by name and given the layer and the options the journey set
// (mode_options.h), composited once, whole. Whatever a long session keeps
// from before (a mode's centre or tables, the image below it kept between
// passes, the rows a stroke re-rendered) is not there: the shown picture
// must equal it all the same.
#pragma once

#include "image/qz_image.h"
#include "journey/journey_program.h"

namespace qztest::journey {

// The document is read under its read lock.
Picture FreshComposite(Qz_Image* document);

}  // namespace qztest::journey
