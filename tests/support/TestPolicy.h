#pragma once

#include <vector>

#include "FakeClock.h"
#include "core/ErrorPolicy.h"
#include "core/RetryRule.h"

namespace rv::test {

// The program's retry rule on the fake clock, its pause taken at once. Every report is recorded so
// a test can assert what the code under test reported.
class TestPolicy : public ErrorPolicy {
 public:
  explicit TestPolicy(FakeClock& clock) : clock_(clock) {}

  FailureOutcome onFailure(IoStatus status, Instant failingSince) override {
    reports_.push_back(status);
    const FailureOutcome outcome = rule_.decide(status, failingSince, clock_.now());
    if (outcome == FailureOutcome::retry) clock_.advance(RetryRule::pause);
    return outcome;
  }

  const std::vector<IoStatus>& reports() const { return reports_; }

 private:
  FakeClock& clock_;
  RetryRule rule_;
  std::vector<IoStatus> reports_;
};

}  // namespace rv::test
