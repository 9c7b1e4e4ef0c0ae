// Feeds arbitrary bytes to the defaults file reader as the contents of the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "defaults/DefaultsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rv::DefaultsTable table;
  const int count = rv::readDefaultsItems(text, table);
  // Every item takes at least one byte of the text.
  if (count < 0 || static_cast<std::size_t>(count) > size) __builtin_trap();
  // The end marker in the last slot stops the reading there.
  const bool markerLast = table.slot(rv::DefaultsTable::slotCount) == rv::endMarker;
  if (markerLast && count != rv::DefaultsTable::slotCount) __builtin_trap();
  for (int slot = 1; slot <= rv::DefaultsTable::slotCount; ++slot) {
    if (table.slot(slot).size() > size) __builtin_trap();
  }
  return 0;
}
