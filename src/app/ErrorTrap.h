#pragma once

#include "core/Clock.h"
#include "core/ErrorPolicy.h"
#include "core/RetryRule.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv {

// The program's handling of failed console, serial and file operations: the retry rule, with its
// pause waited on the clock before each retry, and a missing defaults file reported at the cursor
// (reportMissingFile) before the operation is passed over.
class ErrorTrap final : public ErrorPolicy {
 public:
  ErrorTrap(ConsoleScreen& screen, Keyboard& keyboard, Clock& clock)
      : screen_(screen), keyboard_(keyboard), clock_(clock) {}

  FailureOutcome onFailure(IoStatus status, Instant failingSince) override;

 private:
  ConsoleScreen& screen_;
  Keyboard& keyboard_;
  Clock& clock_;
  RetryRule rule_;
};

}  // namespace rv
