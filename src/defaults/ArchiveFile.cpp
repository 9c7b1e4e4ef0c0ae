/*
 * Turns a memory image and its header into text that readDefaultsItems can read back. Header and
 * block dump go out as comment items, which that reader skips, so only the slot lines count. The
 * slot values are placed through defaultsWrites, the same table the restore sends from, which
 * keeps archive and restore in step.
 */
#include "defaults/ArchiveFile.h"

#include <array>
#include <cstdio>

#include "defaults/DefaultsFile.h"
#include "defaults/RestoreDefaults.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

namespace {

constexpr std::string_view lineEnd = "\r\n";

// The leading apostrophe marks the item as a comment, and commentSafe keeps a comma in the text
// from ending it early and shifting every slot after it.
void addComment(std::string& text, std::string_view comment) {
  text += "' ";
  text += commentSafe(comment);
  text += lineEnd;
}

std::string modeText(std::string_view address, const std::optional<std::uint8_t>& value) {
  // A mode byte of 0 is a real value and is shown as such; only an absent one gives "not read".
  return std::string(address) + " = " + (value ? byteText(*value) : std::string("not read"));
}

std::string blockComment(const AdjustmentMemory& memory, int block) {
  std::string line = "block " + MemoryMap::blockText(block) + ":";
  for (int k = 0; k < AdjustmentMemory::blockSize; ++k) {
    line += ' ';
    // `block` counts from 0, but blockBase takes block numbers from 1.
    line += byteText(memory.bytes[static_cast<std::size_t>(MemoryMap::blockBase(block + 1) + k)]);
  }
  return line;
}

// The value text of every slot: the byte of the address the restore sends it to, or "00".
std::array<std::string, DefaultsTable::slotCount> slotTexts(const AdjustmentMemory& memory) {
  std::array<std::string, DefaultsTable::slotCount> slots;
  slots.fill("00");
  for (const DefaultsWrite& write : defaultsWrites) {
    // Slots are numbered from 1 and the array from 0: the byte for slot 5 goes to index 4.
    slots[write.slot - 1] = byteText(memory.bytes[static_cast<std::size_t>(write.address)]);
  }
  // The highest slot in defaultsWrites is 47, so the marker in slot 48 overwrites no value.
  slots.back() = endMarker;
  return slots;
}

}  // namespace

std::string dateTimeText(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

std::string commentSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    // Each character is replaced by one blank, so "bench,2" becomes "bench 2" and the length
    // stays.
    if (c == ',' || c == '"' || static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = ' ';
  }
  return safe;
}

std::string archiveText(const AdjustmentMemory& memory, const ArchiveHeader& header) {
  std::string text;
  addComment(text, "RV2150QZ adjustment memory archive: the radio's own values before " +
                       header.program + " wrote to it");
  addComment(text, "read " + dateTimeText(header.readAt) + " from " + header.port);
  if (!header.label.empty()) addComment(text, "label " + header.label);
  if (!header.bench.empty()) addComment(text, "bench " + header.bench);
  addComment(text, "mode bytes at start-up: " + modeText(ModeByte::startUp, header.mode0004) +
                       "  " + modeText(ModeByte::testMode, header.mode0014));
  for (int block = 0; block < AdjustmentMemory::blockCount; ++block) {
    addComment(text, blockComment(memory, block));
  }
  addComment(text, "to put these values back: --defaults with this file and menu item 1");
  addComment(text, "slots the restore does not send hold 00");
  // One slot to a line, in slot order: the reader numbers items by position alone.
  for (const std::string& slot : slotTexts(memory)) {
    text += slot;
    text += lineEnd;
  }
  return text;
}

}  // namespace rv
