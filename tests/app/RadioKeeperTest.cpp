/*
 * Drives a RadioKeeper through the events of a session and checks what it leaves behind: the
 * archive of the first memory read, the record of writes and the summary that finish returns.
 * KeeperBench wires the keeper to files held in memory, a fixed clock and a scripted keyboard, so
 * paths, times and answers are known beforehand. The usual order is connect, memoryRead, then
 * stored, restored or loadFailed, and finish last. The keeper takes the byte before each write
 * from the memory it was given, so tests that check that byte call memoryRead first.
 */
#include "app/RadioKeeper.h"

#include <gtest/gtest.h>

#include "StateDoubles.h"
#include "defaults/DefaultsFile.h"
#include "link/TextForms.h"
#include "report/RunHistory.h"
#include "support/SessionBench.h"

namespace rv::test {
namespace {

const std::string folder = "/state";
const std::string archivePath = "/state/SN4711_20261222-101502.dat";
const std::string recordPath = "/state/SN4711_20261222-101502.log";

// The memory of a radio whose byte at address a is first + a.
AdjustmentMemory memoryOf(int first = 0x40) {
  AdjustmentMemory memory;
  for (int a = 0; a < AdjustmentMemory::size; ++a) {
    // With the default first value, address 000A holds 4A and 002A holds 6A, so the "before" byte
    // of a record line tells which address it came from.
    memory.bytes[a] = static_cast<std::uint8_t>(first + a);
  }
  return memory;
}

// One keeper with all it needs, built anew for each test or case so that counts and files start
// empty. A false argument passes a null RunFiles, which is how the archive or the record is turned
// off.
struct KeeperBench {
  explicit KeeperBench(bool archive = true, bool record = true)
      : run(disk, folder, "SN4711_20261222-101502"),
        log(record ? &run : nullptr, wall),
        keeper(archive ? &run : nullptr, log, wall, wall.time, "rv2150qz 1.20", "SN4711",
               "bench-3") {
    // The port text given here returns in the record's heading. Connecting alone creates no file:
    // the record begins with the first event worth a line.
    keeper.radioConnected("COM1 (/dev/ttyUSB0)", {0x3A, 0x10});
  }
  std::vector<std::string> record() const { return disk.linesOf(recordPath); }

  // Members are built in the order they stand here, whatever the initialiser list says. The disk
  // and the clock must come before run, log and keeper, whose constructors receive them.
  MemoryStateFiles disk;
  FixedWallClock wall;
  RunFiles run;
  StoreRecord log;
  RadioKeeper keeper;
  SessionBench bench;
};

TEST(RadioKeeper, ArchivesTheFirstMemoryReadOnly) {
  KeeperBench k;
  EXPECT_TRUE(k.keeper.wantsMemory());
  // The first read is archived and ends the wish for a memory. The second one, with other bytes,
  // must succeed without replacing the archive, so the values checked below still start from 40.
  ASSERT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf()));
  EXPECT_FALSE(k.keeper.wantsMemory());
  ASSERT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf(0x10)));

  ASSERT_EQ(k.disk.files.count(archivePath), 1u);
  DefaultsTable table;
  ASSERT_EQ(readDefaultsItems(k.disk.files[archivePath], table), 48);
  // A slot is a place in the table and not an address: slot 5 belongs to address 0003, so it holds
  // 40 + 03 = 43.
  EXPECT_EQ(table.slot(5), byteText(0x40 + 0x03));   // 0003
  EXPECT_EQ(table.slot(47), byteText(0x40 + 0x3C));  // 003C
  // The bench's host name stands right after the label, as in the record's heading.
  EXPECT_NE(k.disk.files[archivePath].find("' label SN4711\r\n' bench bench-3\r\n"),
            std::string::npos);
  EXPECT_EQ(k.disk.files.size(), 2u);  // the archive and its record line
  EXPECT_EQ(k.record().back(), "2026-12-22 10:15:02 archive written: " + archivePath);
}

TEST(RadioKeeper, UnwritableArchiveAsksAndLeavesOnN) {
  // A small n and a capital Y are both pressed, so the answer is taken in either case of letter.
  for (const char* key : {"n", "Y"}) {
    KeeperBench k;
    k.disk.refusal = "no space left on device";
    k.bench.session.menuSelection = 2;
    // The x is no answer. The question has to stay until the second key, and finished() shows that
    // both keys were taken.
    k.bench.keyboard.press("x").press(key);
    const bool goOn = k.keeper.memoryRead(k.bench.session, memoryOf());
    EXPECT_EQ(goOn, std::string(key) == "Y");
    // After N the memory is still wanted, so a later item can try the archive again. After Y the
    // keeper goes on without one and stops asking.
    EXPECT_EQ(k.keeper.wantsMemory(), !goOn) << key;
    EXPECT_TRUE(k.bench.keyboard.finished());
    // Row 24 has to be blank again after either answer, across all 80 columns.
    EXPECT_EQ(k.bench.screen.rowText(24), std::string(80, ' '));
  }
}

// Under --auto or --verify the question is asked once: N ends the run there, its item NOT DONE,
// and every later item leaves at once. By hand each item asks again.
TEST(RadioKeeper, AnArchiveDeclinedInARunByItselfEndsItAndIsNotAskedAgain) {
  for (const bool automatic : {true, false}) {
    KeeperBench k;
    k.disk.refusal = "no space left on device";
    Session& session = k.bench.session;
    session.automatic = automatic;
    session.menuSelection = 2;
    k.bench.keyboard.press("n");
    // By hand both calls ask, so two answers are needed. In an automatic run the second call must
    // return false without reading the keyboard.
    if (!automatic) k.bench.keyboard.press("n");
    EXPECT_FALSE(k.keeper.memoryRead(session, memoryOf())) << automatic;
    session.menuSelection = 3;
    EXPECT_FALSE(k.keeper.memoryRead(session, memoryOf())) << automatic;
    EXPECT_TRUE(k.bench.keyboard.finished()) << automatic;
    EXPECT_EQ(k.keeper.archiveDeclined(), automatic);
    EXPECT_EQ(session.automaticEnded, automatic);
  }
}

TEST(RadioKeeper, QuestionStandsOnRow24WithBrightLetters) {
  KeeperBench k;
  k.disk.refusal = "permission denied";
  ConsoleScreen seen;
  // The question is wiped from row 24 once it is answered, so it can't be checked after memoryRead
  // returns. This keyboard copies the screen at the moment a key is polled, then answers n to end
  // the question.
  struct Peek : Keyboard {
    Peek(ConsoleScreen& s, ConsoleScreen& c) : screen(s), copy(c) {}
    std::string pollKey() override {
      copy = screen;
      return "n";
    }
    void waitForKey() override {}
    ConsoleScreen& screen;
    ConsoleScreen& copy;
  } peek(k.bench.screen, seen);
  // The bench's session reads the scripted keyboard, so a second session is built around peek, on
  // the same screen and with the same colors.
  Session session(k.bench.screen, peek, k.bench.link, k.bench.policy);
  session.colors = k.bench.session.colors;
  k.keeper.memoryRead(session, memoryOf());
  EXPECT_EQ(seen.textAt(24, 1, static_cast<int>(archiveQuestion.size())).substr(0, 50),
            std::string(archiveQuestion.substr(0, 50)));
  // find counts from 0 and screen columns from 1. With the bracket at index p it stands in column
  // p + 1, and the letter after it in column p + 2.
  const int y = static_cast<int>(archiveQuestion.find('(')) + 2;
  EXPECT_EQ(seen.textAt(24, y, 1), "Y");
  EXPECT_EQ(seen.textAt(24, y + 9, 1), "N");
}

TEST(RadioKeeper, RecordsEveryWriteWithTheByteBeforeAndCountsThem) {
  KeeperBench k;
  ASSERT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf()));
  k.keeper.stored(2, {0x0A, "4C", true});   // held 4A: changed
  k.keeper.stored(2, {0x1A, "5A", true});   // held 5A: unchanged
  k.keeper.stored(2, {0x2A, "70", false});  // refused
  k.keeper.stored(2, {0x2A, "71", true});   // not known after the refusal
  // Restored writes carry no item number and are recorded under item 1, each on its own line
  // before the line that totals them.
  k.keeper.restored("INI2150Q.DAT", {{0x03, "43", true}, {0x0A, "40", false}});
  k.keeper.loadFailed(3);
  const std::string summary = k.keeper.finish(0);

  const std::vector<std::string> expected = {
      "rv2150qz 1.20 record of the run started 2026-12-22 10:15:02 on COM1 (/dev/ttyUSB0) label "
      "SN4711",
      "bench bench-3",
      "2026-12-22 10:15:02 archive written: " + archivePath,
      "2026-12-22 10:15:02 item 2 band 1 address 000A before 4A sent 4C accepted",
      "2026-12-22 10:15:02 item 2 band 2 address 001A before 5A sent 5A accepted",
      "2026-12-22 10:15:02 item 2 band 3 address 002A before 6A sent 70 refused",
      "2026-12-22 10:15:02 item 2 band 3 address 002A before ?? sent 71 accepted",
      "2026-12-22 10:15:02 item 1 band 1 address 0003 before 43 sent 43 accepted",
      "2026-12-22 10:15:02 item 1 band 1 address 000A before 4C sent 40 refused",
      "2026-12-22 10:15:02 restore from INI2150Q.DAT: 2 writes 1 refused",
      "2026-12-22 10:15:02 item 3 load failed: no answer from the radio",
      "2026-12-22 10:15:02 end of the run: exit status 0",
  };
  EXPECT_EQ(k.record(), expected);
  // Changed are 000A, left at 4C because the later 40 was refused, and 002A, accepted over an
  // unknown value. Unchanged are 001A and 0003; refused are the 70 and the 40.
  EXPECT_EQ(summary,
            "rv2150qz 1.20: 2 changed, 2 written unchanged, 2 refused by the radio\n"
            "archive: " +
                archivePath + "\nrecord:  " + recordPath + "\n");
}

// "Changed" is the memory values left other than found, one way for the exit line and for the
// history reading the record: an address written back to what it held, or written twice, counts
// once or not at all, however many writes it took.
TEST(RadioKeeper, ValuesChangedCountsEachAddressByWhatItHeldAndWhatItWasLeft) {
  struct Case {
    std::vector<MemoryWrite> writes;
    int changed;
  };
  const Case cases[] = {
      {{{0x0A, "4C", true}, {0x0A, "4D", true}, {0x0A, "4E", true}}, 1},  // a search's writes
      {{{0x0A, "4C", true}, {0x0A, "4A", true}}, 0},                      // back to what it held
      {{{0x0A, "4A", true}, {0x1A, "5B", true}}, 1},
      {{{0x0A, "4C", false}}, 0},  // refused: nothing changed as far as is known
      {{{0x0A, "4C", false}, {0x0A, "4A", true}}, 1},  // over a value no longer known
  };
  for (const Case& c : cases) {
    KeeperBench k;
    ASSERT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf()));
    // In the first case 000A goes from 4A through 4C and 4D to 4E, which is one value changed. In
    // the last, the refusal makes the held byte unknown, so even the 4A first read there counts as
    // a change.
    for (const MemoryWrite& write : c.writes) k.keeper.stored(2, write);
    EXPECT_EQ(k.keeper.valuesChanged(), c.changed);
    const std::string summary = k.keeper.finish(0);
    EXPECT_EQ(summary.rfind("rv2150qz 1.20: " + std::to_string(c.changed) + " changed,", 0), 0u)
        << summary;
    // The count read back from the record's text must agree with the keeper's own, since the
    // history has nothing but the file.
    EXPECT_EQ(valuesChangedIn(k.disk.files.at(recordPath)), c.changed);
  }
}

TEST(RadioKeeper, AWriteIsRecordedAsSentOnlyWhenTheRadioAnsweredIt) {
  KeeperBench k;
  ASSERT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf()));
  k.keeper.stored(2, {0x1A, "46", false, Delivery::notSent});
  k.keeper.stored(2, {0x1A, "47", false, Delivery::unanswered});
  k.keeper.stored(2, {0x1A, "48", true});  // not known after the unanswered write
  const std::string summary = k.keeper.finish(1);

  const std::vector<std::string> record = k.record();
  // Two heading lines, the archive line, three writes and the end of the run make seven.
  ASSERT_EQ(record.size(), 7u);
  EXPECT_EQ(record[3],
            "2026-12-22 10:15:02 item 2 band 2 address 001A before 5A not sent 46: it never left "
            "for the radio");
  EXPECT_EQ(record[4],
            "2026-12-22 10:15:02 item 2 band 2 address 001A before 5A written 47 "
            "unanswered");
  EXPECT_EQ(record[5], "2026-12-22 10:15:02 item 2 band 2 address 001A before ?? sent 48 accepted");
  // The write that was not sent appears in none of these counts, and the unanswered one has its
  // own, apart from the refusals.
  EXPECT_EQ(
      summary.substr(0, summary.find('\n')),
      "rv2150qz 1.20: 1 changed, 0 written unchanged, 0 refused by the radio, 1 not answered");
}

TEST(RadioKeeper, AHeadingLineThatFailsGoesInBeforeTheNextEvent) {
  KeeperBench k;
  k.disk.goodLines = 1;  // the first heading line; the bench line fails once
  k.disk.failingLines = 1;
  ASSERT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf()));
  // The archive is written, but its line waits behind the bench line that failed, so the record
  // keeps its order once lines can be written again.
  EXPECT_EQ(k.record().size(), 1u);
  k.keeper.loadFailed(3);
  const std::vector<std::string> record = k.record();
  ASSERT_EQ(record.size(), 4u);
  EXPECT_EQ(record[1], "bench bench-3");
  EXPECT_EQ(record[2], "2026-12-22 10:15:02 archive written: " + archivePath);
  EXPECT_EQ(record[3], "2026-12-22 10:15:02 item 3 load failed: no answer from the radio");
}

TEST(RadioKeeper, NoWriteNoSummaryAndNoFiles) {
  KeeperBench k(false);
  EXPECT_FALSE(k.keeper.wantsMemory());
  EXPECT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf()));
  // With no write made there is nothing to sum up, and no end line is recorded either, since that
  // would create a record file for a run that did nothing.
  EXPECT_EQ(k.keeper.finish(0), "");
  EXPECT_TRUE(k.disk.files.empty());
}

TEST(RadioKeeper, SummarySaysWhatWasTurnedOff) {
  KeeperBench k(false, false);
  ASSERT_TRUE(k.keeper.memoryRead(k.bench.session, memoryOf()));
  // Address 0005 holds 45 already, so this counts as written unchanged. The counting works from
  // the memory read and needs neither file.
  k.keeper.stored(4, {0x05, "45", true});
  EXPECT_EQ(k.keeper.finish(0),
            "rv2150qz 1.20: 0 changed, 1 written unchanged, 0 refused by the radio\n"
            "archive: none (turned off)\nrecord:  none (turned off)\n");
  EXPECT_TRUE(k.disk.files.empty());
}

}  // namespace
}  // namespace rv::test
