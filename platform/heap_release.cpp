#include "platform/heap_release.h"

#include <malloc.h>

namespace qz::memory {
namespace {

// Blocks from here on are mapped, and unmapped when freed: a picture's
// planes, its file's rows and its views' buffers go back whole however many
// threads made them. Fixing the size keeps the library from raising it.
// Mapping costs a stroke nothing measurable: a stroke's blocks are smaller,
// and planes of 4 MiB and more are mapped by the planes' own allocator.
constexpr int kMappedFromBytes = 256 << 10;

}  // namespace

void settleHeap() { mallopt(M_MMAP_THRESHOLD, kMappedFromBytes); }

// What the blocks under that size leave free in the arenas: a walk of them
// that takes about a millisecond.
void giveBackFreedMemory() { malloc_trim(0); }

}  // namespace qz::memory
