// The closing requests (transmitter off, test-state reset, mode letter "B") always go out; those
// the radio does not answer are owed, retried once a second from the transmitter-off on, and
// nothing else goes out while they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkFixture.h"
#include "link/ClosingDebt.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;
using S = ClosingStep;
using Requests = std::vector<HeardRequest>;

// Takes the debt by value, so emptying it leaves the caller's own untouched. next() only looks at
// the first step; without paid() to strike it off, the loop would not end.
std::vector<S> drain(ClosingDebt debt) {
  std::vector<S> order;
  while (const std::optional<S> step = debt.next()) {
    order.push_back(*step);
    debt.paid();
  }
  return order;
}

TEST(ClosingDebt, TheTransmitterOffIsOwedFirstAndNothingTwice) {
  struct Case {
    const char* name;
    std::vector<S> owed;
    // Steps come out in a fixed order whatever order they were owed in, each once. Owing a reset
    // alone also brings in the transmitter-off, ahead of it.
    std::vector<S> order;
  } cases[] = {
      {"nothing", {}, {}},
      {"the transmitter-off alone", {S::transmitterOff, S::transmitterOff}, {S::transmitterOff}},
      {"a reset", {S::testReset, S::testState}, {S::transmitterOff, S::testReset, S::testState}},
      {"a closing owed twice",
       {S::testReset, S::transmitterOff, S::idleMode, S::testReset, S::idleMode},
       {S::transmitterOff, S::testReset, S::idleMode}},
  };
  for (const Case& c : cases) {
    ClosingDebt debt;
    for (const S step : c.owed) debt.owe(step);
    EXPECT_EQ(drain(debt), c.order) << c.name;
  }
}

TEST(ClosingDebt, AStepOwedAgainPutsTheTransmitterOffFirstOnlyWhileItMayBeOn) {
  for (const bool mayBeOn : {true, false}) {
    ClosingDebt debt;
    debt.owe(S::testReset);
    debt.owe(S::idleMode);
    // Owing the reset and the mode letter gave off, reset, idle; this strikes off the first and
    // leaves reset, idle.
    debt.paid();                      // the transmitter-off was answered
    debt.owe(S::testReset, mayBeOn);  // the reset was not
    const std::vector<S> rest{S::testReset, S::idleMode};
    std::vector<S> order = rest;
    // Owing the reset again adds no second reset. With mayBeOn true the order is off, reset, idle;
    // with false it stays reset, idle.
    if (mayBeOn) order.insert(order.begin(), S::transmitterOff);
    EXPECT_EQ(drain(debt), order) << (mayBeOn ? "may be on" : "confirmed off");
  }
}

class Closing : public LinkFixture {
 protected:
  // A known start value for the mode byte: the closing reads 20 at address 0014 and writes back
  // 22, heard as "001422".
  void SetUp() override { radio.modeByte0014() = 0x20; }
  void closeBand() {
    link.sendClosing(S::transmitterOff);
    link.sendClosing(S::idleMode);
  }
};

TEST_F(Closing, OnASoundLineTheClosingGoesOutOnceAndConfirmsTheTransmitterOff) {
  link.setTransmitPower(60, true);
  // Switching the transmitter on withdraws any earlier confirmation, which only an accepted off
  // request can restore.
  EXPECT_FALSE(link.transmitterOffConfirmed());
  closeBand();
  EXPECT_EQ(radio.requests(),
            (Requests{{"51", "78"}, {"51", "01"}, {"22", "0014"}, {"21", "001422"}}));
  EXPECT_TRUE(link.transmitterOffConfirmed());
  EXPECT_FALSE(link.closingOwed());
}

TEST_F(Closing, AnUnansweredTransmitterOffIsRetriedOnceASecondThenTheRestGoesOut) {
  // Two lost answers use up the first sending and the retry after one second, so the third
  // sending, after two seconds, is the one answered.
  radio.addFault({"51", "01", RadioFault::dropAnswer, 2});
  closeBand();
  EXPECT_TRUE(link.closingOwed());
  EXPECT_EQ(radio.requests(), (Requests{{"51", "01"}})) << "the mode letter waits behind it";
  link.settleClosing();
  EXPECT_EQ(radio.requests().size(), 1u) << "not within the second";
  // The read comes back empty without reaching the radio, as the unchanged request count shows
  // next.
  EXPECT_EQ(link.readRadioByte("0014").value, std::nullopt) << "nothing else goes out while owed";
  EXPECT_EQ(radio.requests().size(), 1u);
  clock.advance(1s);
  link.settleClosing();
  EXPECT_EQ(radio.requests().size(), 2u);
  EXPECT_TRUE(link.closingOwed());
  clock.advance(1s);
  link.settleClosing();
  EXPECT_FALSE(link.closingOwed());
  EXPECT_TRUE(link.transmitterOffConfirmed());
  // After the time-outs the mode byte's read is confirmed before it is written back.
  const Requests& heard = radio.requests();
  // Stops here if the count is wrong, since the checks below index up to heard[5].
  ASSERT_EQ(heard.size(), 6u);
  EXPECT_EQ(heard[2], (HeardRequest{"51", "01"}));
  EXPECT_EQ(heard[3], (HeardRequest{"22", "0014"}));
  EXPECT_EQ(heard[4], (HeardRequest{"22", "0014"}));
  EXPECT_EQ(heard[5].command, "21");
}

TEST_F(Closing, OnALostLineTheTransmitterOffGoesOutAtOnceAndFirst) {
  link.watchLine();
  // Both test commands go out as 31 requests, and two in a row without an answer make the watched
  // line count as lost.
  radio.addFault({"31", "", RadioFault::dropAnswer, 2});
  link.sendTestCommand("1088");
  link.sendTestCommand("1104");
  ASSERT_TRUE(link.lineLost());
  // Forgets the two test commands, so that the list below starts with the closing.
  radio.clearRequests();
  // The reset consists of 31 01 and 61 03F0, but on a lost line a transmitter-off goes ahead of
  // it. closeBand then sends its own, which is why 51 01 appears twice.
  link.resetRadioTestState();
  closeBand();
  // Once the line is back with the first answer, the rest goes out in its usual order.
  EXPECT_EQ(radio.requests(), (Requests{{"51", "01"},
                                        {"31", "01"},
                                        {"61", "03F0"},
                                        {"51", "01"},
                                        {"22", "0014"},
                                        {"22", "0014"},
                                        {"21", "001422"}}));
  EXPECT_FALSE(link.lineLost());
  EXPECT_FALSE(link.closingOwed());
}

TEST_F(Closing, AfterTheLineCameBackAConfirmedTransmitterOffIsNotAskedAgainBeforeEachRetry) {
  link.watchLine();
  // Two lost answers lose the line; the third falls on the first 31 01 of the reset, after the
  // transmitter-off has been answered.
  radio.addFault({"31", "", RadioFault::dropAnswer, 3});
  link.sendTestCommand("1088");
  link.sendTestCommand("1104");
  ASSERT_TRUE(link.lineLost());
  radio.clearRequests();
  link.resetRadioTestState();  // the transmitter-off brings the line back; the reset goes
                               // unanswered
  ASSERT_FALSE(link.lineLost());
  ASSERT_TRUE(link.transmitterOffConfirmed());
  for (int second = 0; second < 2; ++second) {
    clock.advance(1s);
    link.settleClosing();
  }
  // The single 51 01 is the point: the retried 31 01 follows without another transmitter-off in
  // front, because that one is already confirmed.
  EXPECT_EQ(radio.requests(), (Requests{{"51", "01"}, {"31", "01"}, {"31", "01"}, {"61", "03F0"}}));
  EXPECT_FALSE(link.closingOwed());
}

TEST_F(Closing, ARefusedTransmitterOffIsAnsweredButNotConfirmed) {
  // A refusal settles the debt, so nothing is retried, but it does not show that the transmitter
  // is off. Callers therefore need to ask both closingOwed and transmitterOffConfirmed.
  radio.addFault({"51", "01", RadioFault::nak, -1});
  closeBand();
  EXPECT_FALSE(link.closingOwed()) << "a refusal is an answer";
  EXPECT_FALSE(link.transmitterOffConfirmed());
}

TEST_F(Closing, AtASignalTheTransmitterOffIsWrittenAndItsAnswerAwaited) {
  link.setTransmitPower(60, true);
  EXPECT_TRUE(link.switchOffNow(300ms));
  EXPECT_EQ(radio.requests().back(), (HeardRequest{"51", "01"}));
  EXPECT_TRUE(link.transmitterOffConfirmed());
  // Switched on again before the port is made to fail; the other way round, this request would use
  // up the one write failure.
  link.setTransmitPower(60, true);
  port.failNext(SimulatedPort::Operation::write, IoStatus::deviceError, 1);
  EXPECT_FALSE(link.switchOffNow(300ms)) << "a port that fails";
  // The confirmation from the first switch-off must not survive the new transmission.
  EXPECT_FALSE(link.transmitterOffConfirmed());
}

}  // namespace
}  // namespace rv::test
