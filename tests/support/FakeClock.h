#pragma once

#include "core/Clock.h"

namespace rv::test {

// Simulated time: sleeping moves the clock forward at once, so tests never wait.
class FakeClock : public Clock {
 public:
  Instant now() override { return now_; }
  void sleepUntil(Instant until) override {
    if (until > now_) now_ = until;
  }
  void advance(Duration by) { now_ += by; }

 private:
  Instant now_{0};
};

}  // namespace rv::test
