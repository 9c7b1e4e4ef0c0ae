/*
 * Checks the text of single trace lines and the time a trace counts from. The table calls
 * traceLine directly, while the second test drives a LineTrace on a fake clock and collects what
 * reaches its sink.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/LineTrace.h"
#include "support/FakeClock.h"

namespace rv {
namespace {

using namespace std::chrono_literals;

// Time is cut, not rounded, to whole milliseconds (1'999'999us gives 1999) and padded to seven
// places, which 12345678 overflows. An event without bytes shows a dash for the hex. Quote,
// backslash and '<' appear as codes, since the quoted text uses them itself.
TEST(TraceLine, MillisecondsDirectionHexTextAndOutcome) {
  struct Case {
    Duration elapsed;
    std::string direction;
    std::string bytes;
    std::string outcome;
    std::string line;
  } cases[] = {
      {12ms, "tx",
       "\x01"
       "220014D6\r",
       "request", "     12 tx 01 32 32 30 30 31 34 44 36 0D \"<SOH>220014D6<CR>\" request\n"},
      {1'999'999us, "tx", "\x18", "request", "   1999 tx 18 \"<CAN>\" request\n"},
      {3s, "rx", "\x06", "answer", "   3000 rx 06 \"<ACK>\" answer\n"},
      {0ms, "rx", "\x15", "answer", "      0 rx 15 \"<NAK>\" answer\n"},
      {5ms, "rx", "a<\"\\\x7f\xff", "time-out",
       "      5 rx 61 3C 22 5C 7F FF \"a<3C><22><5C><7F><FF>\" time-out\n"},
      {12345678ms, "--", "", "line lost", "12345678 -- - \"\" line lost\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(traceLine(c.elapsed, c.direction, c.bytes, c.outcome), c.line) << c.outcome;
  }
}

class MemorySink : public TraceSink {
 public:
  void writeLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

TEST(LineTrace, CountsFromWhenItBegan) {
  test::FakeClock clock;
  clock.advance(5s);
  MemorySink sink;
  // The trace begins at 5 s on the clock, so a request at 5.040 s is stamped 40, not 5040.
  LineTrace trace(sink, clock);
  clock.advance(40ms);
  trace.request("\x18");
  clock.advance(2ms);
  trace.reception("\x06", "answer");
  trace.event("reopen /dev/x: opened");
  const std::vector<std::string> expected = {
      "     40 tx 18 \"<CAN>\" request\n",
      "     42 rx 06 \"<ACK>\" answer\n",
      "     42 -- - \"\" reopen /dev/x: opened\n",
  };
  EXPECT_EQ(sink.lines, expected);
}

}  // namespace
}  // namespace rv
