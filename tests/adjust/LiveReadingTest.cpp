#include "adjust/LiveReading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "BandScenario.h"
#include "adjust/BandAlignments.h"
#include "adjust/Squelch.h"
#include "instrument/ScriptedInstrument.h"
#include "instrument/TestSet.h"
#include "support/FollowingTestSet.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;

std::string rowTwenty(std::string_view text) {
  std::string row = std::string(9, ' ') + std::string(text);
  row.resize(40, ' ');
  return row;
}

// A band-stepped scenario with that test set on the bench.
class LiveReadingScenario : public BandScenario {
 protected:
  LiveReadingScenario() {
    std::string error;
    EXPECT_TRUE(table.parse(followingDrivers, error)) << error;
    instrument.respond = testSetFollowing(bench.radio);
  }

  void useTestSet() {
    session.instruments.monitor = &testSet;
    session.instruments.generator = &testSet;
    session.instruments.clock = &bench.clock;
  }
  // Presses `key` `after` the key before it.
  void pressLater(const std::string& key, Duration after) {
    at_ += after;
    bench.keyboard.press(key, at_);
  }
  // Row 20 at every key taken.
  std::vector<std::string> readings() const {
    std::vector<std::string> out;
    for (const auto& seen : keyboard.seen) out.push_back(seen.screen.textAt(20, 1, 40));
    return out;
  }

  ScriptedInstrument instrument{bench.clock};
  InstrumentDrivers table;
  TestSet testSet{instrument, bench.clock, table};
  Instant at_{0};
};

// The reading follows each key within a look of the screen: an ignored key a moment after each
// arrow shows what the technician sees then.
TEST_F(LiveReadingScenario, ABandShowsThePowerReadingAndItFollowsTheArrowKeys) {
  useTestSet();
  instrument.latency = 20ms;  // ENTER's readings take their time, as a real instrument's do
  pressLater(keys::right, 2s);
  pressLater("x", 300ms);
  pressLater(keys::right, 2s);
  pressLater("x", 300ms);
  pressLater(keys::enter, 2s);
  pressLater(keys::escape, 2s);
  pressLater(keys::escape, 2s);
  run(adjustTransmitPower, 2);
  // Band 1 holds 100 (0x64): 10.0 W, then 10.1 and 10.2 W after each Right; bands 2 and 3 hold
  // 96 and 90.
  EXPECT_THAT(readings(),
              ElementsAre(rowTwenty("TEST SET   10.00 W"), rowTwenty("TEST SET   10.10 W"),
                          rowTwenty("TEST SET   10.10 W"), rowTwenty("TEST SET   10.20 W"),
                          rowTwenty("TEST SET   10.20 W"), rowTwenty("TEST SET   9.60 W"),
                          rowTwenty("TEST SET   9.00 W")));
}

// An instrument that takes its time holds up no key: the key's live command goes out while the
// reading is on its way, and the reading shows once it is in.
TEST_F(LiveReadingScenario, AKeyIsNeverHeldUpByAMeasurementOnItsWay) {
  useTestSet();
  ASSERT_TRUE(testSet.identify().answered);  // as the program does before the run
  instrument.latency = 800ms;
  // Typed ahead while the band opens, so the Right waits as the first reading is asked for.
  pressLater(keys::right, 100ms);
  pressLater("x", 3s);  // by now the reading has come in
  pressLater(keys::escape, 100ms);
  pressLater(keys::escape, 1s);
  pressLater(keys::escape, 1s);
  run(adjustTransmitPower, 2);
  ASSERT_GE(keyboard.seen.size(), 2u);
  EXPECT_EQ(keyboard.seen[0].screen.textAt(20, 1, 40), std::string(40, ' '));
  EXPECT_EQ(keyboard.seen[1].screen.textAt(20, 1, 40), rowTwenty("TEST SET   10.00 W"));
  // The Right's live command (101, sent doubled) went out while the reading was on its way.
  EXPECT_THAT(bench.dataOf("51"), Contains("CA"));
}

// The tone deviation with one key script, on a bench with or without a test set: what the radio
// heard, and row 20 when the first band opened.
struct ToneRun {
  std::vector<std::string> traffic;
  std::string firstReading;
};

ToneRun runToneDeviation(bool withTestSet) {
  SessionBench bench;
  ScriptedInstrument instrument{bench.clock};
  instrument.respond = testSetFollowing(bench.radio);
  InstrumentDrivers table;
  std::string error;
  EXPECT_TRUE(table.parse(followingDrivers, error)) << error;
  TestSet testSet{instrument, bench.clock, table};
  if (withTestSet) {
    bench.session.instruments.monitor = &testSet;
    bench.session.instruments.clock = &bench.clock;
  }
  setColors(bench.screen, bench.session.colors.normal());
  bench.screen.clearScreen();
  Instant at{0};
  for (const std::string& key :
       {keys::right, keys::left, keys::left, keys::enter, keys::enter, keys::enter, keys::enter}) {
    at += 1s;
    bench.keyboard.press(key, at);
  }
  bench.session.menuSelection = 6;
  adjustToneDeviation(bench.session);
  EXPECT_TRUE(bench.keyboard.finished());
  return {bench.traffic(), bench.keyboard.seen.front().screen.textAt(20, 1, 40)};
}

TEST(LiveReading, TheRadioHearsExactlyWhatItHearsWithoutATestSet) {
  const ToneRun without = runToneDeviation(false);
  const ToneRun with = runToneDeviation(true);
  EXPECT_EQ(with.traffic, without.traffic);
  EXPECT_EQ(without.firstReading, std::string(40, ' '));
  EXPECT_EQ(with.firstReading, rowTwenty("TEST SET   0.30 kHz"));
}

TEST_F(LiveReadingScenario, ASilentTestSetIsToldAndTheBandStillStoresByHand) {
  useTestSet();
  instrument.silent = true;
  pressLater(keys::right, 3s);  // after the reply's two seconds
  pressLater(keys::enter, 1s);
  pressLater(keys::escape, 1s);
  pressLater(keys::escape, 1s);
  run(adjustTransmitPower, 2);
  EXPECT_THAT(readings(), Contains(rowTwenty("TEST SET NOT ANSWERING")));
  EXPECT_EQ(readings().front(), rowTwenty("TEST SET NOT ANSWERING"));
  EXPECT_THAT(writes(), ElementsAre("000A65", "001A60", "002A5A"));
}

TEST_F(LiveReadingScenario, NoReadingIsShownAsSuchAndNeverAsANumber) {
  useTestSet();
  instrument.respond = [](const std::string& command) -> std::string {
    return command == "*IDN?" ? "Bench,SM-1,0001,1.0" : "9.91E37";
  };
  press({keys::escape, keys::escape, keys::escape});
  run(adjustTransmitPower, 2);
  EXPECT_THAT(readings(),
              ElementsAre(rowTwenty("TEST SET   no reading"), rowTwenty("TEST SET   no reading"),
                          rowTwenty("TEST SET   no reading")));
}

TEST_F(LiveReadingScenario, TheSquelchMeterFeedsTheChannelAndSwitchesTheGeneratorOff) {
  useTestSet();
  session.instruments.squelchLevelDbm = -112.5;
  bench.radio.setSignalLevel(0x40);
  press({"x", keys::enter});
  run(adjustSquelch, 8);
  EXPECT_THAT(instrument.sent, ElementsAre("*IDN?", "RFG:FREQ 465025000", "AFG1:OUTP OFF",
                                           "RFG:AMPL -112.5", "RFG:OUTP ON", "RFG:OUTP OFF"));
  EXPECT_THAT(writes(), ElementsAre("000F40"));
}

TEST(ReadingText, EveryTextWipesOutTheOneBefore) {
  EXPECT_EQ(readingText(Reading::of(24.62), Quantity::power), "TEST SET   24.62 W    ");
  EXPECT_EQ(readingText(Reading::of(1.48), Quantity::deviation), "TEST SET   1.48 kHz   ");
  EXPECT_EQ(readingText(Reading::none(), Quantity::power), "TEST SET   no reading ");
  EXPECT_EQ(readingText(Reading::failed(), Quantity::deviation), "TEST SET NOT ANSWERING");
}

}  // namespace
}  // namespace rv::test
