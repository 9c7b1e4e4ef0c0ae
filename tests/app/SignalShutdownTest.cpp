#include "app/SignalShutdown.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "AppBench.h"
#include "LineBench.h"
#include "link/LineTrace.h"
#include "platform/terminal/SignalWatch.h"
#include "platform/terminal/Terminal.h"

namespace rv::test {
namespace {

// What the radio last heard, printed as the program exits, so the parent test can read it.
const SimulatedRadio* exitingRadio = nullptr;
void printRadioOnExit() {
  const HeardRequest& last = exitingRadio->requests().back();
  std::fprintf(stderr, "keyed=%d last=%s %s\n", exitingRadio->transmitterKeyed() ? 1 : 0,
               last.command.c_str(), last.data.c_str());
}

// A bench with the transmitter keyed, as during a transmit alignment.
struct KeyedBench : AppBench {
  KeyedBench() {
    port.fill(std::make_unique<SimulatedPort>(radio, clock));
    link.setTransmitMode('T');
    link.setTransmitPower(50, true);
  }
};

TEST(SignalShutdown, NothingPendingReturnsAtOnce) {
  KeyedBench b;
  SignalWatch watch;
  Terminal terminal(b.screen);
  SignalShutdown shutdown(watch, b.port, terminal);
  const std::size_t heard = b.radio.requests().size();
  shutdown.check();
  EXPECT_EQ(b.radio.requests().size(), heard);
  EXPECT_TRUE(b.radio.transmitterKeyed());
}

TEST(SignalShutdownDeathTest, ASignalSwitchesTheTransmitterOffAndExitsWith128PlusIt) {
  struct Case {
    int signal;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}, {SIGQUIT, 131}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          KeyedBench b;
          SignalWatch watch;
          Terminal terminal(b.screen);
          SignalShutdown shutdown(watch, b.port, terminal);
          std::raise(c.signal);  // only noted: the program goes on until it checks
          exitingRadio = &b.radio;
          std::atexit(printRadioOnExit);
          shutdown.check();
          std::fprintf(stderr, "check returned\n");
        },
        ::testing::ExitedWithCode(c.status), "keyed=0 last=51 01");
  }
}

// The transmitter-off request of a signal exit goes over the line like any other, so a line trace
// shows it as its last request.
TEST(SignalShutdownDeathTest, TheLineTraceShowsTheTransmitterOffOfASignalExit) {
  EXPECT_EXIT(
      {
        KeyedBench b;
        SignalWatch watch;
        Terminal terminal(b.screen);
        TraceLines lines;
        LineTrace trace(lines, b.clock);
        SignalShutdown shutdown(watch, b.port, terminal);
        shutdown.setTrace(&trace);
        shutdown.setExitHook([&lines](int) {
          for (const std::string& line : lines.lines) std::fputs(line.c_str(), stderr);
        });
        std::raise(SIGTERM);
        shutdown.check();
      },
      ::testing::ExitedWithCode(143), "^[^\n]* tx 01 35 31 30 31 33 38 0D [^\n]*<SOH>510138<CR>");
}

}  // namespace
}  // namespace rv::test
