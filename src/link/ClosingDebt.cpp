/*
 * Keeps a duplicate-free queue that has transmitterOff in front after every owe(): owing testReset
 * on an empty queue gives transmitterOff, then testReset. paid() removes the front step.
 */
#include "link/ClosingDebt.h"

#include <algorithm>

namespace rv {

std::optional<ClosingStep> ClosingDebt::next() const {
  if (steps_.empty()) return std::nullopt;
  return steps_.front();
}

void ClosingDebt::owe(ClosingStep step) {
  if (steps_.empty() || steps_.front() != ClosingStep::transmitterOff) {
    steps_.insert(steps_.begin(), ClosingStep::transmitterOff);
  }
  if (std::find(steps_.begin(), steps_.end(), step) == steps_.end()) steps_.push_back(step);
}

void ClosingDebt::paid() {
  if (!steps_.empty()) steps_.erase(steps_.begin());
}

}  // namespace rv
