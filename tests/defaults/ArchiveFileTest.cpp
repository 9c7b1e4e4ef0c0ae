/*
 * Checks the text archiveText makes from an adjustment memory and a header. One test reads it back
 * with readDefaultsItems, since an archive must also work as a defaults file of 48 items. Another
 * looks for the header and block lines word for word, and the last puts separators and line breaks
 * into the header to see that the item count stays the same. The helpers supply a fresh memory and
 * header to each test.
 */
#include "defaults/ArchiveFile.h"

#include <gtest/gtest.h>

#include <string>

#include "defaults/DefaultsFile.h"
#include "defaults/RestoreDefaults.h"
#include "link/TextForms.h"

namespace rv::test {
namespace {

// Every byte different from its neighbours and from "00", so a slot mixed up shows.
AdjustmentMemory patternedMemory() {
  AdjustmentMemory memory;
  for (int a = 0; a < AdjustmentMemory::size; ++a) {
    // The cast keeps the low eight bits: address 0x30 gives 0x81 + 144 = 0x111, stored as 0x11,
    // the first byte expected in block 0030 below.
    memory.bytes[a] = static_cast<std::uint8_t>(0x81 + 3 * a);
  }
  return memory;
}

ArchiveHeader sampleHeader() {
  ArchiveHeader header;
  header.readAt = {2026, 12, 22, 10, 15, 2};
  header.port = "COM1 (/dev/ttyUSB0)";
  header.program = "rv2150qz 1.20";
  header.label = "SN4711";
  header.bench = "bench-3";
  header.mode0004 = 0x3A;
  header.mode0014 = 0x10;
  return header;
}

bool isSentSlot(int slot) {
  for (const DefaultsWrite& write : defaultsWrites) {
    if (write.slot == slot) return true;
  }
  return false;
}

TEST(ArchiveFile, ReadsBackAsADefaultsFileHoldingTheMemory) {
  const AdjustmentMemory memory = patternedMemory();
  DefaultsTable table;
  ASSERT_EQ(readDefaultsItems(archiveText(memory, sampleHeader()), table), 48);
  EXPECT_EQ(table.slot(48), "*");
  for (const DefaultsWrite& write : defaultsWrites) {
    EXPECT_EQ(table.slot(write.slot),
              byteText(memory.bytes[static_cast<std::size_t>(write.address)]))
        << "slot " << write.slot;
  }
  // Slots that no write refers to must still be present as 00; with the "*" in slot 48 they make
  // up the full count.
  for (int slot = 1; slot < 48; ++slot) {
    if (!isSentSlot(slot)) {
      EXPECT_EQ(table.slot(slot), "00") << "slot " << slot;
    }
  }
}

TEST(ArchiveFile, HeaderSaysWhatWhenWhereAndHoldsTheWholeMemory) {
  const std::string text = archiveText(patternedMemory(), sampleHeader());
  for (const char* line : {
           "' read 2026-12-22 10:15:02 from COM1 (/dev/ttyUSB0)\r\n",
           "' label SN4711\r\n' bench bench-3\r\n",
           "' mode bytes at start-up: 0004 = 3A  0014 = 10\r\n",
           "' block 0000: 81 84 87 8A 8D 90 93 96 99 9C 9F A2 A5 A8 AB AE\r\n",
           "' block 0030: 11 14 17 1A 1D 20 23 26 29 2C 2F 32 35 38 3B 3E\r\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_NE(text.find("rv2150qz 1.20"), std::string::npos);
}

TEST(ArchiveFile, TextFromOutsideNeverAddsAnItem) {
  ArchiveHeader header = sampleHeader();
  header.port = "COM2 (/dev/ser,ial\"0)";
  // The line break would leave 07 on a line of its own, where it could be read as a 49th item.
  header.label = "A,B\r\n07";
  header.mode0014.reset();
  const std::string text = archiveText(patternedMemory(), header);
  DefaultsTable table;
  EXPECT_EQ(readDefaultsItems(text, table), 48);
  EXPECT_NE(text.find("0014 = not read"), std::string::npos);
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    // At position 0 the unsigned at - 1 below would wrap round.
    ASSERT_GT(at, 0u);
    EXPECT_EQ(text[at - 1], '\r');
  }
}

}  // namespace
}  // namespace rv::test
