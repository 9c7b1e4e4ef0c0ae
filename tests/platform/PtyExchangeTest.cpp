#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PtyPair.h"
#include "core/ErrorPolicy.h"
#include "link/RadioLink.h"
#include "platform/PosixSerialPort.h"
#include "platform/SteadyClock.h"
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

// The simulated radio on the master side of the pseudo-terminal: what the program writes is
// heard, and answer characters go back out as they fall due on the real clock.
class RadioBehindPty {
 public:
  RadioBehindPty(int master, SimulatedRadio& radio, Clock& clock)
      : master_(master), radio_(radio), clock_(clock), thread_([this] { run(); }) {}
  ~RadioBehindPty() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run() {
    char buffer[256];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      ::poll(&p, 1, pollTimeoutMs());
      if ((p.revents & POLLIN) != 0) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) radio_.hear(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
      const std::string out = radio_.takeDue(clock_.now());
      if (!out.empty() && ::write(master_, out.data(), out.size()) < 0) return;
    }
  }

  // Until the next answer character is due, but short enough to notice the end of the test.
  int pollTimeoutMs() {
    const auto due = radio_.nextDue();
    if (!due) return 5;
    const auto ahead = *due - clock_.now();
    if (ahead <= 0ns) return 0;
    return static_cast<int>(std::min<std::int64_t>(5, (ahead.count() + 999'999) / 1'000'000));
  }

  int master_;
  SimulatedRadio& radio_;
  Clock& clock_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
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
  const std::string byte0014 = hexBytes(&radio.modeByte0014(), 1);
  const std::string block0 = hexBytes(radio.memory().data(), 16);
  RecordingPolicy policy;
  RadioLink link(*opened.port, clock, policy);

  std::string probe, byteAnswer, blockAnswer;
  {
    RadioBehindPty far(pty.master(), radio, clock);
    probe = link.exchangeFrame("18", "");
    byteAnswer = link.exchangeFrame("22", "0014");
    blockAnswer = link.exchangeFrame("14", "0000");
  }

  EXPECT_EQ(probe, "\x06");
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
