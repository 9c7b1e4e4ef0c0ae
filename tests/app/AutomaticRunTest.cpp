#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppBench.h"
#include "adjust/AlignmentLog.h"
#include "adjust/AutomaticRun.h"
#include "app/MainMenu.h"
#include "instrument/ScriptedInstrument.h"
#include "instrument/TestSet.h"
#include "link/RadioCommands.h"
#include "ui/Keyboard.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;

// A monitor with an RF generator and no audio generator.
constexpr std::string_view drivers =
    "[generic]\nmeasure_power = MEAS:RFR:POW?\nmeasure_deviation = MEAS:AFR:FM?\n"
    "rf_frequency = RFG:FREQ {Hz}\nrf_level = RFG:AMPL {dBm}\nrf_output_on = RFG:OUTP ON\n"
    "rf_output_off = RFG:OUTP OFF\nrf_modulation_off = AFG1:OUTP OFF\n";

class RecordingLog : public AlignmentLog {
 public:
  void bandOpened(const BandRecord&) override {}
  void bandClosed(const BandRecord& record) override { closed.push_back(record); }
  std::vector<BandRecord> closed;
};

// --auto from the menu on the simulated radio: a tenth of a watt per power step.
struct AutomaticBench : AppBench {
  AutomaticBench() {
    session.colors = colorSchemeFor('C');
    session.menuSelection = 1;
    port.fill(std::make_unique<SimulatedPort>(radio, clock));
    std::string error;
    EXPECT_TRUE(table.parse(drivers, error)) << error;
    instrument.respond = [this](const std::string& command) -> std::string {
      if (command == "*IDN?") return "Bench,SM-1,0001,1.0";
      if (!radio.transmitterKeyed()) return "9.91E37";
      if (command == "MEAS:RFR:POW?") return std::to_string(radio.live().powerLevel / 10.0);
      return std::to_string(radio.live().deviationStep * 100) + " Hz";
    };
    testSet.identify();
    const TargetsRead read = parseTargets(
        "[transmit power]\nband 1 = 11.0 0.2 W\nband 2 = 11.0 0.2 W\nband 3 = 11.0 0.2 W\n"
        "[mic sensitivity]\nnarrow = 1.5 0.1 kHz\naudio = 1000 Hz 10 mV\n");
    EXPECT_TRUE(read.targets) << read.problem;
    targets = *read.targets;
    session.targets = &targets;
    session.instruments.monitor = session.instruments.generator = &testSet;
    session.instruments.clock = &clock;
    session.log = &log;
    session.automatic = true;
    radio.setSignalLevel(0x5A);
  }

  ScriptedInstrument instrument{clock};
  InstrumentDrivers table;
  TestSet testSet{instrument, clock, table};
  AlignmentTargets targets;
  RecordingLog log;
};

TEST(AutomaticRun, ItemsTwoToEightRunInOrderAndWhatTheBenchCannotServeIsNotDone) {
  AutomaticBench b;
  b.keyboard.press(keys::escape, Instant{std::chrono::hours(1)});  // on the menu, long after
  MainMenu(b.session, b.files).run();
  std::vector<std::pair<int, BandRecord::End>> rows;
  for (const BandRecord& record : b.log.closed) rows.emplace_back(record.item, record.end);
  using End = BandRecord::End;
  const std::vector<std::pair<int, End>> expected = {
      {2, End::stored},  {2, End::stored},  {2, End::stored},  {3, End::notDone}, {3, End::notDone},
      {4, End::notDone}, {4, End::notDone}, {4, End::notDone}, {4, End::notDone}, {5, End::notDone},
      {5, End::notDone}, {5, End::notDone}, {5, End::notDone}, {6, End::notDone}, {6, End::notDone},
      {6, End::notDone}, {6, End::notDone}, {7, End::notDone}, {7, End::notDone}, {8, End::stored}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(b.log.closed[3].note, "no audio generator");
  EXPECT_EQ(b.log.closed[9].note, "NO TARGET FOR THIS BAND");
  // Every power stored at 11.0 W, the squelch level the radio read stored at 000F.
  for (int address : {0x0A, 0x1A, 0x2A}) EXPECT_EQ(b.radio.memory()[address], 110) << address;
  EXPECT_EQ(b.radio.memory()[0x0F], 0x5A);
  // The items that were skipped never ran: nothing was written to the microphone's or the TX
  // limiting's addresses, while the items without targets wrote their start values back.
  std::vector<std::string> addresses;
  for (const HeardRequest& r : b.radio.requests()) {
    if (r.command == "11") addresses.push_back(r.data.substr(0, 4));
  }
  for (const char* skipped : {"0003", "0013", "0023", "0033", "0005", "0015", "0025", "0035"}) {
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), skipped), 0) << skipped;
  }
  EXPECT_EQ(std::count(addresses.begin(), addresses.end(), "0006"), 1);
  EXPECT_FALSE(b.session.automatic);
  EXPECT_TRUE(b.keyboard.finished());
}

// --verify: items 2 to 7 measured where the radio stands, nothing written, the squelch left out,
// and each band's readings kept as found and as left. ESC in a band's readings ends the check
// there, the safe way.
TEST(AutomaticRun, AVerifyRunMeasuresEveryBandAsItStandsAndChangesNothing) {
  for (const bool esc : {false, true}) {
    AutomaticBench b;
    b.session.verify = true;
    const auto before = b.radio.memory();
    if (esc) b.keyboard.press(keys::escape, Instant{1500ms});  // in band 2's readings
    b.keyboard.press(keys::escape, Instant{std::chrono::hours(1)});
    MainMenu(b.session, b.files).run();
    EXPECT_EQ(b.radio.memory(), before) << esc;
    EXPECT_FALSE(b.radio.transmitterKeyed()) << esc;
    EXPECT_FALSE(b.session.verify) << esc;
    EXPECT_TRUE(b.keyboard.finished()) << esc;
    std::vector<std::string> powers;
    for (const HeardRequest& r : b.radio.requests()) {
      EXPECT_NE(r.command, "11") << r.data;
      if (r.command == "51") powers.push_back(r.data);
    }
    // Every power the radio was told is a stored one (100, 96, 90, sent doubled), or off.
    const std::string off(CommandData::powerOff);
    for (const std::string& p : powers) EXPECT_THAT(p, ::testing::AnyOf("C8", "C0", "B4", off));
    if (esc) {
      ASSERT_FALSE(b.log.closed.empty());
      EXPECT_EQ(b.log.closed.back().end, BandRecord::End::aborted);
      EXPECT_LE(b.log.closed.size(), 3u);
      continue;
    }
    ASSERT_EQ(b.log.closed.size(), 19u);  // items 2 to 7: no squelch row
    for (int band = 0; band < 3; ++band) {
      const BandRecord& row = b.log.closed[static_cast<std::size_t>(band)];
      EXPECT_EQ(row.end, BandRecord::End::kept);
      EXPECT_EQ(row.finalValue, row.startValue);
      ASSERT_GE(row.before.size(), 2u);
      EXPECT_EQ(row.after, row.before);
      EXPECT_DOUBLE_EQ(row.before.front(), row.startValue / 10.0);
    }
  }
}

// The band screens count the bands of the whole pass through the items: 20 for --auto, 19 for
// --verify (no squelch meter), and say nothing of it by hand or once the run was ended.
TEST(AutomaticRun, TheBandScreensCountTheBandsOfTheWholeRun) {
  struct Case {
    bool automatic;
    bool verify;
    bool ended;
    int item;
    std::int16_t step;
    const char* line;
  } cases[] = {
      {true, false, false, 2, 1, "SEARCHING band 1 of 20"},
      {true, false, false, 3, 2, "SEARCHING band 5 of 20"},
      {true, false, false, 4, 3, "SEARCHING band 8 of 20"},
      {true, false, false, 7, 2, "SEARCHING band 19 of 20"},
      {true, false, false, 8, 5, "SEARCHING band 20 of 20"},  // the squelch meter's step
      {true, true, false, 2, 3, "CHECKING band 3 of 19"},
      {true, true, false, 7, 2, "CHECKING band 19 of 19"},
      {true, false, true, 2, 1, ""},
      {false, false, false, 2, 1, ""},
  };
  for (const Case& c : cases) {
    AutomaticBench b;
    b.session.automatic = c.automatic;
    b.session.verify = c.verify;
    b.session.automaticEnded = c.ended;
    b.session.runningItem = c.item;
    b.session.adjustment.adjustmentStep = c.step;
    EXPECT_EQ(automaticProgress(b.session), c.line) << c.item << " " << c.step;
  }
}

// At the end of --auto the closing screen tells the counts, the report and the transmitter, and
// any key leaves.
TEST(AutomaticRun, TheClosingScreenTellsHowTheRunEnded) {
  AutomaticBench b;
  b.session.finishRun = [] { return RunTally{17, 1, 2, 0, "SN4711_20270103-101502.txt"}; };
  b.keyboard.press("x", Instant{std::chrono::hours(1)});
  MainMenu(b.session, b.files).run();
  const auto shows = [&b](int row, const std::string& text) {
    return b.screen.rowText(row).find(text) != std::string::npos;
  };
  EXPECT_TRUE(shows(8, "END OF THE AUTOMATIC RUN"));
  EXPECT_TRUE(shows(11, "PASS      17"));
  EXPECT_TRUE(shows(12, "FAIL      1"));
  EXPECT_TRUE(shows(13, "NOT DONE  2"));
  EXPECT_TRUE(shows(14, "ABORTED   0"));
  EXPECT_TRUE(shows(16, "Report: SN4711_20270103-101502.txt"));
  EXPECT_TRUE(shows(18, "The transmitter is off."));
  EXPECT_TRUE(shows(23, "PRESS ANY KEY TO LEAVE THE PROGRAM"));
  EXPECT_FALSE(b.radio.transmitterKeyed());
  EXPECT_TRUE(b.keyboard.finished());
}

}  // namespace
}  // namespace rv::test
