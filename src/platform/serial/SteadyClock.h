#pragma once

#include "core/Clock.h"

namespace rv {

// The host's monotonic clock (CLOCK_MONOTONIC): immune to wall-clock changes.
class SteadyClock final : public Clock {
 public:
  // Makes the sleeps and waits of the thread that builds the clock end on time: the kernel
  // otherwise lets each timed wait run up to 50 us late, and the line waits out one such timer
  // (the pause before each request) per exchange.
  SteadyClock();
  Instant now() override;
  // Sleeps on an absolute deadline, so a signal that interrupts the sleep does not stretch it.
  void sleepUntil(Instant until) override;
};

}  // namespace rv
