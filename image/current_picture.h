// Which picture is current, the one Ctrl+Z, Ctrl+S, the menus and the
// panels act on: one rule, and the only place the image base's active image
// changes.
#pragma once

#include "image/qz_image.h"

struct Window;

namespace qz {

// What may make another picture current.
enum class PictureTurn {
  kTookKeys,  // a window of the picture took the keys (heard on that window's thread)
  kShows,     // the picture shows: a new one (New, Open, Duplicate, a hand-over, a scan) or its view again
  kCloses,    // the picture leaves the document list
  kHides,     // the picture's window is hidden (Image > Hide View)
  kReleased,  // the picture's storage is released
};

// The rule:
// - a picture whose window took the keys becomes current, unless another
//   picture's window took them since (heard first), another picture showed
//   or was handed on to since, or it has closed;
// - a picture that shows becomes current at once, as its window takes the
//   keys when it opens; while a question holds the keys it waits for its
//   window to take them, once the answer is in;
// - when the current picture closes, the shown picture current before it
//   takes its place and its window is brought forward (behind a question,
//   it takes the keys once the answer is in); with none, none is current;
// - when the current picture's window is hidden (no other view of it left on
//   screen), the same, except that with no other picture on screen it stays
//   current;
// - a picture released is current no longer;
// - nothing else (a layer chosen in a picture, say) changes it.
// `keysAt`: the window that took the keys (kTookKeys). Called with no image
// lock held. Returns the current picture after the turn.
Qz_Image* turnCurrentPicture(Qz_ImageBase* base, Qz_Image* picture, PictureTurn turn, Window* keysAt = nullptr);

// A view of the picture closes while another stays: if the closing view's
// window held the keys, the view left shows the picture and takes them.
void handKeysToViewLeft(Qz_Image* picture, Qz_Object* closingView);

}  // namespace qz
