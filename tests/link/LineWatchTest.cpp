/*
 * Drives a LineWatch through sequences of exchange outcomes and checks when it holds the line for
 * lost and how often it then allows a try. Instants are passed in by hand, so no clock is needed.
 * A watch ignores outcomes until start() is called, and note() returns true just when the lost
 * state changes.
 */
#include "link/LineWatch.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rv {
namespace {

using namespace std::chrono_literals;
using O = LineOutcome;

// Silence counts towards a loss, and the other outcomes differ in what they do to that count.
// Garbled characters reset it but do not end a lost state; noReading leaves it alone, so silent,
// noReading, silent still makes two in a row.
TEST(LineWatch, LostAfterAGoneDeviceOrTwoSilentExchangesInARowBackAtTheFirstAnswer) {
  struct Case {
    std::string name;
    std::vector<O> outcomes;
    bool lost;
  } cases[] = {
      {"one silent exchange", {O::silent}, false},
      {"two silent exchanges", {O::silent, O::silent}, true},
      {"an answer between them", {O::silent, O::answered, O::silent}, false},
      {"characters without an answer between them", {O::silent, O::garbled, O::silent}, false},
      {"garbled twice", {O::garbled, O::garbled}, false},
      {"the device gone", {O::deviceGone}, true},
      {"lost, then an answer", {O::deviceGone, O::answered}, false},
      {"lost, then characters only", {O::silent, O::silent, O::garbled}, true},
      {"measurements without an answer", {O::noReading, O::noReading, O::noReading}, false},
      {"a measurement without an answer between them", {O::silent, O::noReading, O::silent}, true},
      {"lost, then a measurement without an answer", {O::deviceGone, O::noReading}, true},
  };
  for (const Case& c : cases) {
    LineWatch watch;
    watch.start();
    Instant now{0};
    for (const O outcome : c.outcomes) watch.note(outcome, now += 1s);
    EXPECT_EQ(watch.lost(), c.lost) << c.name;
  }
}

TEST(LineWatch, NothingCountsBeforeItStarts) {
  LineWatch watch;
  // Seven silences would be far more than the two that lose a started line.
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(watch.note(O::silent, Instant{0}));
  EXPECT_FALSE(watch.note(O::deviceGone, Instant{0}));
  EXPECT_FALSE(watch.lost());
  watch.start();
  EXPECT_FALSE(watch.note(O::silent, Instant{0})) << "the count starts afresh";
  EXPECT_TRUE(watch.note(O::silent, Instant{0}));
}

TEST(LineWatch, WhileLostOneTryASecondCountedFromTheLastFailedTry) {
  LineWatch watch;
  watch.start();
  EXPECT_TRUE(watch.mayTry(Instant{0}));
  EXPECT_TRUE(watch.note(O::deviceGone, Instant{10s}));
  EXPECT_FALSE(watch.mayTry(Instant{10s}));
  EXPECT_FALSE(watch.mayTry(Instant{10s} + 999ms));
  // mayTry is more than a query: granting this try at 11 s starts a new second, so asking again at
  // 11.5 s is refused.
  EXPECT_TRUE(watch.mayTry(Instant{11s}));
  EXPECT_FALSE(watch.mayTry(Instant{11s} + 500ms)) << "the try just granted counts";
  EXPECT_FALSE(watch.note(O::silent, Instant{12s})) << "a failed try changes nothing";
  EXPECT_FALSE(watch.mayTry(Instant{12s} + 999ms)) << "counted from the end of the failed try";
  EXPECT_TRUE(watch.mayTry(Instant{13s}));
  EXPECT_TRUE(watch.note(O::answered, Instant{13s}));
  EXPECT_TRUE(watch.mayTry(Instant{13s})) << "a line that answers is free again";
}

}  // namespace
}  // namespace rv
