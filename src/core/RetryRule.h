#pragma once

#include <chrono>
#include <optional>

#include "core/Clock.h"
#include "core/ErrorPolicy.h"
#include "core/IoStatus.h"

namespace rv {

// The program's rule for failed operations: a device input/output error is tried again, about
// every `pause`, for at most `limit` in all per outage; device errors less than `outageGap` apart
// belong to one outage, so a cable pulled for good costs the limit once, not once per operation.
// After that the operation, and every further one of the same outage, is passed over at once.
// Every other failure is passed over. The rule only decides; the caller waits before a retry.
class RetryRule {
 public:
  static constexpr Duration pause = std::chrono::milliseconds(10);
  static constexpr Duration limit = std::chrono::seconds(1);
  static constexpr Duration outageGap = std::chrono::seconds(1);

  // The outcome, decided at `now`, for a failure of `status` of an operation whose first attempt
  // failed at `failingSince`. After `retry` the caller waits `pause` and attempts it again.
  FailureOutcome decide(IoStatus status, Instant failingSince, Instant now);

 private:
  std::optional<Instant> outageStart_;
  Instant lastDeviceError_{0};
};

}  // namespace rv
