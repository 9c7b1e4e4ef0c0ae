#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "core/Clock.h"
#include "core/ErrorPolicy.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv {

// The program's handling of failed console, serial and file operations:
// - a device input/output error is retried, about every 10 ms, for at most one second in all per
//   outage (device errors less than `outageGap` apart are one outage); after that the operation,
//   and every further one of the same outage, is passed over at once, so a pulled cable never
//   freezes the program;
// - a missing defaults file is reported at the cursor, followed by "(RETURN)" and one echoed
//   line that the technician ends with ENTER; then the operation is passed over;
// - every other failure is passed over silently.
class ErrorTrap final : public ErrorPolicy {
 public:
  static constexpr Duration retryPause = std::chrono::milliseconds(10);
  static constexpr Duration retryLimit = std::chrono::seconds(1);
  static constexpr Duration outageGap = std::chrono::seconds(1);
  static constexpr std::string_view notFoundMessage =
      "ERROR!   NOT FOUND  FILE  INI2150Q.DAT        ";
  static constexpr std::string_view returnPrompt = "(RETURN)";

  ErrorTrap(ConsoleScreen& screen, Keyboard& keyboard, Clock& clock)
      : screen_(screen), keyboard_(keyboard), clock_(clock) {}

  FailureOutcome onFailure(IoStatus status, Instant failingSince) override;

 private:
  FailureOutcome retryForAWhile(Instant failingSince);
  void reportMissingFile();

  ConsoleScreen& screen_;
  Keyboard& keyboard_;
  Clock& clock_;
  std::optional<Instant> outageStart_;
  Instant lastDeviceError_{0};
};

}  // namespace rv
