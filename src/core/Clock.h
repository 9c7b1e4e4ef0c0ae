#pragma once

#include <chrono>

namespace rv {

// Monotonic time since an arbitrary origin. Every deadline of the program is an Instant.
using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::nanoseconds;

// The steady clock, injected so that tests run on simulated time and never sleep.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() = 0;
  // Returns once now() >= until; an `until` already passed returns at once.
  virtual void sleepUntil(Instant until) = 0;
};

}  // namespace rv
