/*
 * Reads the adjustment memory block by block over the link and forms the address texts for it.
 */
#include "link/AdjustmentMemory.h"

#include <algorithm>

#include "link/RadioLink.h"
#include "link/TextForms.h"

namespace rv {

std::string MemoryMap::text(int address) {
  return addressText(address);
}

std::string MemoryMap::blockText(int block) {
  // Blocks count from 0 and bands from 1: block 2 is band 3, base 32, sent as "0020".
  return addressText(blockBase(block + 1));
}

std::optional<AdjustmentMemory> readAdjustmentMemory(RadioLink& link) {
  AdjustmentMemory memory;
  for (int block = 0; block < AdjustmentMemory::blockCount; ++block) {
    const std::optional<AdjustmentBlock> read =
        link.readAdjustmentBlock(MemoryMap::blockText(block)).value;
    if (!read) return std::nullopt;
    std::copy(read->begin(), read->end(),
              memory.bytes.begin() + block * AdjustmentMemory::blockSize);
  }
  return memory;
}

}  // namespace rv
