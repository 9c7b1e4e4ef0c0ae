#pragma once

#include "core/Clock.h"

namespace rv {

// The host's monotonic clock (CLOCK_MONOTONIC): immune to wall-clock changes.
class SteadyClock final : public Clock {
 public:
  Instant now() override;
  // Sleeps on an absolute deadline, so a signal that interrupts the sleep does not stretch it.
  void sleepUntil(Instant until) override;
};

}  // namespace rv
