#include "app/ErrorTrap.h"

#include "ui/ScreenKit.h"

namespace rv {

FailureOutcome ErrorTrap::onFailure(IoStatus status, Instant failingSince) {
  switch (status) {
    case IoStatus::deviceError:
      return retryForAWhile(failingSince);
    case IoStatus::fileNotFound:
      reportMissingFile();
      return FailureOutcome::passOver;
    case IoStatus::ok:
    case IoStatus::otherError:
      break;
  }
  return FailureOutcome::passOver;
}

FailureOutcome ErrorTrap::retryForAWhile(Instant failingSince) {
  const Instant now = clock_.now();
  // Device errors that follow each other closely are one outage: the bound covers all of them,
  // so a cable pulled for good costs one second in all, not one second per operation.
  if (!outageStart_ || failingSince - lastDeviceError_ > outageGap) outageStart_ = failingSince;
  lastDeviceError_ = now;
  if (now - *outageStart_ >= retryLimit) return FailureOutcome::passOver;
  clock_.sleepUntil(now + retryPause);
  return FailureOutcome::retry;
}

void ErrorTrap::reportMissingFile() {
  screen_.writeText(notFoundMessage);
  screen_.writeText(returnPrompt);
  readEchoedLine(screen_, keyboard_);
}

}  // namespace rv
