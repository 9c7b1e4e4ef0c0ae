/*
 * Checks a single request and its answer on the line: the bytes sent, the time allowed, when a
 * reception ends, what is thrown away, and how port errors are handled. The first half runs on a
 * scripted port where incoming bytes have exact arrival times, the second on the simulated radio
 * with injected faults. Both use a fake clock, which moves only when something waits or a test
 * advances it, so time-outs cost no real time and the deadline can be tested to the nanosecond.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;

// A line whose incoming bytes arrive at chosen moments, for the cases where the exact moment or
// the exact bytes matter. It records what was written.
class ScriptedPort : public SerialPort {
 public:
  // Keeps a reference to the clock, which therefore has to outlive the port.
  explicit ScriptedPort(FakeClock& clock) : clock_(clock) {}

  // The moment is absolute on the fake clock, not relative to the call. Entries must be added in
  // time order, because only the first one is looked at; a later entry with an earlier time would
  // wait behind it.
  void arrive(Instant at, std::string bytes) { script_.push_back({at, std::move(bytes)}); }

  IoStatus write(std::string_view bytes) override {
    written.append(bytes);
    writeTimes.push_back(clock_.now());
    return IoStatus::ok;
  }
  IoStatus waiting(std::size_t& count) override {
    pump();
    count = buffer.size();
    return IoStatus::ok;
  }
  // Hands over at most what fits and keeps the rest for the next read. With nothing received it
  // returns ok and a count of 0, not an error.
  IoStatus read(std::span<char> into, std::size_t& got) override {
    pump();
    got = std::min(into.size(), buffer.size());
    std::copy_n(buffer.begin(), got, into.begin());
    buffer.erase(0, got);
    return IoStatus::ok;
  }
  // Sleeps until the deadline or the next scripted arrival, whichever is earlier. The arrival is
  // in the future, since pump() has just taken what was due, so the clock moves on. The new bytes
  // enter the buffer at the next call of waiting() or read().
  void waitReadable(Instant deadline) override {
    pump();
    if (!buffer.empty()) return;
    if (!script_.empty()) deadline = std::min(deadline, script_.front().first);
    clock_.sleepUntil(deadline);
  }

  std::string written;
  std::vector<Instant> writeTimes;
  std::string buffer;  // received, not yet read

 private:
  // Moves into the buffer whatever is due by now, including bytes due at this very moment. The
  // port's calls that look at received data run it first, so the buffer matches the clock.
  void pump() {
    while (!script_.empty() && script_.front().first <= clock_.now()) {
      buffer += script_.front().second;
      script_.pop_front();
    }
  }
  FakeClock& clock_;
  std::deque<std::pair<Instant, std::string>> script_;
};

class ScriptedLine : public ::testing::Test {
 protected:
  // The request is written just after the pause; its second runs from there.
  Instant deadline() const { return RadioLink::requestPause + RadioLink::answerTimeOut; }

  // Declared first, because the members below are constructed with it, in this order.
  FakeClock clock;
  ScriptedPort port{clock};
  TestPolicy policy{clock};
  RadioLink link{port, clock, policy};
};

TEST_F(ScriptedLine, FramesGoOutExactly) {
  port.arrive(0ns, "");
  link.exchangeFrame("22", "0014");
  // SOH, the command "22", the data "0014", the checksum "D6" and CR. The six characters add up to
  // 0x129; the low byte 0x29 complemented is 0xD6.
  EXPECT_EQ(port.written, "\x01\x32\x32\x30\x30\x31\x34\x44\x36\x0D");
  ASSERT_EQ(port.writeTimes.size(), 1u);
  EXPECT_GE(port.writeTimes[0], RadioLink::requestPause) << "the pause comes before the write";

  port.written.clear();
  link.exchangeFrame("18", "");
  EXPECT_EQ(port.written, "\x18") << "contact is the single byte CAN";
}

TEST_F(ScriptedLine, ReplyCompletedAtTheDeadlineCountsAsNone) {
  // One nanosecond before the deadline is still in time. The second reply comes exactly at the
  // deadline and is too late, although its bytes can already be read then.
  port.arrive(deadline() - 1ns, ack);
  EXPECT_EQ(link.exchangeFrame("11", "000305"), ack);

  port.arrive(clock.now() + RadioLink::requestPause + RadioLink::answerTimeOut, ack + "late");
  EXPECT_EQ(link.exchangeFrame("11", "000305"), timeOut);
  EXPECT_TRUE(port.buffer.empty()) << "what is found waiting at the time-out is thrown away";
}

TEST_F(ScriptedLine, NakThrowsAwayWhatIsWaiting) {
  // The CR after the NAK is not taken for the end of a frame: the NAK ends the exchange, and the
  // junk is dropped. After an ACK such characters are left waiting.
  port.arrive(20ms, nak + "junk\r");
  EXPECT_EQ(link.exchangeFrame("11", "000305"), nak);
  EXPECT_TRUE(port.buffer.empty());
}

TEST_F(ScriptedLine, CharactersAfterAckStayForTheNextExchange) {
  port.arrive(20ms, ack + "rest");
  EXPECT_EQ(link.exchangeFrame("11", "000305"), ack);
  EXPECT_EQ(port.buffer, "rest");
}

// The good frame sums to 0xDA, hence "25". With "a" in place of "A" the sum grows by 0x20 to 0xFA
// and would need "05". "FF" alone passes because nothing is summed, and the complement of 0 is
// 0xFF.
TEST_F(ScriptedLine, ShortOrMismatchedFramesAreTimeOuts) {
  const std::string good =
      "\x01"
      "225A25\r";
  std::string lowerCase = good;
  std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                 [](char c) { return c == 'A' ? 'a' : c; });
  struct Case {
    const char* name;
    std::string reply;
    std::string answer;
  } cases[] = {
      {"CR alone", "\r", timeOut},
      {"one character and CR", "X\r", timeOut},
      {"good frame", good, good},
      {"stray byte shifts the frame", "Z" + good, timeOut},
      {"lower-case data breaks the checksum", lowerCase, timeOut},
      {"no data, checksum only", "FF\r", "FF\r"},
  };
  for (const Case& c : cases) {
    port.arrive(clock.now() + 20ms, c.reply + "after");
    EXPECT_EQ(link.exchangeFrame("22", "0014"), c.answer) << c.name;
    // An answer leaves the following characters in the buffer; a time-out throws them away with
    // the rest.
    EXPECT_EQ(port.buffer, c.answer == timeOut ? "" : "after") << c.name;
    // Emptied by hand so that the next case starts with nothing received.
    port.buffer.clear();
  }
}

TEST_F(ScriptedLine, ReceptionIsCappedAtTheLimit) {
  // Limit minus one fillers and the ACK make exactly the limit. In the second half one filler more
  // puts the ACK beyond it, so the exchange gives up without accepting it.
  port.arrive(20ms, std::string(RadioLink::receptionLimit - 1, 'Z') + "\x06" + "more");
  EXPECT_EQ(link.exchangeFrame("18", ""), std::string(RadioLink::receptionLimit - 1, 'Z') + ack)
      << "a reception of exactly the limit is still an answer";

  port.buffer.clear();
  port.arrive(clock.now() + 20ms, std::string(RadioLink::receptionLimit, 'Z') + "\x06" + "more");
  EXPECT_EQ(link.exchangeFrame("18", ""), timeOut);
  EXPECT_TRUE(port.buffer.empty());
}

// A CR inside the data would end the frame early, and a control character could be mistaken for a
// lead. The seven digits are harmless characters but too long, and a command must be two printable
// characters. The caller sees an ordinary time-out.
TEST_F(ScriptedLine, UnsafeRequestTextsAreNotSent) {
  const char* data[] = {"0003\r1", "1234567", "00\x01"};
  for (const char* text : data) {
    EXPECT_EQ(link.exchangeFrame("11", text), timeOut) << testing::PrintToString(text);
  }
  EXPECT_EQ(link.exchangeFrame("1", "0000"), timeOut);
  EXPECT_EQ(link.exchangeFrame("\r1", "0000"), timeOut);
  EXPECT_EQ(port.written, "");
}

TEST_F(ScriptedLine, WaitHookRunsOncePerExchangeBeforeWaiting) {
  int calls = 0;
  link.setWaitHook([&] { ++calls; });
  // The reply arrives in three pieces, so the exchange has to wait several times, yet the hook
  // runs once.
  port.arrive(15ms, "\x01");
  port.arrive(30ms, "22");
  port.arrive(45ms, "5A25\r");
  link.exchangeFrame("22", "0014");
  EXPECT_EQ(calls, 1);
  link.exchangeFrame("22", "0014");  // nothing comes: waits out its second
  EXPECT_EQ(calls, 2);
}

// Scenarios on the simulated radio.
using ExchangeFrame = LinkFixture;

TEST_F(ExchangeFrame, EchoedRequestIsDiscarded) {
  // The echo of a "22" request is itself a frame with a valid checksum and must not pass for the
  // answer. The echoed CAN has no CR to end it, so it is still there when the ACK arrives.
  radio.setEchoEverything(true);
  EXPECT_EQ(link.exchangeFrame("22", "0014"), frame("22", "22"));
  EXPECT_EQ(link.probeRadio().text, "\x18" + ack) << "an echoed CAN stays in front of the ACK";
}

TEST_F(ExchangeFrame, LateAnswerIsATimeOut) {
  radio.addFault({"22", "", RadioFault::answerLate});
  EXPECT_EQ(link.exchangeFrame("22", "0014"), timeOut);
}

TEST_F(ExchangeFrame, WrongChecksumIsATimeOutAndTheNextExchangeStartsClean) {
  radio.addFault({"22", "0014", RadioFault::wrongChecksum});
  EXPECT_EQ(link.exchangeFrame("22", "0014"), timeOut);
  EXPECT_EQ(link.exchangeFrame("22", "0004"), frame("22", "00"));
}

TEST_F(ExchangeFrame, SecondOfTwoFramesIsThrownAwayBeforeTheNextRequest) {
  const std::string stale = frame("22", "77");
  // Both frames are valid. If the second were left in the buffer, the next read would return 0x77
  // in place of address 0004's 0x00.
  radio.addFault({"22", "0014", RadioFault::replaceAnswer, 1, frame("22", "22") + stale});
  EXPECT_EQ(link.exchangeFrame("22", "0014"), frame("22", "22"));
  EXPECT_EQ(link.exchangeFrame("22", "0004"), frame("22", "00"));
}

TEST_F(ExchangeFrame, EndlessReceptionEndsAsTimeOut) {
  radio.addFault({"14", "", RadioFault::garbageWithoutTerminator});
  EXPECT_EQ(link.exchangeFrame("14", "0000"), timeOut);

  radio.addFault({"14", "", RadioFault::flood});
  EXPECT_EQ(link.exchangeFrame("14", "0010"), timeOut);
  // Garbage still on its way would arrive after the buffer was emptied and spoil the new answer. A
  // good block answer is 38 characters: SOH, 2 for the command, 32 of data, 2 of checksum and CR.
  clock.advance(1s);  // the rest of the garbage has arrived by now
  EXPECT_EQ(link.exchangeFrame("14", "0010").size(), 38u) << "the flood was thrown away";
}

TEST_F(ExchangeFrame, NakIsReturned) {
  radio.addFault({"11", "", RadioFault::nak});
  const LinkResult<> refused = link.writeAdjustmentByte("0003", "05");
  EXPECT_EQ(refused.text, nak);
  EXPECT_EQ(refused.status, LinkStatus::refused);
  EXPECT_EQ(radio.memory()[3], 0x08) << "the radio refused it";
}

TEST_F(ExchangeFrame, ContactCommandAlone) {
  EXPECT_EQ(link.probeRadio().text, ack);
  ASSERT_EQ(radio.requests().size(), 1u);
  EXPECT_EQ(radio.requests()[0], (HeardRequest{"18", ""}));
}

TEST_F(ExchangeFrame, DeviceErrorsAreRetriedByThePolicy) {
  // Three failures give three reports, and the fourth attempt sends the frame. A retry after a
  // device error repeats the port call and not the whole exchange, so the radio hears one request.
  port.failNext(SimulatedPort::Operation::write, IoStatus::deviceError, 3);
  EXPECT_EQ(link.exchangeFrame("22", "0014"), frame("22", "22"));
  EXPECT_EQ(radio.requests().size(), 1u) << "the frame went out once, after the retries";
  EXPECT_EQ(policy.reports(), std::vector<IoStatus>(3, IoStatus::deviceError));

  port.failNext(SimulatedPort::Operation::read, IoStatus::deviceError, 2);
  EXPECT_EQ(link.exchangeFrame("22", "0014"), frame("22", "22")) << "no character lost";
}

TEST_F(ExchangeFrame, OtherErrorsArePassedOver) {
  // Unlike a device error, this one is reported once and not retried: the write is skipped and the
  // exchange waits in vain for an answer.
  port.failNext(SimulatedPort::Operation::write, IoStatus::otherError, 1);
  EXPECT_EQ(link.exchangeFrame("22", "0014"), timeOut);
  EXPECT_TRUE(radio.requests().empty()) << "nothing was sent";
  EXPECT_EQ(policy.reports(), std::vector<IoStatus>{IoStatus::otherError});

  // A failed look at the waiting count is harmless, because the loop asks again before the
  // deadline.
  port.failNext(SimulatedPort::Operation::waiting, IoStatus::otherError, 1);
  EXPECT_EQ(link.exchangeFrame("22", "0014"), frame("22", "22")) << "the next pass reads it";
}

TEST_F(ExchangeFrame, PulledCableEndsEveryExchangeAsTimeOut) {
  // The radio still answers one request, then the port fails for good. The text is the usual
  // time-out, so only the status tells a dead port from a silent radio.
  radio.pullCableAfter(1);
  EXPECT_EQ(link.probeRadio().status, LinkStatus::answered);
  const LinkResult<> pulled = link.probeRadio();
  EXPECT_EQ(pulled.text, timeOut);
  EXPECT_EQ(pulled.status, LinkStatus::deviceError);
  EXPECT_EQ(link.exchangeFrame("22", "0014"), timeOut);
  EXPECT_EQ(radio.requests().size(), 1u);
  EXPECT_TRUE(port.disconnected());
  EXPECT_TRUE(std::all_of(policy.reports().begin(), policy.reports().end(),
                          [](IoStatus s) { return s == IoStatus::deviceError; }));
}

TEST_F(ExchangeFrame, PulledCableCostsThePolicyBoundOnceNotASecondPerExchange) {
  radio.pullCableAfter(0);
  const Instant start = clock.now();
  EXPECT_EQ(link.probeRadio().text, timeOut);
  // Kept to separate the retries of the first failure from the single report that each of the 20
  // later exchanges adds.
  const std::size_t firstOutageReports = policy.reports().size();
  EXPECT_GT(firstOutageReports, 1u) << "the first failure is retried for a while";

  for (int i = 0; i < 20; ++i) EXPECT_EQ(link.exchangeFrame("22", "0014"), timeOut);
  EXPECT_EQ(policy.reports().size(), firstOutageReports + 20)
      << "once given up, each exchange ends at its failed write: no reading, no flushing";
  EXPECT_LT(clock.now() - start, std::chrono::seconds(2))
      << "twenty-one exchanges on a dead line cost about the one-second bound, not 21 seconds";
}

}  // namespace
}  // namespace rv::test
