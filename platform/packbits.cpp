// ByteRun1 / PackBits decoding, bounded by both the input and the row.
#include "platform/packbits.h"

#include <algorithm>
#include <cstring>

namespace qz::packbits {

RowResult unpackRow(std::span<const uint8_t> input, size_t& position, std::span<uint8_t> row, size_t unitBytes) {
  size_t filled = 0;
  bool overrun = false;
  while (filled < row.size()) {
    if (position >= input.size()) return RowResult::ShortInput;
    const uint8_t control = input[position++];
    // 128 is a no-op that uses up only its own byte.
    if (control == 128) continue;
    const size_t room = row.size() - filled;
    if (control < 128) {
      // Example: control 3 with unitBytes 2 names 8 literal bytes; only min(count, room,
      // available) are copied, but when all 8 are present position moves past all of them.
      const size_t count = (size_t{control} + 1) * unitBytes;
      const size_t available = input.size() - position;
      const size_t copied = std::min({count, room, available});
      std::memcpy(row.data() + filled, input.data() + position, copied);
      filled += copied;
      if (count > available) {
        position = input.size();
        return RowResult::ShortInput;
      }
      position += count;
      overrun = overrun || count > room;
    } else {
      // Control 255 gives 2 repeats and 129 gives 128; the unit is read from the input once, then
      // copied byte by byte, cycling through its unitBytes bytes until the repeats or the row run
      // out.
      const size_t repeats = 257 - size_t{control};
      if (input.size() - position < unitBytes) {
        position = input.size();
        return RowResult::ShortInput;
      }
      const uint8_t* unit = input.data() + position;
      position += unitBytes;
      for (size_t i = 0; i < repeats * unitBytes && filled < row.size(); ++i) row[filled++] = unit[i % unitBytes];
      overrun = overrun || repeats * unitBytes > room;
    }
  }
  return overrun ? RowResult::Overrun : RowResult::Complete;
}

}  // namespace qz::packbits
