#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "FakeClock.h"
#include "core/ErrorPolicy.h"

namespace rv::test {

// The program's failure rules on the fake clock: device errors are retried every 10 ms for at
// most one second in all per outage (device errors less than a second apart belong to one
// outage), every other failure is passed over. Every report is recorded so a test can assert
// what the code under test reported.
class TestPolicy : public ErrorPolicy {
 public:
  explicit TestPolicy(FakeClock& clock) : clock_(clock) {}

  FailureOutcome onFailure(IoStatus status, Instant failingSince) override {
    reports_.push_back(status);
    if (status != IoStatus::deviceError) return FailureOutcome::passOver;
    if (!outageStart_ || failingSince - lastDeviceError_ > std::chrono::seconds(1)) {
      outageStart_ = failingSince;
    }
    lastDeviceError_ = clock_.now();
    if (clock_.now() - *outageStart_ >= std::chrono::seconds(1)) return FailureOutcome::passOver;
    clock_.advance(std::chrono::milliseconds(10));
    return FailureOutcome::retry;
  }

  const std::vector<IoStatus>& reports() const { return reports_; }

 private:
  FakeClock& clock_;
  std::vector<IoStatus> reports_;
  std::optional<Instant> outageStart_;
  Instant lastDeviceError_{0};
};

}  // namespace rv::test
