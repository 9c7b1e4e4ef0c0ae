// The line trace of a whole transmit power run, as the trainer writes it with --trace.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineBench.h"

namespace rv::test {
namespace {

// The request a "tx ... request" line shows, as the radio records requests: "<SOH>" command data
// checksum "<CR>", or "<CAN>" for the contact command.
HeardRequest requestOfLine(const std::string& line) {
  const std::size_t open = line.find('"');
  const std::string text = line.substr(open + 1, line.find('"', open + 1) - open - 1);
  if (text == "<CAN>") return {"18", ""};
  const std::string inner = text.substr(5, text.size() - 5 - 4);  // without <SOH> and <CR>
  return {inner.substr(0, 2), inner.substr(2, inner.size() - 4)};
}

long millisecondsOf(const std::string& line) {
  return std::stol(line);
}

TEST(TraceRun, ATransmitPowerRunTracesEachRequestOnceInTheOrderTheRadioHeardThem) {
  LineBench<FakeClock> b;
  SimulatedRadio radio(b.clock);
  BenchOpener opener(radio, b.clock);
  b.opener = &opener;
  b.keyboard.press("c").press("1").press(keys::enter).press(keys::down).press(keys::enter);
  b.keyboard.press(keys::right).press(keys::enter).press(keys::left).press(keys::enter);
  b.keyboard.press(keys::enter).press(keys::escape);
  Program program = b.program();
  ASSERT_EQ(startUp(program).status, 0);

  std::vector<HeardRequest> traced;
  long previous = 0;
  for (const std::string& line : b.traceLines.lines) {
    EXPECT_GE(millisecondsOf(line), previous) << line;
    previous = millisecondsOf(line);
    if (isRequestLine(line)) traced.push_back(requestOfLine(line));
  }
  EXPECT_EQ(traced, radio.requests());
  int stores = 0;
  for (const HeardRequest& r : traced) stores += r.command == "11" ? 1 : 0;
  EXPECT_EQ(stores, 3) << "the run went through its three bands";
  int answers = 0;
  for (const std::string& line : b.traceLines.lines) {
    answers += line.find(" rx ") != std::string::npos && line.ends_with(" answer\n") ? 1 : 0;
  }
  EXPECT_EQ(answers, static_cast<int>(traced.size())) << "every request was answered";
}

}  // namespace
}  // namespace rv::test
