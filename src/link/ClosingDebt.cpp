/*
 * Keeps the owed closing steps sorted and free of duplicates, and maps each single-write step to
 * its command and data.
 */
#include "link/ClosingDebt.h"

#include <algorithm>

#include "link/RadioCommands.h"

namespace rv {

std::optional<ClosingStep> ClosingDebt::next() const {
  if (steps_.empty()) return std::nullopt;
  return steps_.front();
}

void ClosingDebt::owe(ClosingStep step, bool transmitterOff) {
  // Without `transmitterOff` both entries are `step`, and the second is skipped as a duplicate.
  for (const ClosingStep owed : {transmitterOff ? ClosingStep::transmitterOff : step, step}) {
    if (std::find(steps_.begin(), steps_.end(), owed) != steps_.end()) continue;
    // Enum order is sending order: testReset owed after testState still lands before it.
    steps_.insert(std::upper_bound(steps_.begin(), steps_.end(), owed), owed);
  }
}

// Removes whichever step is first now, so call it before owing anything that sorts earlier.
void ClosingDebt::paid() {
  if (!steps_.empty()) steps_.erase(steps_.begin());
}

std::optional<ClosingRequest> closingRequest(ClosingStep step) {
  switch (step) {
    case ClosingStep::transmitterOff:
      return ClosingRequest{Command::transmitPower, CommandData::powerOff};
    case ClosingStep::testReset:
      return ClosingRequest{Command::testCommand, SubCommand::reset};
    case ClosingStep::testState:
      return ClosingRequest{Command::testState, CommandData::testState};
    case ClosingStep::idleMode:
      break;
  }
  return std::nullopt;
}

}  // namespace rv
