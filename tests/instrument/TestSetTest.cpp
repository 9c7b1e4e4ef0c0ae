/*
 * Runs TestSet against a scripted instrument on a fake clock, so deadlines and retry pauses pass
 * without real waiting. Commands go from TestSet through the driver chosen by the identity to the
 * instrument, which records the lines sent and counts the connections. The tests tell apart an
 * instrument that has no reading, which still counts as answering, and one that fails, which is
 * then left alone for a while. They also cover readings asked for now and collected later.
 */
#include "instrument/TestSet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "instrument/ScriptedInstrument.h"

namespace rv {
namespace {

// rf_modulation_off and af_output_off are the same command here, so a recorded "AFG1:OUTP OFF" can
// come from either call.
constexpr std::string_view genericDrivers =
    "[generic]\nmeasure_power = MEAS:RFR:POW?\npower_unit = W\n"
    "measure_deviation = MEAS:AFR:FM?\ndeviation_unit = Hz\n"
    "rf_frequency = RFG:FREQ {Hz}\nrf_level = RFG:AMPL {dBm}\n"
    "rf_output_on = RFG:OUTP ON\nrf_output_off = RFG:OUTP OFF\nrf_modulation_off = AFG1:OUTP OFF\n"
    "af_frequency = AFG1:FREQ {Hz}\naf_level = AFG1:LEV {mV}\n"
    "af_output_on = AFG1:OUTP ON\naf_output_off = AFG1:OUTP OFF\nerror_queue = SYST:ERR?\n";

// The test set is built while drivers is still empty, and the constructor body fills it
// afterwards. This works because the driver is chosen only once the instrument has been
// identified. The clock and the instrument stand first since the test set is given both.
struct Bench {
  Bench() {
    std::string error;
    EXPECT_TRUE(drivers.parse(genericDrivers, error)) << error;
  }
  test::FakeClock clock;
  test::ScriptedInstrument instrument{clock};
  InstrumentDrivers drivers;
  TestSet testSet{instrument, clock, drivers};
};

TEST(TestSet, IdentifiesAndMeasuresInTheUnitsItNames) {
  Bench bench;
  const Identity identity = bench.testSet.identify();
  EXPECT_TRUE(identity.answered);
  EXPECT_EQ(identity.idn, "Bench,SM-1,0001,1.0");
  EXPECT_EQ(identity.driver, "generic");
  EXPECT_EQ(bench.testSet.measurePower(), Reading::of(24.62));
  EXPECT_EQ(bench.testSet.measureDeviation(), Reading::of(1.48));
  // 9.91E37 is a proper reply that says there is no value, so the reading is none() and the test
  // set goes on answering.
  bench.instrument.answers["MEAS:RFR:POW?"] = "9.91E37";
  EXPECT_EQ(bench.testSet.measurePower(), Reading::none());
  EXPECT_TRUE(bench.testSet.answering());
}

TEST(TestSet, SetsTheGeneratorsWithTheDriversCommandsAndNeverResets) {
  Bench bench;
  EXPECT_TRUE(bench.testSet.setRfFrequency(465.025e6));
  EXPECT_TRUE(bench.testSet.setRfLevel(-110));
  EXPECT_TRUE(bench.testSet.setRfModulationOff());
  EXPECT_TRUE(bench.testSet.setRfOutput(true));
  EXPECT_TRUE(bench.testSet.setAfFrequency(1000));
  EXPECT_TRUE(bench.testSet.setAfLevel(35.5));
  EXPECT_TRUE(bench.testSet.setAfOutput(false));
  EXPECT_TRUE(bench.testSet.setRfOutput(false));
  // The test does not call identify(), yet *IDN? leads the list: the first setter identifies the
  // instrument to find its driver, and the later ones do not ask again.
  const std::vector<std::string> expected{"*IDN?",         "RFG:FREQ 465025000", "RFG:AMPL -110",
                                          "AFG1:OUTP OFF", "RFG:OUTP ON",        "AFG1:FREQ 1000",
                                          "AFG1:LEV 35.5", "AFG1:OUTP OFF",      "RFG:OUTP OFF"};
  EXPECT_EQ(bench.instrument.sent, expected);
}

TEST(TestSet, ReadsTheErrorQueueUntilItIsEmpty) {
  Bench bench;
  bench.instrument.answers["SYST:ERR?"] = "-113,\"Undefined header\"";
  ASSERT_TRUE(bench.testSet.identify().answered);
  std::vector<std::string> entries = bench.testSet.readErrorQueue();
  // The scripted queue never empties: the reading stops at its bound.
  EXPECT_EQ(entries.size(), 20u);
  // The entry with code 0 ends the reading and is itself returned, so an empty queue gives one
  // entry and not none.
  bench.instrument.answers["SYST:ERR?"] = "0,\"No error\"";
  entries = bench.testSet.readErrorQueue();
  EXPECT_EQ(entries, std::vector<std::string>{"0,\"No error\""});
}

TEST(TestSet, TellsWhyAnInstrumentWasNotIdentified) {
  struct Case {
    bool refuses;
    bool silent;
    std::string_view idn;
    std::string_view reason;
  };
  const Case cases[] = {
      {true, false, "", "connection refused"},
      {false, true, "", "no answer within 2 s"},
      {false, false, "hello", "not SCPI"},
  };
  for (const Case& c : cases) {
    // A new bench for each case keeps the pause after one failure from holding back the next
    // attempt.
    Bench bench;
    bench.instrument.refuses = c.refuses;
    bench.instrument.silent = c.silent;
    // An empty idn leaves the usual answer in place; those two cases fail before a reply arrives.
    if (!c.idn.empty()) bench.instrument.answers["*IDN?"] = std::string(c.idn);
    const Identity identity = bench.testSet.identify();
    EXPECT_FALSE(identity.answered);
    EXPECT_EQ(identity.reason, c.reason);
    EXPECT_EQ(bench.testSet.measurePower(), Reading::failed());
  }
}

// A test set that stops answering costs one deadline, then nothing until the next try 5 s later.
TEST(TestSet, AfterAFailureTriesAgainAtMostEveryFiveSeconds) {
  Bench bench;
  ASSERT_EQ(bench.testSet.measurePower(), Reading::of(24.62));
  bench.instrument.silent = true;
  EXPECT_EQ(bench.testSet.measurePower(), Reading::failed());
  EXPECT_FALSE(bench.testSet.answering());
  const std::size_t sentAfterFailure = bench.instrument.sent.size();
  // Nine steps of 500 ms make 4.5 s, still inside the pause. The readings fail at once, without a
  // line sent or a new connection.
  for (int i = 0; i < 9; ++i) {
    bench.clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(bench.testSet.measureDeviation(), Reading::failed());
  }
  EXPECT_EQ(bench.instrument.sent.size(), sentAfterFailure);
  EXPECT_EQ(bench.instrument.connects, 1);
  // Still silent when tried again: the try waits only the short retry deadline.
  bench.clock.advance(std::chrono::milliseconds(500));
  // This step completes the 5 s, so the next measurement connects again. The instrument is still
  // silent, and the clock moves by exactly the retry deadline.
  const Instant retry = bench.clock.now();
  EXPECT_EQ(bench.testSet.measurePower(), Reading::failed());
  EXPECT_EQ(bench.clock.now() - retry, TestSet::retryTimeout);
  EXPECT_EQ(bench.instrument.connects, 2);
  // The pause runs anew from the second failure, so a full interval has to pass before the third
  // connection.
  bench.clock.advance(TestSet::reconnectInterval);
  bench.instrument.silent = false;
  EXPECT_EQ(bench.testSet.measurePower(), Reading::of(24.62));
  EXPECT_EQ(bench.instrument.connects, 3);
  EXPECT_TRUE(bench.testSet.answering());
}

TEST(TestSet, AnAskedReadingIsTakenOnceInAndNeverStandsInForAnotherReply) {
  Bench bench;
  ASSERT_TRUE(bench.testSet.identify().answered);
  // Set after identifying, so that only the measurements are delayed.
  bench.instrument.latency = std::chrono::milliseconds(300);
  ASSERT_TRUE(bench.testSet.ask(Quantity::power));
  EXPECT_EQ(bench.testSet.collect(), std::nullopt);  // on its way
  bench.clock.advance(std::chrono::milliseconds(300));
  EXPECT_EQ(bench.testSet.collect(), Reading::of(24.62));
  EXPECT_EQ(bench.testSet.collect(), std::nullopt);  // nothing asked

  // A query while a reply is on its way waits for that reply first and drops it.
  ASSERT_TRUE(bench.testSet.ask(Quantity::power));
  bench.instrument.answers["MEAS:AFR:FM?"] = "2500";
  // Were the earlier power reply taken for this one, 24.62 Hz would come out as 0.02462 instead of
  // 2.5.
  EXPECT_EQ(bench.testSet.measureDeviation(), Reading::of(2.5));

  // No reply within the reply time: not answering.
  bench.instrument.silent = true;
  ASSERT_TRUE(bench.testSet.ask(Quantity::deviation));
  // The limit is 2000 ms from the asking: one millisecond short of it collect() still has nothing
  // to tell, and at the limit it reports the failure.
  bench.clock.advance(std::chrono::milliseconds(1999));
  EXPECT_EQ(bench.testSet.collect(), std::nullopt);
  bench.clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(bench.testSet.collect(), Reading::failed());
  EXPECT_FALSE(bench.testSet.answering());
  EXPECT_FALSE(bench.testSet.ask(Quantity::power));  // until the next try
}

// Switching the output off is on the way out of a meter, just before the radio's own closing
// requests: it never waits for a connection to come back.
TEST(TestSet, SwitchingOffNeverWaitsForAReconnection) {
  Bench bench;
  ASSERT_TRUE(bench.testSet.setRfOutput(true));
  EXPECT_TRUE(bench.testSet.rfOutputOn());
  bench.instrument.silent = true;
  EXPECT_EQ(bench.testSet.measurePower(), Reading::failed());
  // The whole pause has passed, so a measurement would now try to connect. Switching off must not:
  // the clock stands still and the connection count stays at 1.
  bench.clock.advance(TestSet::reconnectInterval);
  const Instant before = bench.clock.now();
  EXPECT_FALSE(bench.testSet.setRfOutput(false));
  EXPECT_FALSE(bench.testSet.setAfOutput(false));
  EXPECT_EQ(bench.clock.now(), before);
  EXPECT_EQ(bench.instrument.connects, 1);
  EXPECT_TRUE(bench.testSet.rfOutputOn());  // as far as the program knows, still on
}

TEST(TestSet, AGarbledReplyCountsAsNotAnswering) {
  Bench bench;
  bench.instrument.answers["MEAS:AFR:FM?"] = "\x7f\x01junk";
  // The instrument did reply in time, but a reply that cannot be read is treated like silence.
  EXPECT_EQ(bench.testSet.measureDeviation(), Reading::failed());
  EXPECT_FALSE(bench.testSet.answering());
  // A failed reading must not lead to a reset, which would wipe the settings of the instrument.
  EXPECT_EQ(std::count(bench.instrument.sent.begin(), bench.instrument.sent.end(), "*RST"), 0);
}

}  // namespace
}  // namespace rv
