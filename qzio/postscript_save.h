// The save both PostScript classes share: the writer core with the
// process's page, plain or encapsulated as the object says, written to the
// header's stream.
#pragma once

#include <cstdint>

#include "qzio/qzio.h"
#include "qzio/root_qzio.h"

namespace qz::codec {

// 1; 7 for a buffer that is not 24-bit; 6 as the page refuses (borders
// that leave no room, no resolution); 4 on a failed write; 2 no memory; 9 stopped.
uint32_t savePostScript(const qzio::FormatCall& call, QZIO_Header* header);

}  // namespace qz::codec
