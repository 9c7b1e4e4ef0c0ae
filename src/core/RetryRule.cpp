/*
 * Decides between retry and pass-over, with one outage timer shared by all operations.
 */
#include "core/RetryRule.h"

namespace rv {

FailureOutcome RetryRule::decide(IoStatus status, Instant failingSince, Instant now) {
  if (status != IoStatus::deviceError) return FailureOutcome::passOver;
  // A gap of exactly outageGap still continues the old outage; only a longer one restarts the
  // limit.
  if (!outageStart_ || failingSince - lastDeviceError_ > outageGap) outageStart_ = failingSince;
  lastDeviceError_ = now;
  return now - *outageStart_ >= limit ? FailureOutcome::passOver : FailureOutcome::retry;
}

}  // namespace rv
