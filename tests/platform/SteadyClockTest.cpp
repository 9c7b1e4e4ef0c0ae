#include "platform/serial/SteadyClock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

namespace rv {
namespace {

using namespace std::chrono_literals;

extern "C" void ignoreSignal(int) {}

// The clock's own contract can only be seen on real time; the sleeps here are a few ms.
TEST(SteadyClock, SleepsUntilTheDeadlineEvenWhenSignalsInterrupt) {
  SteadyClock clock;
  const Instant start = clock.now();
  EXPECT_GT(start.count(), 0);
  clock.sleepUntil(start - 1s);  // already passed: returns at once

  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = ignoreSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval every{{0, 200}, {0, 200}};  // a signal every 200 us during the sleep
  itimerval off{};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);

  const Instant until = clock.now() + 3ms;
  clock.sleepUntil(until);
  const Instant after = clock.now();

  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(after, until);
  EXPECT_GE(after, start);
}

}  // namespace
}  // namespace rv
