/*
 * Starts BenchInstruments against a simulated test set on a local TCP port and checks what the
 * session gets from it. When start() succeeds, the report names the instrument found and
 * instruments() hands out the monitor, the generator and the clock; when it fails, the problem
 * text must match word for word. The fixture keeps its server running as long as the test holds
 * it, and tests reach it through uri().
 */
#include "setup/BenchInstruments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/PtyPair.h"
#include "platform/instrument/ScpiServer.h"
#include "platform/serial/SteadyClock.h"
#include "sim/SimulatedTestSet.h"
#include "support/TempDir.h"

namespace rv {
namespace {

// The trainer's simulated test set on 127.0.0.1, answering from its own thread.
struct LocalTestSet {
  LocalTestSet() {
    std::string problem;
    // Port 0 leaves the choice of a free port to the system, so uri() has to ask the server which
    // one it got.
    EXPECT_TRUE(server.start(
        0, [this](std::string_view line) { return testSet.answer(line); }, problem))
        << problem;
  }
  std::string uri() const { return "tcp://127.0.0.1:" + std::to_string(server.port()); }
  // Declared before the server and so destroyed after it, because the server's handler calls into
  // it.
  SimulatedTestSet testSet;
  ScpiServer server;
};

TEST(BenchInstruments, IdentifiesTheMonitorAndUsesItAsTheGenerator) {
  SteadyClock clock;
  LocalTestSet local;
  BenchInstruments bench(clock);
  std::string problem;
  std::string report;
  ASSERT_TRUE(bench.start({local.uri(), "", "", false}, "", problem, report)) << problem;
  EXPECT_EQ(report,
            local.uri() + ": " + std::string(SimulatedTestSet::identity) + " (driver generic)\n");
  const Instruments instruments = bench.instruments();
  ASSERT_NE(instruments.monitor, nullptr);
  EXPECT_EQ(instruments.generator, instruments.monitor);
  EXPECT_NE(instruments.clock, nullptr);
  EXPECT_EQ(instruments.monitor->measurePower(), Reading::none());  // the transmitter is off
}

TEST(BenchInstruments, NoInstrumentNamedLeavesTheSessionWithout) {
  SteadyClock clock;
  BenchInstruments bench(clock);
  std::string problem;
  std::string report;
  ASSERT_TRUE(bench.start({}, "", problem, report)) << problem;
  EXPECT_EQ(report, "");
  const Instruments instruments = bench.instruments();
  EXPECT_EQ(instruments.monitor, nullptr);
  EXPECT_EQ(instruments.generator, nullptr);
  // The clock stays null too, although bench was built with one.
  EXPECT_EQ(instruments.clock, nullptr);
}

TEST(BenchInstruments, TellsWhyAnInstrumentCannotBeUsed) {
  SteadyClock clock;
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  test::TempDir dir;
  const std::string badDrivers = (dir.path / "drivers.ini").string();
  std::ofstream(badDrivers) << "[generic]\nmeasure_power = MEAS:RFR:POW?\nzap = 1\n";
  LocalTestSet silent;
  silent.testSet.setSilent(true);
  struct Case {
    InstrumentOptions options;
    std::string radioPort;
    std::string problem;
  };
  // The last row pairs a silent test set with a broken drivers file and expects the drivers
  // problem, so the file's fault has to be reported ahead of the missing answer.
  const Case cases[] = {
      {{"serial://" + pty.slavePath(), "", "", false},
       pty.slavePath(),
       "serial://" + pty.slavePath() + ": " + pty.slavePath() + " is the radio's port"},
      {{"tcp://127.0.0.1:1", "", "", false}, "", "test set tcp://127.0.0.1:1: Connection refused"},
      {{silent.uri(), "", "", false}, "", "test set " + silent.uri() + ": no answer within 2 s"},
      {{silent.uri(), "", badDrivers, false},
       "",
       "the drivers file " + badDrivers + ", line 3: unknown key \"zap\" in [generic]"},
  };
  for (const Case& c : cases) {
    BenchInstruments bench(clock);
    std::string problem;
    std::string report;
    EXPECT_FALSE(bench.start(c.options, c.radioPort, problem, report));
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
}  // namespace rv
