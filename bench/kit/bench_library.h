// The program's libraries as the benchmarks that load, save and open
// pictures need them.
#pragma once

namespace qzbench {

// Starts the image base with the image class, the actions and the modes,
// and the image-file library with its JPEG, PNG, TIFF and GIF classes, as
// the program's start-up does; once, however often it is called.
void StartImageLibrary();

}  // namespace qzbench
