// The archive and the record on the simulated radio: the program from start-up to ESC, with the
// keeper on a state folder held in memory.
#include <gtest/gtest.h>

#include "AppBench.h"
#include "StateDoubles.h"
#include "adjust/ProcedureMemory.h"
#include "app/RadioKeeper.h"
#include "defaults/DefaultsDoubles.h"
#include "defaults/DefaultsFile.h"
#include "defaults/RestoreDefaults.h"
#include "link/TextForms.h"

namespace rv::test {
namespace {

const std::string stem = "/state/20261222-101502";

// Remembers how many "11" writes the radio had heard when each file was written.
class WatchedStateFiles : public MemoryStateFiles {
 public:
  explicit WatchedStateFiles(const SimulatedRadio& radio) : radio_(radio) {}
  NewFileResult writeNew(const std::string& path, std::string_view contents) override {
    writesHeardAtArchive = 0;
    for (const HeardRequest& r : radio_.requests()) writesHeardAtArchive += r.command == "11";
    requestsAtArchive = radio_.requests().size();
    return MemoryStateFiles::writeNew(path, contents);
  }
  int writesHeardAtArchive = -1;
  std::size_t requestsAtArchive = 0;

 private:
  const SimulatedRadio& radio_;
};

struct KeepingBench : AppBench {
  KeepingBench() { session.keeper = &keeper; }
  // A whole defaults file whose 47 slots all hold `value`.
  void defaultsAllOf(const std::string& value) {
    std::string text;
    for (int slot = 1; slot <= 47; ++slot) text += value + "\r\n";
    defaults.add("INI2150Q.DAT", text + "*\r\n");
  }
  // Colour, COM1, power-on ENTER, then `keys` on the menu, then ESC to leave.
  void runWith(std::initializer_list<std::string> keys) {
    keyboard.press("c").press("1").press(keys::enter);
    for (const std::string& key : keys) keyboard.press(key);
    keyboard.press(keys::escape);
    status = startUp(keeping).status;
    summary = keeper.finish(status);
  }
  // The radio's memory as the archive holds it: its slots read back and written over `base`.
  std::array<std::uint8_t, 64> archivedOver(std::array<std::uint8_t, 64> base) {
    DefaultsTable table;
    EXPECT_EQ(readDefaultsItems(disk.files[stem + ".dat"], table), 48);
    for (const DefaultsWrite& write : defaultsWrites) {
      base[static_cast<std::size_t>(write.address)] =
          static_cast<std::uint8_t>(hexTextValue(table.slot(write.slot)));
    }
    return base;
  }
  std::vector<std::string> record() const { return disk.linesOf(stem + ".log"); }
  int writesHeard() const {
    int count = 0;
    for (const HeardRequest& r : radio.requests()) count += r.command == "11";
    return count;
  }

  MemoryFiles defaults;
  Program keeping{session, port, opener, defaults};
  WatchedStateFiles disk{radio};
  FixedWallClock wall;
  RunFiles files{disk, "/state", "20261222-101502"};
  StoreRecord log{&files, wall};
  RadioKeeper keeper{&files, log, wall, wall.time, "rv2150qz 1.20", ""};
  int status = -1;
  std::string summary;
};

const std::string txPower = keys::down;  // from item 1 to item 2
const std::initializer_list<std::string> threeBandsRaised = {
    keys::down, keys::enter, keys::right, keys::enter, keys::right, keys::enter, keys::escape};

TEST(Keeping, FirstProcedureArchivesTheMemoryItReadBeforeItsFirstStore) {
  KeepingBench b;
  const auto before = b.radio.memory();
  const std::string modes = "' mode bytes at start-up: 0004 = " + byteText(b.radio.modeByte0004()) +
                            "  0014 = " + byteText(b.radio.modeByte0014()) + "\r\n";
  b.runWith(threeBandsRaised);
  EXPECT_NE(b.disk.files[stem + ".dat"].find(modes), std::string::npos);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.disk.writesHeardAtArchive, 0);
  EXPECT_EQ(b.archivedOver({}), [&] {
    auto expected = decltype(before){};
    for (const DefaultsWrite& w : defaultsWrites) {
      expected[static_cast<std::size_t>(w.address)] = before[static_cast<std::size_t>(w.address)];
    }
    return expected;
  }());
  // The whole memory is in the block comments, byte for byte.
  std::string block0 = "' block 0000:";
  for (int a = 0; a < 16; ++a) block0 += " " + byteText(before[a]);
  EXPECT_NE(b.disk.files[stem + ".dat"].find(block0 + "\r\n"), std::string::npos);
  EXPECT_NE(b.radio.memory(), before);
}

// A record line that cannot be written is told at row 1 at once and while it lasts; once the disk
// takes lines again the waiting ones go in, in order, and the line goes.
TEST(Keeping, ARecordThatCannotBeWrittenIsToldAtOnceAndCatchesUpWhenItCan) {
  KeepingBench b;
  b.disk.goodLines = 2;  // the heading and "archive written"
  b.disk.failingLines = 1;
  b.runWith(threeBandsRaised);
  ASSERT_EQ(b.status, 0);
  const auto& seen = b.keyboard.seen;
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen[7].screen.rowText(1).substr(0, 43), "RECORD NOT WRITTEN: no space left on device")
      << "band 2, right after band 1's store";
  EXPECT_EQ(seen[7].screen.cell(1, 1).text, 15);
  EXPECT_EQ(seen[9].screen.rowText(1), std::string(80, ' ')) << "band 3, once band 2 caught up";
  const std::vector<std::string> record = b.record();
  ASSERT_EQ(record.size(), 6u);
  EXPECT_NE(record[2].find("band 1 address 000A"), std::string::npos);
  EXPECT_NE(record[3].find("band 2 address 001A"), std::string::npos);
  EXPECT_NE(record[4].find("band 3 address 002A"), std::string::npos);
  EXPECT_NE(b.summary.find("record:  " + stem + ".log\n"), std::string::npos) << b.summary;
}

TEST(Keeping, ARecordThatStaysUnwritableIsToldOnTheMenuAndInTheSummary) {
  KeepingBench b;
  b.disk.goodLines = 2;
  b.disk.failingLines = 1000;
  b.runWith(threeBandsRaised);
  const auto& seen = b.keyboard.seen;
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen[10].screen.rowText(1).substr(0, 19), "RECORD NOT WRITTEN:") << "the menu";
  EXPECT_NE(b.summary.find("record:  " + stem + ".log (incomplete: no space left on device)"),
            std::string::npos)
      << b.summary;
}

TEST(Keeping, RestoreAsFirstItemReadsArchivesThenWrites) {
  KeepingBench b;
  b.defaults.add("INI2150Q.DAT", [] {
    std::string text;
    for (int slot = 1; slot <= 47; ++slot) text += "0" + std::to_string(slot % 8) + "\r\n";
    return text + "*\r\n";
  }());
  const auto before = b.radio.memory();
  b.runWith({keys::enter, "y"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.disk.writesHeardAtArchive, 0);
  EXPECT_EQ(b.archivedOver(before), before);
  EXPECT_EQ(b.writesHeard(), 30);
  // The four block reads come right before the first write.
  std::vector<std::string> reads;
  const auto& heard = b.radio.requests();
  for (std::size_t i = b.disk.requestsAtArchive - 4; i < b.disk.requestsAtArchive; ++i) {
    reads.push_back(heard[i].command + heard[i].data);
  }
  EXPECT_EQ(reads, (std::vector<std::string>{"140000", "140010", "140020", "140030"}));
  EXPECT_EQ(heard[b.disk.requestsAtArchive].command, "11");
  // A line for each of the 30 writes, as every other item has, then the restore's own line.
  ASSERT_EQ(b.record().size(), 34u);
  EXPECT_EQ(b.record()[2].substr(20, 29), "item 1 band 1 address 0003 be");
  EXPECT_EQ(b.record()[31].substr(20, 27), "item 1 band 4 address 003C ");
  EXPECT_EQ(b.record()[32], "2026-12-22 10:15:02 restore from INI2150Q.DAT: 30 writes 0 refused");
}

// The restore's writes are kept as the procedures' are: a write that got no answer is not counted
// as refused, and its address is no longer known.
TEST(Keeping, RestoreRecordsAnUnansweredWriteApartFromARefusedOne) {
  KeepingBench b;
  b.defaultsAllOf("07");
  b.radio.addFault(faultOn("11", "001A", RadioFault::dropAnswer, 1));
  b.radio.addFault(faultOn("11", "0035", RadioFault::nak, 1));
  b.runWith({keys::enter, "y", keys::enter});
  ASSERT_EQ(b.status, 0);
  const auto line = [&](std::string_view address) {
    for (const std::string& entry : b.record()) {
      if (entry.find("address " + std::string(address)) != std::string::npos) return entry;
    }
    return std::string();
  };
  EXPECT_NE(line("001A").find("written 07 unanswered"), std::string::npos) << line("001A");
  EXPECT_NE(line("0035").find("sent 07 refused"), std::string::npos) << line("0035");
  EXPECT_NE(line("0003").find("sent 07 accepted"), std::string::npos) << line("0003");
  EXPECT_EQ(b.record()[32], "2026-12-22 10:15:02 restore from INI2150Q.DAT: 30 writes 1 refused");
}

TEST(Keeping, RestoreWithoutAnAnswerWritesNothing) {
  KeepingBench b;
  b.defaultsAllOf("07");
  b.radio.addFault(faultOn("14", "0020", RadioFault::dropAnswer, 1));
  bool shown = false;
  b.keyboard.press("c").press("1").press(keys::enter).press(keys::enter).press("y");
  b.keyboard.press(keys::enter).press(keys::escape);
  b.status = startUp(b.keeping).status;
  for (const WatchingKeyboard::Seen& seen : b.keyboard.seen) {
    shown = shown || seen.screen.textAt(24, 1, static_cast<int>(noAnswerMessage.size())) ==
                         std::string(noAnswerMessage);
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(b.writesHeard(), 0);
  EXPECT_EQ(b.disk.files.count(stem + ".dat"), 0u);
}

TEST(Keeping, TheArchiveRestoredWithDefaultsGivesTheMemoryBack) {
  KeepingBench first;
  const auto original = first.radio.memory();
  first.runWith(threeBandsRaised);
  ASSERT_NE(first.radio.memory(), original);

  KeepingBench second;
  second.radio.memory() = first.radio.memory();
  second.session.defaultsFile = "/state/20261222-101502.dat";
  second.defaults.add(second.session.defaultsFile, first.disk.files[stem + ".dat"]);
  second.runWith({keys::enter, "y"});
  EXPECT_EQ(second.radio.memory(), original);
}

TEST(Keeping, UnwritableArchiveAsksBeforeAnyWrite) {
  KeepingBench b;
  b.disk.refusal = "no space left on device";
  b.runWith({txPower, keys::enter, "n"});
  EXPECT_EQ(b.writesHeard(), 0);
  const ConsoleScreen& asked = b.keyboard.seen.at(5).screen;  // the screen when N was read
  EXPECT_EQ(asked.textAt(24, 1, 28), "ERROR!   ARCHIVE NOT WRITTEN");
  EXPECT_EQ(asked.textAt(6, 27, 25), "ADJUST THE TRANSMIT POWER");
  EXPECT_EQ(b.status, 0);
}

TEST(Keeping, RecordHasOneLinePerStoreWithTheBytesBeforeAndSent) {
  KeepingBench b;
  b.radio.addFault(faultOn("11", "001A", RadioFault::nak, 1));
  b.runWith({txPower, keys::enter, keys::right, keys::enter, keys::enter, keys::enter, keys::enter,
             keys::escape});
  const std::vector<std::string> record = b.record();
  ASSERT_EQ(record.size(), 6u);
  EXPECT_EQ(record[2], "2026-12-22 10:15:02 item 2 band 1 address 000A before 64 sent 65 accepted");
  EXPECT_EQ(record[3], "2026-12-22 10:15:02 item 2 band 2 address 001A before 60 sent 60 refused");
  EXPECT_EQ(record[4], "2026-12-22 10:15:02 item 2 band 3 address 002A before 5A sent 5A accepted");
  EXPECT_EQ(record[5], "2026-12-22 10:15:02 end of the run: exit status 0");
  EXPECT_EQ(b.summary.substr(0, b.summary.find('\n')),
            "rv2150qz 1.20: 1 changed, 1 written unchanged, 1 refused by the radio");
}

}  // namespace
}  // namespace rv::test
