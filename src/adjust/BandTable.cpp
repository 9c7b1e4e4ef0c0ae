/*
 * Turns a band row and setting offset into adjustment-memory address text.
 */
#include "adjust/BandTable.h"

#include "link/AdjustmentMemory.h"

namespace rv {

std::string bandAddress(int row, int offset) {
  return MemoryMap::text(MemoryMap::address(row, offset));
}

}  // namespace rv
