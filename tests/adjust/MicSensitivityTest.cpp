/*
 * Runs the microphone sensitivity procedure against a simulated radio and checks the requests it
 * sends, the screen at the keys it takes and the bytes left in memory. A test stores bytes,
 * scripts the keys and then runs the procedure, which makes a narrow pass and then a wide one. The
 * narrow value goes to three addresses, while the wide value is kept at 0x33 as an offset from it:
 * the low bits give the size and 0x80 means minus.
 */
#include "adjust/MicSensitivity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WatchedSession.h"
#include "adjust/ProcedureMemory.h"
#include "ui/Keyboard.h"

namespace rv {
namespace {

using test::WatchedSession;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr int micItem = 3;

// The ten requests of the transmit set-up as they go out in these tests: `modeWithBits` is what
// the first mode-byte write sends, and transmit mode "T" then always leaves BD.
std::vector<std::string> setUp(const std::string& mic, const std::string& setting4,
                               const std::string& pair, const std::string& power,
                               const std::string& modeWithBits) {
  // A request is a two-character command followed by its data, so "51" with power "80" goes out as
  // 5180. The mode byte at 0014 is read before both of its writes, which is why 220014 stands
  // twice.
  return {"3101",        "220014",           "210014" + modeWithBits,
          "31107" + mic, "31114" + setting4, "3112" + pair,
          "63009472",    "51" + power,       "220014",
          "210014BD"};
}

std::vector<std::string> appended(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MicSensitivity, EscInBothPassesStoresTheStartValues) {
  // The start value is the 7 at 0x13, and it replaces the 5 and the 11 as well. The offset is
  // written twice because the narrow pass stores it along with its own value and the wide pass
  // stores it again.
  WatchedSession bench(micItem);
  // Three differing narrow values; the wide one is 7 + 2 = 9.
  bench.store({{0x03, 5}, {0x13, 7}, {0x23, 11}, {0x33, 0x02}});
  bench.press({keys::escape, keys::escape});

  adjustMicSensitivity(bench.session);

  EXPECT_THAT(bench.bench.dataOf("11"),
              ElementsAre("000307", "001307", "002307", "003302", "003302"));
  EXPECT_EQ(bench.memoryAt(0x03), 7);
  EXPECT_EQ(bench.memoryAt(0x23), 7);
  EXPECT_EQ(bench.memoryAt(0x33), 0x02);
}

TEST(MicSensitivity, PassOpensOnItsStartValue) {
  struct Case {
    std::uint8_t stored13;
    std::uint8_t stored33;
    const char* sent;  // the "107" value of the first set-up
    const char* percent;
    std::int16_t barEnd;
    const char* narrowWrite;
  };
  // The wide value is worked out from the stored 42, not from the middle that replaces it: 0xA2 is
  // minus 0x22, or 34. A value of 8 out of 15 shows as 53%, and its bar ends at column 5 + 70 * 8
  // / 15 = 42.
  const Case cases[] = {
      {0x2A, 0xA2, "8", "53% ", 42, "08"},  // out of range: the middle; wide 42 - 34 = 8
      {0x0F, 0x00, "F", "100%", 75, "0F"},
      {0x00, 0x00, "0", "0%  ", 5, "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrowWrite);
    WatchedSession bench(micItem);
    bench.store({{0x13, c.stored13}, {0x33, c.stored33}});
    bench.press({keys::escape, keys::escape});

    adjustMicSensitivity(bench.session);

    ASSERT_EQ(bench.keys.seen.size(), 2u);
    const ConsoleScreen& narrow = bench.keys.seen[0].screen;
    EXPECT_EQ(narrow.textAt(18, 39, 4), c.percent);
    EXPECT_EQ(bench.keys.seen[0].barEnd, c.barEnd);
    EXPECT_EQ(narrow.textAt(9, 34, 19), "475.0250 MHz NARROW");
    EXPECT_EQ(bench.keys.seen[1].screen.textAt(9, 34, 19), "475.0250 MHz WIDE  ");
    // Index 0 is the 01 of request 3101, so the microphone value is in the second.
    EXPECT_EQ(bench.bench.dataOf("31")[1], std::string("107") + c.sent);
    const std::string narrowWrite = c.narrowWrite;
    // The wide value equals the narrow one in every case, so its offset is 00 in both passes.
    EXPECT_THAT(bench.bench.dataOf("11"), ElementsAre("0003" + narrowWrite, "0013" + narrowWrite,
                                                      "0023" + narrowWrite, "003300", "003300"));
  }
}

TEST(MicSensitivity, WideOffsetFollowsTheNewNarrowValue) {
  struct Case {
    int wideRights;
    const char* wideWrite;
  };
  // From wide 7, five Rights reach 12, which is +2 over the new narrow 10; three Rights reach 10,
  // an offset of 0.
  const Case cases[] = {{5, "003302"}, {3, "003300"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wideWrite);
    WatchedSession bench(micItem);
    bench.store({{0x13, 9}, {0x33, 0x82}});  // wide 9 - 2 = 7
    bench.press({keys::right, keys::enter});
    for (int i = 0; i < c.wideRights; ++i) bench.press({keys::right});
    bench.press({keys::enter});

    adjustMicSensitivity(bench.session);

    // Narrow 10: the unchanged wide 7 is rewritten as -3 so that it stays 7.
    EXPECT_THAT(bench.bench.dataOf("11"),
                ElementsAre("00030A", "00130A", "00230A", "003383", c.wideWrite));
    EXPECT_EQ(bench.memoryAt(0x13), 0x0A);
    EXPECT_EQ(bench.session.image.micSensitivity[4], 7 + c.wideRights);
  }
}

TEST(MicSensitivity, ArrowAtTheEndOfTheRangeSendsNothing) {
  struct Case {
    std::uint8_t stored;
    std::string key;
  };
  const Case cases[] = {{0x0F, keys::right}, {0x00, keys::left}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.stored});
    WatchedSession bench(micItem);
    bench.store({{0x13, c.stored}});
    bench.press({c.key, c.key, keys::enter, keys::escape});

    adjustMicSensitivity(bench.session);

    // Four block reads and the ten set-up requests, then straight to the writes.
    const std::vector<std::string> traffic = bench.bench.traffic();
    // Had an arrow sent something, index 14 would hold the start of a resend instead of the first
    // write.
    ASSERT_GT(traffic.size(), 14u);
    EXPECT_EQ(traffic[14].substr(0, 6), "110003");
    EXPECT_EQ(bench.keys.seen[2].screen.textAt(18, 39, 4), c.stored ? "100%" : "0%  ");
  }
}

TEST(MicSensitivity, EveryChangeResendsTheWholeSetUp) {
  WatchedSession bench(micItem);
  bench.store({{0x13, 5},
               {0x14, 3},
               {0x15, 0x10},
               {0x16, 0x05},
               {0x1A, 0x40},
               {0x33, 0x00},
               {0x34, 0x01},
               {0x35, 0x82},
               {0x36, 0x00}});
  // 0xA5 has bits 3 and 4 clear, and the set-up turns both on: 0xA5 + 0x08 + 0x10 = 0xBD. A change
  // adds bit 1 for 0xBF, and the end drops bit 4 for 0xAD.
  bench.bench.radio.modeByte0014() = 0xA5;
  bench.press({keys::right, keys::enter, keys::escape});

  adjustMicSensitivity(bench.session);

  std::vector<std::string> expected = {"140000", "140010", "140020", "140030"};
  expected = appended(expected, setUp("5", "3", "1005", "80", "BD"));
  const std::vector<std::string> change =
      appended({"5101", "220014", "210014BF"}, setUp("6", "3", "1005", "80", "BF"));
  ASSERT_EQ(change.size(), 13u);
  expected = appended(expected, change);
  // Wide 5 against the new narrow 6 is -1.
  expected = appended(expected, {"11000306", "11001306", "11002306", "11003381"});
  // The wide pass adds the offsets to the narrow bytes as first stored: 5 + 0, 3 + 1, 0x10 - 2 =
  // 0x0E and 5 + 0. Power 0x40 goes out doubled as 80.
  expected = appended(expected, setUp("5", "4", "0E05", "80", "BD"));
  expected = appended(expected, {"11003381", "220014", "210014AD"});
  EXPECT_THAT(bench.bench.traffic(), ElementsAreArray(expected));
  // Bit 3 set and bit 4 clear at the end, the other bits as they were (bit 1 is transmit mode).
  EXPECT_EQ(bench.bench.radio.modeByte0014(), 0xAD);
}

TEST(MicSensitivity, RefusedWriteIsReportedAndTheWidePassFollows) {
  WatchedSession bench(micItem);
  bench.store({{0x13, 9}, {0x33, 0x00}});
  bench.bench.radio.addFault({"11", "0013", RadioFault::nak, 1, ""});
  // The first Esc ends the narrow pass, ENTER answers the message and the last Esc ends the wide
  // pass. The refused write at 0013 does not hold back the ones to 0023 and 0033.
  bench.press({keys::escape, keys::enter, keys::escape});

  adjustMicSensitivity(bench.session);

  ASSERT_EQ(bench.keys.seen.size(), 3u);
  EXPECT_EQ(bench.keys.seen[1].screen.textAt(24, 1, valueNotStoredMessage.size()),
            valueNotStoredMessage);
  EXPECT_EQ(bench.keys.seen[2].screen.rowText(24), std::string(80, ' '));
  EXPECT_THAT(bench.bench.dataOf("11"),
              ElementsAre("000309", "001309", "002309", "003300", "003300"));
}

}  // namespace
}  // namespace rv
