// Memory the C library's heap keeps after it was freed, given back. Each
// thread that allocates takes an arena of its own (up to eight a core),
// and an arena keeps what was freed in it for its next allocations; and
// the size from which blocks are mapped on their own rises with every
// mapped block freed, until a picture's planes come from the arenas too.
// The threads of twenty pictures open at once left hundreds of megabytes
// behind them once the pictures closed, more with every round.
#pragma once

#include "host/qz_export.h"

namespace qz::memory {

// Settles how the heap keeps memory; called first thing in main, before
// any other thread starts.
QZ_EXPORT void settleHeap();
// Gives the free pages of every arena back to the system: after a
// picture's memory has been freed.
QZ_EXPORT void giveBackFreedMemory();

}  // namespace qz::memory
