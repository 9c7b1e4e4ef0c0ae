/*
 * Takes the time after the missing-file report, so the technician's answering time counts as
 * failing time and the pause starts after it.
 */
#include "app/ErrorTrap.h"

#include "app/MissingFileReport.h"

namespace rv {

FailureOutcome ErrorTrap::onFailure(IoStatus status, Instant failingSince) {
  if (status == IoStatus::fileNotFound) reportMissingFile(screen_, keyboard_);
  const Instant now = clock_.now();
  const FailureOutcome outcome = rule_.decide(status, failingSince, now);
  if (outcome == FailureOutcome::retry) clock_.sleepUntil(now + RetryRule::pause);
  return outcome;
}

}  // namespace rv
