/*
 * Drives the error trap on simulated time, both by direct onFailure calls and through the link and
 * port slot that AppBench wires to it. A device error is retried until its outage has used up one
 * second, then passed over; a missing file prints a message and waits for a line; otherError is
 * passed over at once. The trap remembers an outage between calls, so the order of calls and clock
 * steps within a test decides the outcome.
 */
#include "app/ErrorTrap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppBench.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;

TEST(ErrorTrap, RetriesADeviceErrorForOneSecondWithPausesThenPassesItOver) {
  AppBench b;
  const Instant since = b.clock.now();
  int retries = 0;
  Instant previous = since;
  while (b.trap.onFailure(IoStatus::deviceError, since) == FailureOutcome::retry) {
    ++retries;
    EXPECT_GE(b.clock.now() - previous, RetryRule::pause) << "a pause before each retry";
    previous = b.clock.now();
    ASSERT_LT(retries, 1000) << "the retries never end";
  }
  EXPECT_GE(b.clock.now() - since, 1s);
  EXPECT_LT(b.clock.now() - since, 1s + 2 * RetryRule::pause);
  // Bounds the pause from above: 90 pauses within less than 1 s plus two pauses means one pause is
  // under 1/88 s, about 11.4 ms.
  EXPECT_GE(retries, 90);
  EXPECT_TRUE(b.screen.rowText(1) == std::string(80, ' ')) << "nothing is shown";
}

TEST(ErrorTrap, AShortLineErrorDoesNotStopTheExchange) {
  AppBench b;
  auto port = std::make_unique<SimulatedPort>(b.radio, b.clock);
  port->failNext(SimulatedPort::Operation::read, IoStatus::deviceError, 3);
  b.port.fill(std::move(port));
  const std::string answer = b.link.exchangeFrame("22", "0014");
  // The expected text is split in two literals because \x would take the digits after 01 into the
  // same escape.
  EXPECT_EQ(answer.substr(0, 5),
            "\x01"
            "2222")
      << "the read was made again and succeeded";
}

TEST(ErrorTrap, APulledCableEndsEachExchangeInTimeOutWithinBoundedTime) {
  AppBench b;
  b.port.fill(std::make_unique<SimulatedPort>(b.radio, b.clock));
  b.radio.pullCableAfter(0);
  const Instant before = b.clock.now();
  EXPECT_EQ(b.link.exchangeFrame("18", ""), "TIME OUT");
  for (int i = 0; i < 50; ++i) EXPECT_EQ(b.link.exchangeFrame("22", "0014"), "TIME OUT");
  // With a second of retries each, the 51 exchanges would need about 51 s, so they stay under 2 s
  // only by sharing one.
  EXPECT_LT(b.clock.now() - before, 2s) << "the one-second bound covers the whole outage";
}

TEST(ErrorTrap, ADeviceErrorAfterAQuietSpellIsRetriedAgain) {
  AppBench b;
  const Instant first = b.clock.now();
  while (b.trap.onFailure(IoStatus::deviceError, first) == FailureOutcome::retry) {
  }
  // The failure time passed here is fresh, so only what the trap remembers of the outage can make
  // it pass over.
  EXPECT_EQ(b.trap.onFailure(IoStatus::deviceError, b.clock.now()), FailureOutcome::passOver)
      << "the same outage: passed over at once";
  b.clock.advance(2s);
  EXPECT_EQ(b.trap.onFailure(IoStatus::deviceError, b.clock.now()), FailureOutcome::retry)
      << "a new outage gets its own second";
}

TEST(ErrorTrap, MissingFileIsReportedAtTheCursorAndWaitsForAnEchoedLine) {
  AppBench b;
  b.screen.setColors(7, 1);
  b.screen.moveCursor(19, 1);
  // The line is queued beforehand because onFailure reads it before returning.
  for (char c : std::string("ok")) b.keyboard.press(std::string(1, c));
  b.keyboard.press(keys::enter);
  EXPECT_EQ(b.trap.onFailure(IoStatus::fileNotFound, b.clock.now()), FailureOutcome::passOver);
  EXPECT_TRUE(b.keyboard.finished());
  EXPECT_EQ(b.screen.textAt(19, 1, 56), "ERROR!   NOT FOUND  FILE  INI2150Q.DAT        (RETURN)ok");
  EXPECT_EQ(b.screen.cell(19, 1), (Cell{'E', 7, 1})) << "in the current pair";
  EXPECT_EQ(b.screen.cursorRow(), 19) << "the line is not ended";
  EXPECT_EQ(b.screen.cursorColumn(), 57);
}

TEST(ErrorTrap, OtherFailuresPassSilently) {
  AppBench b;
  b.screen.moveCursor(5, 5);
  const Instant before = b.clock.now();
  EXPECT_EQ(b.trap.onFailure(IoStatus::otherError, before), FailureOutcome::passOver);
  EXPECT_EQ(b.clock.now(), before);
  EXPECT_EQ(b.screen.cursorRow(), 5);
  EXPECT_EQ(b.screen.cursorColumn(), 5);
  EXPECT_EQ(b.screen.rowText(5), std::string(80, ' '));
}

TEST(PortSlot, AnEmptySlotFailsEveryOperationAndWaitsOutTheDeadline) {
  AppBench b;
  // Both counts start at 7, so the zeros checked below must have been written by the slot.
  std::size_t count = 7;
  char buffer[4];
  std::size_t got = 7;
  EXPECT_EQ(b.port.write("x"), IoStatus::otherError);
  EXPECT_EQ(b.port.waiting(count), IoStatus::otherError);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(b.port.read(buffer, got), IoStatus::otherError);
  EXPECT_EQ(got, 0u);
  b.port.waitReadable(b.clock.now() + 300ms);
  EXPECT_EQ(b.clock.now(), Instant(300ms));
  EXPECT_EQ(b.link.exchangeFrame("18", ""), "TIME OUT");
}

}  // namespace
}  // namespace rv::test
