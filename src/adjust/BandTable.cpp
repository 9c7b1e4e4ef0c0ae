#include "adjust/BandTable.h"

#include "link/TextForms.h"

namespace rv {

std::string bandAddress(int row, int offset) {
  return addressText(bandTable.row(row).memoryBlock + offset);
}

}  // namespace rv
