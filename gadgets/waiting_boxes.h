// The message boxes on the screen that wait for an answer. While one waits,
// the pictures behind it take no input: a drag or a click there would
// change a picture the user is being asked about, or another one, unseen.
#pragma once

#include "objects/qz_object.h"

namespace qz::msgbox {

// True while a box drawn on the screen waits for its answer.
QZ_EXPORT bool boxWaiting();

// Brings every waiting box to the front, the newest last, so the one the
// user must answer shows above whatever was clicked.
QZ_EXPORT void raiseWaitingBoxes();

}  // namespace qz::msgbox
