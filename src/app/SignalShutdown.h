#pragma once

#include <functional>

#include "app/PortSlot.h"
#include "core/RunSignals.h"
#include "link/LineTrace.h"
#include "link/RadioLink.h"
#include "ui/TerminalControl.h"

namespace rv {

// Ends the run when SIGTERM, SIGHUP or SIGINT has arrived, or when the terminal has gone away:
// first of all writes the radio's transmitter-off request (even in the middle of another
// exchange) and waits a short while for its answer, then closes the port, restores the terminal
// and exits with 128 + the signal number, so a keyed transmitter never outlives the program.
// When the transmitter was not confirmed off before and the request was not acknowledged, the
// warning hook runs after the terminal is restored. Called from the key polls, the radio waits
// and before every write to the line, that is in the program's own context.
class SignalShutdown {
 public:
  SignalShutdown(const RunSignals& signals, PortSlot& port, TerminalControl& terminal)
      : signals_(signals), port_(port), terminal_(terminal) {}

  // Returns at once when there is nothing to act on; otherwise does not return.
  void check();
  // Called with the exit status once the terminal is restored, just before the exit.
  void setExitHook(std::function<void(int)> hook) { exitHook_ = std::move(hook); }
  // The run's line trace, if any: the transmitter-off request is written into it too.
  void setTrace(LineTrace* trace) { trace_ = trace; }
  // The link that sends the transmitter-off request; without one the request is written as it
  // stands and no answer is awaited.
  void setRadio(RadioLink* radio) { radio_ = radio; }
  // Says that the transmitter may still be on; runs once the terminal is restored.
  void setWarning(std::function<void()> warn) { warn_ = std::move(warn); }

  // How long the transmitter-off request's answer is awaited.
  static constexpr Duration answerLimit = std::chrono::milliseconds(300);

 private:
  const RunSignals& signals_;
  PortSlot& port_;
  TerminalControl& terminal_;
  std::function<void(int)> exitHook_;
  std::function<void()> warn_;
  LineTrace* trace_ = nullptr;
  RadioLink* radio_ = nullptr;
  bool leaving_ = false;
};

}  // namespace rv
