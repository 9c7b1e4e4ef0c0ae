#include "platform/serial/SteadyClock.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace rv {

namespace {

constexpr long kNanosPerSecond = 1'000'000'000;
constexpr unsigned long timerSlackNanos = 1;

}  // namespace

SteadyClock::SteadyClock() {
  // Best effort: a kernel that refuses keeps its default slack, and the waits are only later.
  ::prctl(PR_SET_TIMERSLACK, timerSlackNanos);
}

Instant SteadyClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Instant{static_cast<Instant::rep>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec};
}

void SteadyClock::sleepUntil(Instant until) {
  const Instant::rep ns = until.count();
  if (ns <= 0) return;
  timespec target{};
  target.tv_sec = static_cast<time_t>(ns / kNanosPerSecond);
  target.tv_nsec = static_cast<long>(ns % kNanosPerSecond);
  // clock_nanosleep returns the error number itself; EINTR resumes towards the same deadline.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
  }
}

}  // namespace rv
