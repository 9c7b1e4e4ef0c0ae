/*
 * Sends three requests through RadioLink over a pseudo-terminal and checks the answers and what
 * SimulatedRadio heard. The link writes to the slave side, opened as a serial port, while
 * RadioBehindPty serves the master side in its own thread. The link and the radio share one
 * SteadyClock.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "RadioBehindPty.h"
#include "core/ErrorPolicy.h"
#include "link/RadioLink.h"
#include "platform/serial/PosixSerialPort.h"
#include "platform/serial/SteadyClock.h"
#include "sim/SimulatedRadio.h"

namespace rv {
namespace {

using namespace std::chrono_literals;

// Records every failure the link reports and lets it pass; this test expects none.
class RecordingPolicy : public ErrorPolicy {
 public:
  FailureOutcome onFailure(IoStatus status, Instant) override {
    failures.push_back(status);
    return FailureOutcome::passOver;
  }
  std::vector<IoStatus> failures;
};

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  // Two hex digits and the terminating null: 0x0A becomes "0A".
  char digits[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

TEST(PtyExchange, RadioLinkTalksToTheSimulatedRadioThroughARealSerialPort) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SteadyClock clock;
  PortOpenResult opened = PosixSerialPort::open(pty.slavePath(), clock);
  ASSERT_NE(opened.port, nullptr) << opened.reason;

  SimulatedRadio radio(clock);
  // Expected values are copied before the radio's thread starts, so nothing here reads its memory
  // while the thread runs.
  const std::string byte0014 = hexBytes(&radio.modeByte0014(), 1);
  const std::string block0 = hexBytes(radio.memory().data(), 16);
  RecordingPolicy policy;
  RadioLink link(*opened.port, clock, policy);

  std::string probe, byteAnswer, blockAnswer;
  {
    // Leaving this scope joins the thread; after that `radio.requests()` can be read without a
    // race.
    test::RadioBehindPty far(pty, radio, clock);
    probe = link.exchangeFrame("18", "");
    byteAnswer = link.exchangeFrame("22", "0014");
    blockAnswer = link.exchangeFrame("14", "0000");
  }

  EXPECT_EQ(probe, "\x06");
  // Three characters, two hex digits, three characters; the 16-byte block below gives 3 + 32 + 3 =
  // 38.
  ASSERT_EQ(byteAnswer.size(), 8u) << byteAnswer;
  EXPECT_EQ(byteAnswer.front(), '\x01');
  EXPECT_EQ(byteAnswer.substr(3, 2), byte0014);
  EXPECT_EQ(byteAnswer.back(), '\r');
  ASSERT_EQ(blockAnswer.size(), 38u) << blockAnswer;
  EXPECT_EQ(blockAnswer.substr(3, 32), block0);
  EXPECT_EQ(blockAnswer.back(), '\r');

  const std::vector<HeardRequest> expected = {{"18", ""}, {"22", "0014"}, {"14", "0000"}};
  EXPECT_EQ(radio.requests(), expected);
  EXPECT_TRUE(policy.failures.empty());
}

}  // namespace
}  // namespace rv
