#include "link/AdjustmentMemory.h"

#include <algorithm>

#include "link/RadioLink.h"

namespace rv {

std::optional<AdjustmentMemory> readAdjustmentMemory(RadioLink& link) {
  AdjustmentMemory memory;
  for (int block = 0; block < AdjustmentMemory::blockCount; ++block) {
    const std::optional<AdjustmentBlock> read = link.readAdjustmentBlock(blockAddresses[block]);
    if (!read) return std::nullopt;
    std::copy(read->begin(), read->end(),
              memory.bytes.begin() + block * AdjustmentMemory::blockSize);
  }
  return memory;
}

}  // namespace rv
