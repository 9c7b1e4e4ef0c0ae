#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "adjust/AutomaticRun.h"
#include "adjust/BandAlignments.h"
#include "adjust/BandBench.h"
#include "instrument/ScriptedInstrument.h"
#include "instrument/TestSet.h"
#include "support/FollowingTestSet.h"
#include "support/SessionBench.h"
#include "ui/ScreenKit.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class RecordingLog : public AlignmentLog {
 public:
  void bandOpened(const BandRecord& record) override { opened.push_back(record); }
  void bandClosed(const BandRecord& record) override { closed.push_back(record); }
  std::vector<BandRecord> opened;
  std::vector<BandRecord> closed;
};

// A band-stepped procedure on the simulated radio with a test set on the bench and targets.
class AutoKeyScenario : public ::testing::Test {
 protected:
  AutoKeyScenario() {
    std::string error;
    EXPECT_TRUE(table.parse(followingDrivers, error)) << error;
    instrument.respond = testSetFollowing(bench.radio);
    const TargetsRead read = parseTargets(
        "[transmit power]\nband 1 = 11.0 0.2 W\nband 2 = 11.0 0.2 W\n"
        "limit = 12.0 W\n[tone deviation]\nband 1 = 0.40 0.05 kHz\nband 2 = 0.90 0.05 kHz\n"
        "band 3 = 0.20 0.05 kHz\n");
    EXPECT_TRUE(read.targets) << read.problem;
    targets = *read.targets;
    session.targets = &targets;
    session.instruments.monitor = &testSet;
    session.instruments.generator = &testSet;
    session.instruments.clock = &bench.clock;
    session.log = &log;
    setColors(bench.screen, session.colors.normal());
    bench.screen.clearScreen();
  }

  void pressAt(const std::string& key, Duration at) { bench.keyboard.press(key, Instant{at}); }
  void run(void (*procedure)(Session&), int item) {
    session.menuSelection = session.runningItem = item;
    procedure(session);
    EXPECT_TRUE(bench.keyboard.finished()) << "keys left over";
  }
  // The requests of the band that starts with the n-th band set-up (1 for the first band).
  std::vector<std::string> band(int n) const {
    std::vector<std::string> piece;
    int seen = 0;
    for (const std::string& request : bench.traffic()) {
      if (request == "3101") ++seen;
      if (seen == n) piece.push_back(request);
    }
    return piece;
  }
  // Row 20 as the screen showed it when the n-th key was taken.
  std::string rowTwentyAtKey(std::size_t n) const {
    return bench.keyboard.seen.at(n).screen.textAt(20, 1, 80);
  }

  SessionBench bench;
  Session& session = bench.session;
  ScriptedInstrument instrument{bench.clock};
  InstrumentDrivers table;
  TestSet testSet{instrument, bench.clock, table};
  AlignmentTargets targets;
  RecordingLog log;
};

TEST_F(AutoKeyScenario, TheAKeyFindsThePowerThroughTheArrowKeysRequestsAndEnterStoresIt) {
  bench.radio.memory()[0x0A] = 100;  // 10.0 W
  pressAt("a", 1s);
  pressAt(keys::enter, 60s);
  pressAt(keys::escape, 70s);
  pressAt(keys::escape, 80s);
  run(adjustTransmitPower, 2);
  EXPECT_EQ(bench.radio.memory()[0x0A], 110);  // 11.0 W
  // Between the band set-up and the store the radio heard only the live power, as from the
  // arrow keys, and never above the limit of 12.0 W.
  const std::vector<std::string> first = band(1);
  const auto live = std::find(first.begin(), first.end(), "31760");  // none: power has no prep
  EXPECT_EQ(live, first.end());
  std::vector<std::string> afterSetUp(first.begin() + 10, first.end() - 1);
  EXPECT_THAT(afterSetUp, Each(StartsWith("51")));
  for (const std::string& request : afterSetUp) {
    EXPECT_LE(std::stoi(request.substr(2), nullptr, 16) / 2, 120) << request;
  }
  EXPECT_EQ(first.back(), "11000A6E");
  EXPECT_NE(rowTwentyAtKey(1).find("TEST SET   11.00 W"), std::string::npos) << rowTwentyAtKey(1);
  EXPECT_NE(rowTwentyAtKey(1).find("INSIDE TOLERANCE"), std::string::npos);

  ASSERT_EQ(log.closed.size(), 3u);
  const BandRecord& row = log.closed[0];
  EXPECT_EQ(row.band, "band 1 455.0250 NARROW");
  EXPECT_EQ(row.end, BandRecord::End::stored);
  EXPECT_TRUE(row.automatic);
  EXPECT_EQ(row.startValue, 100);
  EXPECT_EQ(row.finalValue, 110);
  EXPECT_LE(row.tried.size(), 12u);
  EXPECT_THAT(row.before, ElementsAre(10.0, 10.0, 10.0));
  EXPECT_THAT(row.after, ElementsAre(11.0, 11.0, 11.0));
  // The bands left with ESC by hand are recorded as kept, at their start value.
  EXPECT_EQ(log.closed[1].end, BandRecord::End::kept);
  EXPECT_FALSE(log.closed[1].automatic);
  EXPECT_EQ(log.closed[1].finalValue, log.closed[1].startValue);
}

// A band with a target says on row 18 that A searches; one without says nothing. By hand,
// ENTER reads the value stored as the search does (as found and as left both filled), and a key
// during that wait cuts it short: the wait watches the keys, and through them the signals.
TEST_F(AutoKeyScenario, ByHandEnterReadsAsLeftWatchingTheKeysAndTheHintShowsWithATarget) {
  bench.radio.memory()[0x0A] = 100;
  instrument.latency = 20ms;
  pressAt(keys::right, 1s);
  pressAt(keys::enter, 2s);
  pressAt(keys::right, 3s);
  pressAt(keys::enter, 4s);
  pressAt("x", 4s);  // at once after ENTER, in its wait
  pressAt(keys::escape, 6s);
  run(adjustTransmitPower, 2);
  ASSERT_GE(bench.keyboard.seen.size(), 2u);
  EXPECT_EQ(bench.keyboard.seen[0].screen.textAt(18, 50, 17), "Press A to search");
  ASSERT_EQ(log.closed.size(), 3u);
  EXPECT_EQ(log.closed[0].end, BandRecord::End::stored);
  EXPECT_FALSE(log.closed[0].before.empty());
  EXPECT_THAT(log.closed[0].after, ElementsAre(10.1, 10.1, 10.1));
  EXPECT_TRUE(log.closed[1].after.empty());             // the key came first
  EXPECT_EQ(log.closed[2].end, BandRecord::End::kept);  // ESC: as left is as found
  EXPECT_EQ(log.closed[2].after, log.closed[2].before);
  // Band 3 has no target: no hint.
  EXPECT_EQ(bench.keyboard.seen.back().screen.textAt(18, 50, 17), std::string(17, ' '));
}

TEST_F(AutoKeyScenario, ABandOutOfReachEndsOnTheClosestValueAndSaysSo) {
  // Band 2 of the tone deviation aims at 0.90 kHz, above the 0.60 kHz of the top step 6.
  pressAt(keys::escape, 1s);
  pressAt("A", 2s);
  pressAt(keys::enter, 60s);
  pressAt(keys::escape, 70s);
  pressAt(keys::escape, 80s);
  run(adjustToneDeviation, 6);
  EXPECT_EQ(bench.radio.memory()[0x19], 6);
  EXPECT_NE(rowTwentyAtKey(2).find("OUT OF TOLERANCE"), std::string::npos) << rowTwentyAtKey(2);
  ASSERT_GE(log.closed.size(), 2u);
  EXPECT_EQ(log.closed[1].finalValue, 6);
  EXPECT_TRUE(log.closed[1].automatic);
}

TEST_F(AutoKeyScenario, AnyKeyStopsTheSearchOnTheValueThenSetAndTheArrowsGoOnFromThere) {
  bench.radio.memory()[0x0A] = 40;  // 4.0 W: the search has far to go
  pressAt("a", 1s);
  pressAt(" ", 1s + 400ms);  // during the settle time of the second value
  pressAt(keys::right, 30s);
  pressAt(keys::enter, 40s);
  pressAt(keys::escape, 70s);
  pressAt(keys::escape, 80s);
  run(adjustTransmitPower, 2);
  // The start value was measured, the second value set; the stop left it, Right added one.
  const std::vector<std::string> first = band(1);
  std::vector<std::string> live(first.begin() + 10, first.end() - 1);
  ASSERT_EQ(live.size(), 2u);
  const int stoppedOn = std::stoi(live[0].substr(2), nullptr, 16) / 2;
  EXPECT_NE(stoppedOn, 40);
  EXPECT_EQ(bench.radio.memory()[0x0A], stoppedOn + 1);
  EXPECT_FALSE(log.closed.at(0).automatic);
}

// Under --auto a key other than ESC takes the band over: its keys' lines and the A key's hint come
// back, and ENTER stores the band by hand; the run goes on with the next band by itself.
TEST_F(AutoKeyScenario, AKeyThatTakesABandOverFromAutoBringsBackItsKeyLines) {
  session.automatic = true;
  bench.radio.memory()[0x0A] = 40;  // 4.0 W: the search has far to go
  pressAt(" ", 1400ms);
  pressAt(keys::enter, 40s);
  run(adjustTransmitPower, 2);
  ASSERT_EQ(bench.keyboard.seen.size(), 2u);
  const ConsoleScreen& seen = bench.keyboard.seen[1].screen;
  EXPECT_EQ(seen.textAt(21, 10, 30), "Press \x1B or \x1A key to decrease o");
  EXPECT_EQ(seen.textAt(22, 10, 11), "Press ENTER");
  EXPECT_EQ(seen.textAt(18, BandBench::hintColumn, 17), "Press A to search");
  ASSERT_EQ(log.closed.size(), 3u);
  EXPECT_FALSE(log.closed[0].automatic);
  EXPECT_TRUE(log.closed[1].automatic);
  EXPECT_FALSE(session.automaticEnded);
}

TEST_F(AutoKeyScenario, ATestSetThatStopsAnsweringPutsTheStartBackUnkeysAndLeavesTheKeys) {
  bench.radio.memory()[0x0A] = 60;
  int answers = 0;
  instrument.respond = [&, follow = testSetFollowing(bench.radio)](const std::string& command) {
    return ++answers > 6 ? std::string() : follow(command);
  };
  pressAt("a", 1s);
  pressAt(keys::escape, 60s);
  pressAt(keys::escape, 70s);
  pressAt(keys::escape, 80s);
  run(adjustTransmitPower, 2);
  const std::vector<std::string> first = band(1);
  ASSERT_GE(first.size(), 13u);
  // The start value back, then the transmitter off, then the start value stored.
  EXPECT_EQ(first[first.size() - 3], "5178");
  EXPECT_EQ(first[first.size() - 2], "5101");
  EXPECT_EQ(first.back(), "11000A3C");
  EXPECT_NE(rowTwentyAtKey(1).find("TEST SET NOT ANSWERING"), std::string::npos)
      << rowTwentyAtKey(1);
  EXPECT_EQ(log.closed.at(0).end, BandRecord::End::aborted);
}

TEST_F(AutoKeyScenario, AutoStoresWhatEndsInsideKeepsTheRestAndEscEndsTheRunTheSafeWay) {
  session.automatic = true;
  bench.radio.memory()[0x0A] = 100;
  bench.radio.memory()[0x1A] = 90;
  bench.radio.memory()[0x2A] = 80;
  session.menuSelection = session.runningItem = 2;
  adjustTransmitPower(session);
  // Bands 1 and 2 end inside and are stored; band 3 has no target: not done, its start kept.
  EXPECT_EQ(bench.radio.memory()[0x0A], 110);
  EXPECT_EQ(bench.radio.memory()[0x1A], 110);
  EXPECT_EQ(bench.radio.memory()[0x2A], 80);
  ASSERT_EQ(log.closed.size(), 3u);
  EXPECT_EQ(log.closed[2].end, BandRecord::End::notDone);
  EXPECT_EQ(log.closed[2].note, "NO TARGET FOR THIS BAND");
  EXPECT_FALSE(session.automaticEnded);

  // ESC during band 1 of the tone deviation: its start value is stored, no other band opens, and
  // the run is over.
  bench.radio.clearRequests();
  log.closed.clear();
  bench.keyboard.press(keys::escape, bench.clock.now() + 500ms);
  session.menuSelection = session.runningItem = 6;
  adjustToneDeviation(session);
  EXPECT_TRUE(session.automaticEnded);
  EXPECT_EQ(band(2).size(), 0u);
  ASSERT_EQ(log.closed.size(), 1u);
  EXPECT_EQ(log.closed[0].end, BandRecord::End::aborted);
  EXPECT_EQ(bench.dataOf("11"), (std::vector<std::string>{"000903"}));
  EXPECT_TRUE(bench.keyboard.finished());
  // What the screen showed at ESC: what the run is doing and only the key that applies.
  const ConsoleScreen& seen = bench.keyboard.seen.back().screen;
  EXPECT_EQ(seen.textAt(18, BandBench::hintColumn, 17), std::string(17, ' '));
  EXPECT_EQ(seen.textAt(21, 10, 23), "SEARCHING band 14 of 20");
  EXPECT_EQ(seen.rowText(22), std::string(80, ' '));
  EXPECT_EQ(seen.textAt(23, 10, 34), "Press ESC to end the automatic run");
}

TEST_F(AutoKeyScenario, AnItemWhoseAudioTheBenchCannotGiveIsNotDone) {
  testSet.identify();
  EXPECT_EQ(automaticObstacle(session, 3), "no audio generator");
  EXPECT_EQ(automaticObstacle(session, 4), "no audio generator");
  EXPECT_EQ(automaticObstacle(session, 2), "");
  EXPECT_EQ(automaticObstacle(session, 8), "");
  recordNotDone(session, 3, "no audio generator");
  ASSERT_EQ(log.closed.size(), 2u);
  EXPECT_EQ(log.closed[0].band, "narrow 475.0250 NARROW");
  EXPECT_EQ(log.closed[1].band, "wide 475.0250 WIDE");
  EXPECT_EQ(log.closed[1].end, BandRecord::End::notDone);
}

}  // namespace
}  // namespace rv::test
